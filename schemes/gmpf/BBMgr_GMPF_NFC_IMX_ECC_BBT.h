// Scheme 173 "Generic MPF NFC_IMX_ECC & BBT": the i.MX Hamming table layout with the table page
// taken from the image. The last used partition is the table partition (its Length selected
// from its Start, its blocks kept in place): its logical block m_dev_blocks - 1 goes to the
// partition's highest good block and is programmed before the image (it is selected whatever
// the partition's Length, so that the table is always written). The image must carry a
// placeholder there, page 0 beginning "Bbt0" 01 FF; each socket gets that page with the table
// bytes, signature and codes of its own bad blocks, the rest as the image has it. Only the main
// copy is written. A device programmed before gives its bad blocks from its table.
#ifndef BBMGR_GMPF_NFC_IMX_ECC_BBT_H
#define BBMGR_GMPF_NFC_IMX_ECC_BBT_H

#include "gmpf/GmpfImxBbt.h"

class BBMgr_GMPF_NFC_IMX_ECC_BBT : public GmpfImxBbtMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_GMPF_NFC_IMX_ECC_BBT(BB_SCHEME_CTOR_PARAMS);

    // The image's page; page 0 of the device's last block each socket's table page, the
    // image's placeholder required there (error 552 without).
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;

protected:
    void FrameSettingsRead() override;
    bool TableKept() override { return true; }
    bool TableImageAtEnd() override { return false; }
    bool MirrorKept() override { return false; }
    void TablePageFitCheck() override;
    // The main table block, programmed before the image, whatever the partition's Length.
    void ReservedBlocksSelect() override;
};

#endif
