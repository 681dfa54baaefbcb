// The boot header that the boot ROM of the MM2012 layout looks for in the first 512 bytes of
// page 0 of each bootloader block: 128 little-endian 32-bit words, the first eight telling
// where the bootloader is and how large, words 8-19 the NAND timing and geometry words of the
// header version, the rest zero.
#ifndef MM2012_BOOT_HEADER_H
#define MM2012_BOOT_HEADER_H

#include "platform/types.h"

class MM2012BootHeader {
public:
    enum { WORDS = 128, BYTES = 512, VERSIONS = 3 };

    static constexpr u32 MAGIC = 0xA1ACED00;

    // The header of one bootloader: its pages and start block, for a header version of 0, 1
    // or 2. False, with the words left as they were, for any other version.
    static bool Build(u32* words, u32 version, u32 startBootAddr, u32 pages, u32 startBlock);

    // The words into out[0 .. 512), each little-endian.
    static void Serialise(const u32* words, u8* out);
};

#endif
