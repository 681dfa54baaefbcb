// The BCH-4 code of the versioned bad-block table's pages: the binary BCH code over GF(2^13)
// with the field polynomial x^13 + x^11 + x^10 + x^9 + x^7 + x^4 + 1 that corrects 4 bit
// errors, 52 parity bits per 512 data bytes. Data bits enter most significant first from the
// first byte; the remainder comes out from its highest coefficient, most significant bit of
// each byte first, and the bits after the 52nd are 0.
#ifndef BCH_4BITS_M13_H
#define BCH_4BITS_M13_H

#include "platform/types.h"

enum {
    BCH4_M13_SECTOR_BYTES = 512,
    BCH4_M13_PARITY_BYTES = 8 // 52 parity bits and 12 zero bits
};

// The parity of data[0 .. data_bytes - 1] into parity[0 .. parity_bytes - 1]: the code's
// seven bytes, then zeros; a shorter buffer takes the code's first parity_bytes bytes.
void BCH_4bits_m13(const u8* data, u8* parity, u32 data_bytes, u32 parity_bytes);

#endif
