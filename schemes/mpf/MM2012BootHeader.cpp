// The MM2012 boot header and its three versions.
#include "mpf/MM2012BootHeader.h"

namespace {

// Words 0-7 after the three that vary (the start address, the pages, the start block).
const u32 kWord4 = 1;
const u32 kWord5 = 0x40900000;
const u32 kWord6 = 0x12345678;
const u32 kWord7 = 0xA1ACEDEF;

enum { VERSION_FIRST = 8, VERSION_WORDS = 12 };

// Words 8-19 of each version: fixed values that the boot ROM reads.
const u32 kVersionWords[MM2012BootHeader::VERSIONS][VERSION_WORDS] = {
    {0x0104886C, 0x700, 0x800000, 0x80, 0x12923252, 0xA0006, 0x1F20011F, 0x02F25F13, 0xC621, 0x759, 0x10912A0A,
     0x90005},
    {0x0104886C, 0x700, 0x800000, 0x80, 0x12923252, 0xA0006, 0x1F300016, 0x03F27F13, 0x1C621, 0x7DF, 0x10912A0A,
     0x90005},
    {0x01080840, 0x200, 0x800000, 0x80, 0x12923252, 0xA0006, 0x1F200119, 0x02F24F22, 0xC621, 0x759, 0x0A492189,
     0x70004},
};

} // namespace

bool MM2012BootHeader::Build(u32* words, u32 version, u32 startBootAddr, u32 pages, u32 startBlock)
{
    if (version >= VERSIONS)
        return false;
    words[0] = MAGIC;
    words[1] = startBootAddr;
    words[2] = pages;
    words[3] = startBlock;
    words[4] = kWord4;
    words[5] = kWord5;
    words[6] = kWord6;
    words[7] = kWord7;
    for (u32 i = 0; i < VERSION_WORDS; i++)
        words[VERSION_FIRST + i] = kVersionWords[version][i];
    for (u32 i = VERSION_FIRST + VERSION_WORDS; i < WORDS; i++)
        words[i] = 0;
    return true;
}

void MM2012BootHeader::Serialise(const u32* words, u8* out)
{
    for (u32 i = 0; i < WORDS; i++) {
        out[4 * i] = static_cast<u8>(words[i]);
        out[4 * i + 1] = static_cast<u8>(words[i] >> 8);
        out[4 * i + 2] = static_cast<u8>(words[i] >> 16);
        out[4 * i + 3] = static_cast<u8>(words[i] >> 24);
    }
}
