// The FlashFX block-map code on the shared Hamming parity set: the set's line parities are
// complemented and interleaved through merge, the column parities complemented below them.
#include "DclEccGenerate.h"

#include "codes/HammingParity.h"

namespace {

struct CpTable {
    u8 entry[256];
};

constexpr CpTable MakeCpTable()
{
    CpTable t{};
    for (u32 v = 0; v < 256; v++) {
        u32 cp = 0, parity = 0;
        for (u32 bit = 0; bit < 8; bit++) {
            const u32 x = (v >> bit) & 1;
            parity ^= x;
            for (u32 k = 0; k < 3; k++)
                cp ^= x << (2 * k + ((bit >> k) & 1));
        }
        t.entry[v] = static_cast<u8>(cp | (parity << 6));
    }
    return t;
}

constexpr CpTable kCpTable = MakeCpTable();

// 16 bits of the even parities and 16 of the odd ones, interleaved even first.
u32 Interleave(u32 even, u32 odd)
{
    u32 v = 0;
    for (int nibble = 3; nibble >= 0; nibble--)
        v = (v << 8) | merge[(even >> (4 * nibble)) & 0xF] | (merge[(odd >> (4 * nibble)) & 0xF] << 1);
    return v;
}

} // namespace

const u8 (&ECC_CP_TABLE)[256] = kCpTable.entry;

const u8 merge[16] = {0x00, 0x01, 0x04, 0x05, 0x10, 0x11, 0x14, 0x15, 0x40, 0x41, 0x44, 0x45, 0x50, 0x51, 0x54, 0x55};

u32 DclEccGenerate(const u8* data, u32 count)
{
    HammingParity h;
    h.Compute(data, count);
    // Pair j of the set: LP2j, LP2j+1. An address bit the data never sets leaves LP2j = P
    // and LP2j+1 = 0.
    u32 even = 0, odd = 0;
    for (u32 j = 0; j < 16; j++) {
        const u32 lpEven = j < h.addressBits ? h.LP(2 * j) : h.p;
        const u32 lpOdd = j < h.addressBits ? h.LP(2 * j + 1) : 0;
        even |= (lpEven ^ 1) << j;
        odd |= (lpOdd ^ 1) << j;
    }
    return (Interleave(even, odd) << 6) | (~h.cp & 0x3F);
}

void DclEccSectorBytes(const u8* sector, u8* out)
{
    const u32 e = DclEccGenerate(sector, DCL_ECC_SECTOR_BYTES);
    out[0] = static_cast<u8>(e >> 14);
    out[1] = static_cast<u8>(e >> 6);
    out[2] = static_cast<u8>((e << 2) | 3);
}
