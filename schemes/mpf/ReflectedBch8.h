// The 13-byte BCH-8 code that the IP8855E UBI scheme writes for every 512-byte sector of the
// pages it makes: the binary BCH code over GF(2^13) with the field polynomial
// x^13 + x^4 + x^3 + x + 1 that corrects 8 bit errors, computed by a right-shifting division
// over the sector taken in reverse byte order. Seen from the sector as it stands, bit 0 of its
// first byte enters the division first; the remainder comes out least significant byte first.
#ifndef REFLECTED_BCH8_H
#define REFLECTED_BCH8_H

#include "platform/types.h"

class BchEncoder;

enum {
    REFLECTED_BCH8_SECTOR_BYTES = 512,
    REFLECTED_BCH8_ECC_BYTES = 13,
    REFLECTED_BCH8_SPARE_FIRST = 12 // sector s's code at spare bytes 12 + 13 s .. 24 + 13 s
};

// The code's encoder on the shared core (message and parity bits least significant first, the
// parity from its highest coefficient), for the other layers over the same code.
const BchEncoder& ReflectedBch8Encoder();

// The code of a 512-byte work register as the division takes it: its last byte's bit 0 enters
// first, its first byte's bit 7 last (the register is the sector already reversed).
void ReflectedBch8Ecc(const u8* reversedSector, u8* ecc);

// The code of each 512-byte sector of a main area of mainBytes (the last one possibly short,
// then counted as if filled with 0xFF) at spare bytes 12 + 13 s onward; the first twelve spare
// bytes and any code past spareBytes are not written.
void ReflectedBch8SpareCodes(const u8* main, u32 mainBytes, u8* spare, u32 spareBytes);

#endif
