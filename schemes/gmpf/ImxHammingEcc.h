// The Hamming codes of the older i.MX NAND flash controllers: three bytes over each 512-byte
// sub-page and two over the first three bytes of its spare chunk, both packings of the
// shared Hamming parity set, always complemented so that erased bytes give an erased code.
// The schemes store each result low byte first.
//
//   make_ecc_512byte  bits 7..0   ~LP9 ~LP8 .. ~LP2
//                     bits 15..8  ~LP17 ~LP16 .. ~LP10
//                     bits 23..16 ~LP1 ~LP0 ~CP5 ~CP4 ~CP3 ~CP2 ~CP1 ~CP0
//   make_ecc_3byte    bits 7..0   ~CP5 ~CP4 ~CP3 ~CP2 ~CP1 ~CP0 ~LP3 ~LP2
//                     bits 9..8   ~LP1 ~LP0
#ifndef IMX_HAMMING_ECC_H
#define IMX_HAMMING_ECC_H

#include "platform/types.h"

enum { IMX_ECC_512_BYTES = 3, IMX_ECC_3_BYTES = 2 };

// out[k] = bit k of the byte (k = 0..7), out[8] = the XOR of the eight bits.
void parity_code(char byte, int* out);
// The code of data[0 .. 511], in the low 24 bits.
int make_ecc_512byte(const u8* data);
// The code of data[0 .. 2], in the low 10 bits.
int make_ecc_3byte(const u8* data);
// A code stored low byte first: bytes bytes of value into out.
void ImxEccStore(int value, u8* out, u32 bytes);

#endif
