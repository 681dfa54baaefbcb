// Scheme 318 "MPF DavinCi with Bbt": the controller-ECC table writer of a DaVinci system,
// whose controller protects each 512-byte sector with a ten-byte Reed-Solomon code. The image
// supplies page 0 of the two table blocks (signature, version and all); the scheme clears the
// fields of each socket's bad blocks in it, table byte b / 4 from page byte 0, and recomputes
// the code of every sector j (Compute512_ReedSolomon) into page bytes 2054 + 16j .. 2063 + 16j,
// spare bytes 6..15 of each sector's 16. Its listings after the bad-block report appear from
// debug level 1.
#ifndef BBMGR_MPF_DAVINCI_BBT_H
#define BBMGR_MPF_DAVINCI_BBT_H

#include "gmpf/GmpfEccBbt.h"

class BBMgr_MPF_DaVinci_BBT : public GmpfEccBbtMgr {
public:
    enum { CODE_AT = 2054, CODE_STRIDE = 16 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MPF_DaVinci_BBT(BB_SCHEME_CTOR_PARAMS);

protected:
    void TablePageStart(u32 dut, u8* page, const u8* image, BbtSignaturePage::COPY_E copy) override;
    void TableCodeStore(u32 dut, u8* page) override;
    void MapsList() override;
    // Its table pages are the image's own: where the image does not reach the table blocks
    // there is no signature to write, so nothing goes ahead of the image.
    bool TablesAhead() override { return false; }
};

#endif
