// The shared Hamming generators. One pass over the bytes: the XOR of all bytes gives the
// column parities, and the XOR of the addresses of the bytes with odd parity gives every
// odd line parity at once (the even one of a pair is then P minus the odd one).
#include "codes/HammingParity.h"

u8 ecc_gen[3];

namespace {

u32 Parity8(u32 v)
{
    v ^= v >> 4;
    v ^= v >> 2;
    v ^= v >> 1;
    return v & 1;
}

u8 Pack(const HammingParity& h, const int* lines) { return HammingLineByte(h, lines); }

u8 PackColumns(const HammingParity& h) { return HammingColumnByte(h); }

const int kLines0[8] = {7, 6, 5, 4, 3, 2, 1, 0};
const int kLines1[8] = {15, 14, 13, 12, 11, 10, 9, 8};
const int kLines0Words[8] = {7, 6, 5, 4, 2, 3, 0, 1};

} // namespace

u8 HammingLineByte(const HammingParity& h, const int* lines)
{
    u8 b = 0;
    for (int i = 0; i < 8; i++)
        b = static_cast<u8>((b << 1) | h.LP(lines[i]));
    return b;
}

u8 HammingColumnByte(const HammingParity& h)
{
    return static_cast<u8>((h.cp << 2) | (h.LP(17) << 1) | h.LP(16));
}

void HammingParity::Compute(const u8* data, u32 count)
{
    u32 all = 0;     // XOR of every byte
    u32 oddAddr = 0; // XOR of the addresses of the bytes whose bits XOR to 1
    u32 parity = 0;
    for (u32 a = 0; a < count; a++) {
        const u32 v = data[a];
        all ^= v;
        if (Parity8(v)) {
            oddAddr ^= a;
            parity ^= 1;
        }
    }
    addressBits = 0;
    while (addressBits < 16 && (1u << addressBits) < count)
        addressBits++;
    lp = 0;
    for (int j = 0; j < addressBits; j++) {
        const u32 odd = (oddAddr >> j) & 1;
        lp |= ((parity ^ odd) << (2 * j)) | (odd << (2 * j + 1));
    }
    cp = 0;
    for (int k = 0; k < 3; k++) {
        u32 set = 0, clear = 0;
        for (int bit = 0; bit < 8; bit++) {
            if ((bit >> k) & 1)
                set ^= (all >> bit) & 1;
            else
                clear ^= (all >> bit) & 1;
        }
        cp |= static_cast<u8>((clear << (2 * k)) | (set << (2 * k + 1)));
    }
    p = static_cast<u8>(parity);
}

u32 HammingParity::E12() const
{
    u32 v = 0;
    for (int i = 16; i >= 0; i -= 2)
        v = (v << 1) | LP(i);
    return (v << 3) | (CP(4) << 2) | (CP(2) << 1) | CP(0);
}

u32 HammingParity::O12() const
{
    u32 v = 0;
    for (int i = 17; i >= 1; i -= 2)
        v = (v << 1) | LP(i);
    return (v << 3) | (CP(5) << 2) | (CP(3) << 1) | CP(1);
}

void EccGen3(const u8* data, bool invert)
{
    HammingParity h;
    h.Compute(data, 512);
    const u8 mask = invert ? 0xFF : 0x00;
    ecc_gen[0] = static_cast<u8>(Pack(h, kLines0) ^ mask);
    ecc_gen[1] = static_cast<u8>(Pack(h, kLines1) ^ mask);
    ecc_gen[2] = static_cast<u8>(PackColumns(h) ^ mask);
}

void EccGen_S(const u8* data, u8* out)
{
    HammingParity h;
    h.Compute(data, 512);
    out[0] = static_cast<u8>(~Pack(h, kLines0));
    out[1] = static_cast<u8>(~Pack(h, kLines1));
    out[2] = static_cast<u8>(~PackColumns(h));
}

void make_ecc_512(const u8* data)
{
    // Numbering each word's bytes from its least significant end turns address a into a ^ 3,
    // which swaps LP0 with LP1 and LP2 with LP3.
    HammingParity h;
    h.Compute(data, 512);
    ecc_gen[0] = Pack(h, kLines0Words);
    ecc_gen[1] = Pack(h, kLines1);
    ecc_gen[2] = PackColumns(h);
}

void SmartMediaEcc21(const u8* data, u8* ecc1, u8* ecc2, u8* ecc3)
{
    HammingParity h;
    h.Compute(data, 256);
    *ecc1 = static_cast<u8>(~Pack(h, kLines1));
    *ecc2 = static_cast<u8>(~Pack(h, kLines0));
    // The column parities complemented as an unsigned byte: a negative value is never shifted.
    *ecc3 = static_cast<u8>(((~h.cp & 0x3Fu) << 2) | 0x03u);
}
