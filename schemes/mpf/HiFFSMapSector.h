// The HiFFS bad-block map sector: the 512 bytes at the start of a map page that tell the HiFFS
// file system, entry by entry, what each block of the reserve area at the top of the device
// holds (a replacement for a bad block, a map block, a bad block or nothing yet). Every scheme
// that prepares a device for HiFFS writes its map pages with this record; each fills the two
// header words and the entries its own way.
//
//   bytes 0-3      signature 0E C7 B3 5D
//   bytes 4-7      header word 1 (a copy number or a sequence number, little-endian)
//   bytes 8-11     header word 2 (little-endian)
//   bytes 12-491   120 entries of one little-endian u32 each
//   bytes 492-507  zero
//   bytes 508-511  checksum: the sum modulo 2^32 of the 127 little-endian words before it
#ifndef HIFFS_MAP_SECTOR_H
#define HIFFS_MAP_SECTOR_H

#include "platform/types.h"

class HiFFSMapSector {
public:
    enum {
        SECTOR_BYTES = 512,
        ENTRIES = 120,
        ENTRIES_OFFSET = 12,
        CHECKSUM_OFFSET = 508
    };

    // Entry values. Any other value below 0x00FFFFF9 is the number of the bad block that the
    // entry's block replaces.
    static constexpr u32 ENTRY_FREE = 0x00FFFFFF;      // a reserve block not used yet
    static constexpr u32 ENTRY_MAP_BLOCK = 0x00FFFFFC; // the block holds a copy of the map
    static constexpr u32 ENTRY_BAD = 0x00FFFFF9;       // the reserve block is itself bad
    static constexpr u32 ENTRY_NONE = 0xFFFFFFFF;      // past the reserve area
    static constexpr u32 ENTRY_BLOCK_MASK = 0x00FFFFFF; // a replaced block's number takes 24 bits

    static const u8 SIGNATURE[4];

    // The sum, modulo 2^32, of the little-endian 32-bit words of data[0 .. bytes); a last word
    // of fewer than four bytes counts its bytes as the low ones.
    static u32 Checksum(const u8* data, u32 bytes);

    // A whole sector into sector[0 .. 512): the signature, the two header words, entries
    // 0 .. count - 1 (at most 120 are taken), ENTRY_NONE in the rest, the zero bytes and the
    // checksum.
    static void Write(u8* sector, u32 word1, u32 word2, const u32* entries, u32 count);

    // Entry k of a sector.
    static u32 EntryGet(const u8* sector, u32 k);
};

#endif
