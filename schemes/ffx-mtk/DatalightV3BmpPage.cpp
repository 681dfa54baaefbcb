// The FlashFX 3.0 block-map page, built byte by byte so that both byte orders give the same
// bytes.
#include "DatalightV3BmpPage.h"

#include <cstring>

namespace {

// Builds one copy of the block-map page from the layout's sizes and a finished map. PageBuild
// erases the page, adds parity to the sizes, writes header and map in little-endian order, and
// exchanges byte pairs last for a 16-bit bus.
u32 Ones(u32 v)
{
    u32 n = 0;
    for (; v; v &= v - 1)
        n++;
    return n;
}

void Put16(u8* p, u32 v)
{
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

void Put32(u8* p, u32 v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

} // namespace

const u8 DatalightV3BmpPage::SIGNATURE[SIGNATURE_BYTES] = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C};

u32 DatalightV3BmpPage::BlockSizeCode(u32 blockBytes)
{
    for (u32 log = 15; log <= 21; log++)
        if (blockBytes == (1u << log))
            return log;
    return blockBytes;
}

bool DatalightV3BmpPage::InsertParityBit(u32& value, int type, int bit)
{
    if (bit < 0 || bit > 31)
        return false;
    const u32 mask = 1u << bit;
    const bool evenCount = Ones(value & ~mask) % 2 == 0;
    value &= ~mask;
    // Odd parity sets the bit when the other bits count even, and even parity when they count odd.
    // With type 1 and bit 31, 1000 (0x3E8, six 1 bits) becomes 0x800003E8.
    if (evenCount == (type == PARITY_ODD))
        value |= mask;
    return true;
}

bool DatalightV3BmpPage::InsertParityBit(u16& value, int type, int bit)
{
    if (bit < 0 || bit > 15)
        return false;
    u32 v = value;
    InsertParityBit(v, type, bit);
    value = static_cast<u16>(v);
    return true;
}

void DatalightV3BmpPage::PageBuild(u8* page, u32 mainBytes, u32 spareBytes, u32 wordSize, const Header& h,
                                   u32 copy, const u32* map)
{
    // The fill also supplies the header's FF FF gaps and the spare area, which nothing below
    // writes. A main area under 32 bytes stays erased.
    std::memset(page, 0xFF, static_cast<std::size_t>(mainBytes) + spareBytes);
    if (mainBytes < HEADER_BYTES)
        return;
    u32 users = h.userBlocks;
    InsertParityBit(users, PARITY_ODD, 31);
    // The code's parity runs over all 32 bits; the field keeps the low 16.
    u32 sizeCode = BlockSizeCode(h.blockBytes);
    // A block of 131072 bytes has code 17 (0x11, two 1 bits), so the field becomes 0x8011.
    InsertParityBit(sizeCode, PARITY_ODD, 15);
    u16 reserved = static_cast<u16>(h.reservedBlocks);
    InsertParityBit(reserved, PARITY_ODD, 15);

    std::memcpy(page, SIGNATURE, SIGNATURE_BYTES);
    for (u32 at = 8; at <= 16; at += 8) {
        Put32(page + at, users);
        Put16(page + at + 4, sizeCode);
    }
    Put16(page + 14, copy == 0 ? 0x0000 : 0xFFFF);
    Put16(page + 22, mainBytes <= 512 ? 512 : 2048);
    Put16(page + 26, reserved);
    Put16(page + 28, reserved);
    const u32 entries = MapEntries(mainBytes);
    for (u32 k = 0; k < entries; k++)
        Put32(page + HEADER_BYTES + 4 * k, map[k]);
    // This must follow all the writes above, whose offsets are little-endian. The signature's DB
    // C0 then starts the page as C0 DB.
    if (wordSize == 2) {
        for (u32 i = 0; i + 1 < mainBytes; i += 2) {
            const u8 b = page[i];
            page[i] = page[i + 1];
            page[i + 1] = b;
        }
    }
}
