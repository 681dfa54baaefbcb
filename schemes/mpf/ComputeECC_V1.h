// The four-byte sector code of the "MPF MECC" table page: a Hamming code over 512 bytes, the
// complements of the odd and of the even parities of the block's HammingParity set, each a
// 16-bit number sent most significant byte first.
//
//   out[0], out[1]  ~(LP17 LP15 .. LP3 LP1 CP5 CP3 CP1)   (the top four bits always 1)
//   out[2], out[3]  ~(LP16 LP14 .. LP2 LP0 CP4 CP2 CP0)
#ifndef COMPUTE_ECC_V1_H
#define COMPUTE_ECC_V1_H

#include "platform/types.h"

enum { ECC_V1_DATA_BYTES = 512, ECC_V1_CODE_BYTES = 4 };

// The code of data[offset .. offset + 511] into out[0 .. 3].
void ComputeECC_V1(const u8* data, u8* out, int offset);

#endif
