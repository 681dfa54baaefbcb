// The Reed-Solomon code of the NAND flash controllers that store a 2048-byte page as four
// 528-byte chunks (512 main bytes, then that sub-page's 16 spare bytes): each chunk's bytes
// 0..518 are protected by eight 9-bit parity symbols over GF(2^9) (x^9 + x^4 + 1, generator
// roots alpha^1 .. alpha^8), packed into the chunk's last nine bytes 519..527.
//
// Data and parity are both stored complemented, so an erased chunk (all 0xFF) is a code word:
//   - the 519 bytes are complemented and read as one bit stream, least significant bit of each
//     byte first, cut into 462 symbols of 9 bits (the last has only bits 5..7 of byte 518);
//   - the first symbol is the highest message coefficient;
//   - the register R7 .. R0 is packed R7 first, each cell least significant bit first, into
//     nine bytes, each complemented.
// The arithmetic is the shared encoder's (codes/ReedSolomon.h); this layer only keeps the
// bit order, the packing and the complements.
#ifndef NFC_RS_ECC_H
#define NFC_RS_ECC_H

#include "platform/types.h"

enum {
    NFC_RS_CHUNK_BYTES = 528,
    NFC_RS_DATA_BYTES = 519, // the protected bytes of a chunk: 512 main, 7 spare
    NFC_RS_PARITY_AT = 519,  // the parity's place in the chunk
    NFC_RS_PARITY_BYTES = 9,
    NFC_RS_SPARE_BYTES = 16,
    NFC_RS_SPARE_PARITY_AT = 7 // the parity's place in the sub-page's spare bytes
};

// The field's antilogarithms: dec2gf[i] = alpha^i for i = 0 .. 510, dec2gf[511] = 1.
extern const u32 (&dec2gf)[512];
// The logarithms 1 .. 511: gf2dec[1] = 511 (alpha^0 written as alpha^511), gf2dec[0] = 0
// marks the zero element.
extern const u32 (&gf2dec)[512];

// The nine parity bytes of data[0 .. 518] into spare[7 .. 15]; spare[0 .. 6] are left as
// they are. Always 0.
int calc_ecc(const u8* data, u8* spare);

// Packs symbols[2n - 1], symbols[2n - 2], .. symbols[0], 9 bits each, least significant bit
// first, into (9 n) / 4 bytes, each complemented, at chunk[519] onward; with no_store non-zero
// nothing is stored. n is 1 .. 8; any other n packs nothing. Always 0.
int calc_spare(char no_store, int n, const u32* symbols, u8* chunk);

// The nine parity bytes of chunk[offset .. offset + 518] into out[0 .. 8]: the code as the
// table-page schemes store it straight into their page.
void NfcRsParity(const u8* chunk, u8* out, u32 offset);

#endif
