// The reflected BCH-8 code on the shared binary BCH core: message bits least significant first,
// parity bits least significant first from the highest remainder coefficient, which is what a
// right-shifting register over the reversed sector leaves in its low 104 bits.
#include "ReflectedBch8.h"

#include "codes/Bch.h"

namespace {

const BchCode_T kReflectedBch8 = {{13, 0x201B}, 8, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST};

} // namespace

const BchEncoder& ReflectedBch8Encoder()
{
    static u64 table[BchTableWords(13 * 8)];
    static const BchEncoder e(kReflectedBch8, table, sizeof table);
    return e;
}

void ReflectedBch8Ecc(const u8* reversedSector, u8* ecc)
{
    // The division starts at the register's last byte: the sector's first.
    u8 sector[REFLECTED_BCH8_SECTOR_BYTES];
    for (u32 i = 0; i < REFLECTED_BCH8_SECTOR_BYTES; i++)
        sector[i] = reversedSector[REFLECTED_BCH8_SECTOR_BYTES - 1 - i];
    ReflectedBch8Encoder().Encode(sector, REFLECTED_BCH8_SECTOR_BYTES, ecc);
}

void ReflectedBch8SpareCodes(const u8* main, u32 mainBytes, u8* spare, u32 spareBytes)
{
    const BchEncoder& e = ReflectedBch8Encoder();
    const u32 sectors = (mainBytes + REFLECTED_BCH8_SECTOR_BYTES - 1) / REFLECTED_BCH8_SECTOR_BYTES;
    for (u32 s = 0; s < sectors; s++) {
        const u32 at = REFLECTED_BCH8_SPARE_FIRST + REFLECTED_BCH8_ECC_BYTES * s;
        if (at + REFLECTED_BCH8_ECC_BYTES > spareBytes)
            return;
        const u32 first = REFLECTED_BCH8_SECTOR_BYTES * s;
        const u32 sectorBytes = REFLECTED_BCH8_SECTOR_BYTES;
        const u32 held = mainBytes - first < sectorBytes ? mainBytes - first : sectorBytes;
        // Reversing the sector into the register and the register back into the division
        // cancel: the sector goes in as it stands.
        BchState st;
        e.Begin(st);
        e.Update(st, main + first, held);
        e.UpdateFill(st, 0xFF, REFLECTED_BCH8_SECTOR_BYTES - held);
        e.Finish(st, spare + at);
    }
}
