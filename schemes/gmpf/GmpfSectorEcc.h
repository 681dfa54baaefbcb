// The sector codes of the controller-ECC table pages: each covers one 512-byte sector of a
// finished table page and is stored in the page's spare bytes by the scheme that uses it.
//
//   Compute512_MPC8313     three bytes, the complemented [LP7..LP0 | LP15..LP8 |
//                          CP5..CP0 LP17 LP16] packing of the shared Hamming parity set
//   Compute512_Xil         three bytes, V = O12 * 4096 + E12 sent low byte first:
//                          [L8 L6 L4 L2 L0 C4 C2 C0 | L1 C5 C3 C1 L16 L14 L12 L10 |
//                          L17 L15 L13 L11 L9 L7 L5 L3], all three complemented when the
//                          sector holds an even number of set bits, as they are when odd
//   Compute512_ReedSolomon ten bytes, the Reed-Solomon parity of GF(2^10) (x^10 + x^3 + 1,
//                          roots alpha^1 .. alpha^8), each byte a symbol, data[0] first, the
//                          eight parity symbols packed least significant bit first
#ifndef GMPF_SECTOR_ECC_H
#define GMPF_SECTOR_ECC_H

#include "platform/types.h"

enum { SECTOR_ECC_DATA_BYTES = 512, SECTOR_HAMMING_BYTES = 3, SECTOR_RS_BYTES = 10 };

// The code of data[offset .. offset + 511] into out[0 .. 2].
void Compute512_MPC8313(const u8* data, u8* out, int offset);
void Compute512_Xil(const u8* data, u8* out, int offset);
// The parity of data[0 .. 511] into out[0 .. 9].
void Compute512_ReedSolomon(const u8* data, u8* out);

#endif
