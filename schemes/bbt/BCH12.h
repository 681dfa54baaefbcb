// The BCH-12 code of scheme 302's table page: binary BCH over GF(2^13) (x^13 + x^4 + x^3 + x
// + 1), t = 12, 20 code bytes per 518-byte chunk. The message takes bit 7 of byte 0 as its
// highest coefficient and bit 0 of the last byte as its lowest; the 156-bit remainder of
// M(x) x^156 by the generator is written highest coefficient first, most significant bit
// first, and the last four bits of byte 19 are 0. The shared BCH core divides; this class
// keeps the code's packing.
#ifndef BCH12_H
#define BCH12_H

#include "platform/types.h"

class BCH12 {
public:
    enum {
        MESSAGE_BYTES = 518, // the bytes one code covers
        CODE_BYTES = 20,
        PARITY_BITS = 156 // the generator's degree
    };

    // code[0 .. 19] for data[0 .. 517].
    static void Encode(const u8* data, u8* code);
    // Coefficient (0 or 1) of x^i of the generator, i = 0 .. 156.
    static u32 GeneratorCoeff(u32 i);
    // Bit i of v.
    static u8 ToBit(u16 v, int i) { return static_cast<u8>((v >> i) & 1); }
};

#endif
