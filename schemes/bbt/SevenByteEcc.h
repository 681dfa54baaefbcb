// The seven-byte code of scheme 305's boot and table pages (and of the L5000 partitions'
// signature pages): binary BCH over GF(2^13) (x^13 + x^4 + x^3 + x + 1), t = 4, over at most
// 520 bytes. The message takes bit 7 of byte 0 as its highest coefficient and bit 0 of the
// last byte as its lowest; the 52-bit remainder of M(x) x^52 by the generator is written
// highest coefficient first, most significant bit first, into seven bytes, the last four
// bits 0. The shared BCH core divides, from tables built once.
#ifndef SEVEN_BYTE_ECC_H
#define SEVEN_BYTE_ECC_H

#include "platform/types.h"

enum {
    SEVEN_BYTE_ECC_MAX_BYTES = 520, // the longest message the code takes
    SEVEN_BYTE_ECC_CODE_BYTES = 7
};

// code[0 .. 6] for data[0 .. len - 1]; 0. A len above 520 (or below 0) writes nothing and
// returns -1.
int SevenByteEcc(const u8* data, int len, u8* code);

#endif
