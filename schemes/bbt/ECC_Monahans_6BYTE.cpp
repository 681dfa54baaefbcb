// The six-byte code on the shared Hamming parity set: the sector's words are split into their
// even and odd bits, each half gets its parity set over 256 bytes, and the two sets are packed.
#include "ECC_Monahans_6BYTE.h"

#include "codes/HammingParity.h"

namespace {

// The bits 0, 2, 4, 6 (even) or 1, 3, 5, 7 (odd) of a byte, packed into its low four bits.
struct HalfNibbles {
    u8 even[256];
    u8 odd[256];
};

constexpr HalfNibbles MakeHalfNibbles()
{
    HalfNibbles t{};
    for (u32 v = 0; v < 256; v++) {
        u32 e = 0, o = 0;
        for (u32 k = 0; k < 4; k++) {
            e |= ((v >> (2 * k)) & 1) << k;
            o |= ((v >> (2 * k + 1)) & 1) << k;
        }
        t.even[v] = static_cast<u8>(e);
        t.odd[v] = static_cast<u8>(o);
    }
    return t;
}

constexpr HalfNibbles kHalves = MakeHalfNibbles();

// S0 .. S21 of one parity set: CP0 CP2 CP4 LP0 LP2 .. LP14 CP1 CP3 CP5 LP1 LP3 .. LP15.
u32 Ordered(const HammingParity& h)
{
    u32 s = 0;
    int m = 0;
    for (int half = 0; half < 2; half++) {
        for (int k = 0; k < 3; k++)
            s |= h.CP(2 * k + half) << m++;
        for (int j = 0; j < 8; j++)
            s |= h.LP(2 * j + half) << m++;
    }
    return s;
}

} // namespace

void ECC_Monahans_6BYTE(const u8* data, u8* ecc, u8 type)
{
    // The halves are the routine's own copy of the sector: the caller's bytes are only read.
    u8 even[256], odd[256];
    const int lowFirst = type == 2 ? 1 : 0; // index of the word's low byte within its pair
    for (u32 i = 0; i < 256; i++) {
        const u8 lo = data[2 * i + lowFirst];
        const u8 hi = data[2 * i + 1 - lowFirst];
        even[i] = static_cast<u8>(kHalves.even[lo] | (kHalves.even[hi] << 4));
        odd[i] = static_cast<u8>(kHalves.odd[lo] | (kHalves.odd[hi] << 4));
    }
    HammingParity e, o;
    e.Compute(even, 256);
    o.Compute(odd, 256);
    const u32 se = Ordered(e), so = Ordered(o);
    u64 v = 0;
    for (int m = 0; m < 22; m++)
        v |= (static_cast<u64>((se >> m) & 1) << (2 * m)) | (static_cast<u64>((so >> m) & 1) << (2 * m + 1));
    for (int b = 0; b < ECC_MONAHANS_CODE_BYTES; b++)
        ecc[b] = static_cast<u8>(v >> (8 * b));
}
