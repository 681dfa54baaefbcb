// The six-byte spare-area code of the Monahans-style layouts: two interleaved Hamming codes
// over the 256 16-bit words of a 512-byte sector, one over the even-numbered bits of every
// word and one over the odd-numbered bits. Used by the reserved-area table scheme and the
// Monahans boot layouts for their table pages.
#ifndef ECC_MONAHANS_6BYTE_H
#define ECC_MONAHANS_6BYTE_H

#include "platform/types.h"

enum {
    ECC_MONAHANS_SECTOR_BYTES = 512, // data bytes one code covers
    ECC_MONAHANS_CODE_BYTES = 6      // code bytes written per sector
};

// Reads 512 bytes at data and writes exactly six bytes at ecc; the data is not changed.
// type is the bus word size in bytes: 1 reads each 16-bit word low byte first (x8 devices),
// 2 high byte first, as the x16 bus carries it from the buffer. Any other type is read as 1.
//
// Each parity set (even bits e, odd bits o) is ordered CP0 CP2 CP4 LP0 LP2 .. LP14 CP1 CP3
// CP5 LP1 LP3 .. LP15; the two sets are interleaved bit by bit, even first, into a 44-bit
// value stored least significant byte first. Nothing is complemented:
//   ecc[0] = LP0o LP0e CP4o CP4e CP2o CP2e CP0o CP0e      (bit 7 first)
//   ecc[1] = LP8o LP8e LP6o LP6e LP4o LP4e LP2o LP2e
//   ecc[2] = CP1o CP1e LP14o LP14e LP12o LP12e LP10o LP10e
//   ecc[3] = LP3o LP3e LP1o LP1e CP5o CP5e CP3o CP3e
//   ecc[4] = LP11o LP11e LP9o LP9e LP7o LP7e LP5o LP5e
//   ecc[5] = 0 0 0 0 LP15o LP15e LP13o LP13e
void ECC_Monahans_6BYTE(const u8* data, u8* ecc, u8 type);

#endif
