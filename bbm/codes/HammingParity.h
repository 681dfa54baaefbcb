// The Hamming parity set that every 3-byte Hamming code of the schemes is built on, and the
// shared generators that pack it. Scheme families with a packing of their own build it from
// HammingParity.
#ifndef CODES_HAMMING_PARITY_H
#define CODES_HAMMING_PARITY_H

#include "platform/types.h"

// Line and column parities of a block of data bytes (256 or 512 as a rule; any count of at
// most 65536 works, the line parities running over the address bits that the count needs).
//   LP(2j)   XOR of all bits of the bytes whose address has bit j clear
//   LP(2j+1) XOR of all bits of the bytes whose address has bit j set
//   CP(2k), CP(2k+1) the same over the bit position (0 = least significant) within a byte
//   P        XOR of all bits
struct HammingParity {
    u32 lp;          // bit i = LPi; bits from 2m on (m address bits) are 0
    u8 cp;           // bit k = CPk, k = 0..5
    u8 p;            // 0 or 1
    u8 addressBits;  // m

    void Compute(const u8* data, u32 count);

    u32 LP(int i) const { return (lp >> i) & 1; }
    u32 CP(int k) const { return (cp >> k) & 1; }
    // LP16 LP14 .. LP2 LP0 CP4 CP2 CP0 and LP17 LP15 .. LP3 LP1 CP5 CP3 CP1, first named most
    // significant.
    u32 E12() const;
    u32 O12() const;
};

// The packings every generator is made of: the byte of the eight line parities
// LP(lines[0]) .. LP(lines[7]), the first most significant, and CP5 .. CP0 LP17 LP16.
u8 HammingLineByte(const HammingParity& h, const int* lines);
u8 HammingColumnByte(const HammingParity& h);

// Result of EccGen3 and make_ecc_512; callers copy it out before the next call.
extern u8 ecc_gen[3];

// [LP7..LP0 | LP15..LP8 | CP5..CP0 LP17 LP16] of 512 bytes into ecc_gen, each byte
// complemented when invert is true.
void EccGen3(const u8* data, bool invert);
// The same packing over 512 bytes, always complemented, into out[0..2].
void EccGen_S(const u8* data, u8* out);
// The packing of a generator that reads the 512 bytes as big-endian 32-bit words numbered
// from their least significant byte: [LP7 LP6 LP5 LP4 LP2 LP3 LP0 LP1 | LP15..LP8 |
// CP5..CP0 LP17 LP16], not complemented, into ecc_gen.
void make_ecc_512(const u8* data);
// The SmartMedia code of 256 bytes, complemented: ecc1 = LP15..LP8, ecc2 = LP7..LP0,
// ecc3 = CP5..CP0 followed by two 1 bits. The order on the flash is the caller's.
void SmartMediaEcc21(const u8* data, u8* ecc1, u8* ecc2, u8* ecc3);

#endif
