// The table page's BCH code with a selectable strength: binary BCH over GF(2^13)
// (x^13 + x^4 + x^3 + x + 1, mode 0) or GF(2^14) (x^14 + x^5 + x^3 + x + 1, mode 1) that
// corrects t = 2, 4, .., 40 bit errors in a message of up to 1024 bytes. Byte 0 bit 0 of the
// message is its highest coefficient; output byte e bit s holds r_(D-1-8e-s) of the D = m t
// bit remainder, and the output is zero-filled to a whole number of 32-bit words:
// W = 4 (floor(M / 32) + 1) bytes with M = 16 (floor(D / 16) + 1). With GF(2^13) and t = 8
// this is the 13-byte BCH-8 chunk code of the raw page layouts.
//
// The generators are those of the shared BCH core (each the product of the minimal
// polynomials of alpha .. alpha^2t); the core's one encoder is rebuilt when the field or t
// changes, so the routine is not re-entrant.
#ifndef BBT_BCH8M3_ECC_H
#define BBT_BCH8M3_ECC_H

#include "FlashProgAPI.h"
#include "platform/types.h"

// The message of the raised error for a t the code does not have.
extern const char kBch8m3UsageText[];

// Whether t is one of 2, 4, .., 40.
bool Bch8m3TValid(int t);
// W, the bytes CalcBCH8m3ECC writes for a valid t and mode (0 for anything else).
u32 Bch8m3EccBytes(int t, int mode);
// Coefficient (0 or 1) of x^i of the generator of (t, mode), i = 0 .. m t; 0 for an invalid t
// or mode.
u32 Bch8m3GeneratorCoeff(int t, int mode, u32 i);

// ecc[0 .. W - 1] for the n / 8 message bytes of data. A t other than 2, 4, .., 40, a mode
// other than 0 and 1, or an n that is negative, not a multiple of 8 or above 8192 raises error
// 39 (argument out of range) through api with the usage text. An erased message (every byte
// 0xFF) of 512 or 524 bytes with t = 8 in GF(2^13) takes the precomputed 13 code bytes and
// writes nothing else.
void CalcBCH8m3ECC(FlashProgAPI* api, int t, int n, int mode, const u8* data, u8* ecc);

#endif
