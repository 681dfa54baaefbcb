// The three-byte Hamming code of scheme 313's table page, one per 512-byte main-area sector,
// on the shared Hamming parity set of the bytes it is given, complemented:
//   ecc[0] = LP15 LP14 LP13 LP12 LP11 LP10 LP9 LP8
//   ecc[1] = LP7 LP6 LP5 LP4 LP2 LP3 LP0 LP1
//   ecc[2] = CP5 CP4 CP3 CP2 CP1 CP0 LP17 LP16     (first named the most significant bit)
// The table page stores it for a copy of the sector whose groups of four bytes are reversed,
// as ecc[1], ecc[0], ecc[2] at spare bytes 2, 3 and 4 of the sector's 16 (SchneiderSectorCode).
#ifndef ECC_SCHNEIDER_3BYTE_H
#define ECC_SCHNEIDER_3BYTE_H

#include "platform/types.h"

enum {
    ECC_SCHNEIDER_SECTOR_BYTES = 512, // data bytes one code covers
    ECC_SCHNEIDER_CODE_BYTES = 3
};

// The code of data[0 .. length - 1] (length 512 in every use, at most 65536) into ecc[0 .. 2].
void ECC_Schneider_3BYTE(const u8* data, u32 length, u8* ecc);

// The three bytes stored for a 512-byte sector, in their stored order: the code of the sector
// with every group of four bytes reversed, as ecc[1], ecc[0], ecc[2]. `copy` is a scratch area
// of 512 bytes.
void SchneiderSectorCode(const u8* sector, u8* copy, u8* stored);

#endif
