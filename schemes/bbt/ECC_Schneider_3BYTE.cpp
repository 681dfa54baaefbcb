// The three-byte Hamming code on the shared Hamming parity set.
#include "bbt/ECC_Schneider_3BYTE.h"

#include "codes/HammingParity.h"

namespace {

// Line parity numbers from bit 7 down to bit 0 of the output byte.
const int kHigh[8] = {15, 14, 13, 12, 11, 10, 9, 8};
// The low byte leaves the descending order at its end: LP2 stands above LP3, and LP0 above LP1.
const int kLowWords[8] = {7, 6, 5, 4, 2, 3, 0, 1};

} // namespace

void ECC_Schneider_3BYTE(const u8* data, u32 length, u8* ecc)
{
    HammingParity h;
    h.Compute(data, length);
    // Over 512 bytes of 0xFF the parities are even, so the complement gives three 0xFF bytes.
    ecc[0] = static_cast<u8>(~HammingLineByte(h, kHigh));
    ecc[1] = static_cast<u8>(~HammingLineByte(h, kLowWords));
    ecc[2] = static_cast<u8>(~HammingColumnByte(h));
}

void SchneiderSectorCode(const u8* sector, u8* copy, u8* stored)
{
    // Byte 3 goes to position 0 and byte 0 to position 3, so copy must not overlap sector.
    for (u32 i = 0; i < ECC_SCHNEIDER_SECTOR_BYTES; i += 4)
        for (u32 k = 0; k < 4; k++)
            copy[i + k] = sector[i + 3 - k];
    u8 ecc[ECC_SCHNEIDER_CODE_BYTES];
    ECC_Schneider_3BYTE(copy, ECC_SCHNEIDER_SECTOR_BYTES, ecc);
    stored[0] = ecc[1];
    stored[1] = ecc[0];
    stored[2] = ecc[2];
}
