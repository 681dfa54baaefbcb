// The BCH-4 spare code on the shared binary BCH core: message bits most significant first, the
// remainder packed highest coefficient first.
#include "BrcmBchEcc.h"

#include "codes/Bch.h"

namespace {

const BchCode_T kBrcmBch = {{BRCM_BCH_M, 0x5803}, BRCM_BCH_T, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};

const BchEncoder& Encoder()
{
    static u64 table[BchTableWords(BRCM_BCH_M * BRCM_BCH_T)];
    static const BchEncoder e(kBrcmBch, table, sizeof table);
    return e;
}

} // namespace

void nand_calculate_ecc_BRCM_bch(const u8* message, u8* ecc, int /*m*/, int /*n*/, int /*k*/, int /*t*/,
                                 int messageBytes, int eccBytes)
{
    if (messageBytes < 0 || eccBytes < 0)
        return;
    u8 parity[BRCM_BCH_ECC_BYTES];
    Encoder().Encode(message, static_cast<u32>(messageBytes), parity);
    for (int i = 0; i < eccBytes; i++)
        ecc[i] = i < BRCM_BCH_ECC_BYTES ? parity[i] : 0;
}

void BrcmBchSpareCodes(const u8* main, u32 mainBytes, u8* spare, u32 spareBytes)
{
    const BchEncoder& e = Encoder();
    const u32 sectors = (mainBytes + BRCM_BCH_SECTOR_BYTES - 1) / BRCM_BCH_SECTOR_BYTES;
    for (u32 s = 0; s < sectors; s++) {
        const u32 at = BRCM_BCH_SPARE_STRIDE * s + BRCM_BCH_SPARE_CODE;
        if (at + BRCM_BCH_ECC_BYTES > spareBytes)
            return;
        const u32 first = BRCM_BCH_SECTOR_BYTES * s;
        const u32 sectorBytes = BRCM_BCH_SECTOR_BYTES;
        const u32 held = mainBytes - first < sectorBytes ? mainBytes - first : sectorBytes;
        BchState st;
        e.Begin(st);
        e.Update(st, main + first, held);
        // The rest of a short sector and the nine spare bytes in front of the code.
        e.UpdateFill(st, 0xFF, BRCM_BCH_MSG_BYTES - held);
        e.Finish(st, spare + at);
    }
}
