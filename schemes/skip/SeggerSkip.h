// The skip layouts for targets that run Segger's emFile on 2048-byte pages: the whole image
// skips bad blocks from block 0, and the target's on-chip ECC is expected off in block 0 and
// on in every other block. Scheme 310 also writes emFile's storage-layer ECC into the spare
// area of every page of the image's first block; scheme 317 programs the pages unchanged.
#ifndef SEGGER_SKIP_H
#define SEGGER_SKIP_H

#include "BBMgr_Skip.h"

// What tells one layout from the other.
struct SEGGER_SKIP_STYLE {
    const char* className; // in the constructor's and destructor's lines
    u16 pageSizeLine;      // the line of the refusal of other page sizes
    u16 memoryLine;        // the line of a failed allocation
    const char* srcFile;
    bool sectorCodes;      // block 0's pages take the sector codes (the spare area must hold them)
};

class BBMgr_SeggerSkip : public BBMgr_Skip {
public:
    void Initialize() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // Off (0) in logical block 0, on in every DUT (15) elsewhere.
    int QueryExpOnChipECCState(int block) override;
    ~BBMgr_SeggerSkip() override;

    static const u32 MAIN_BYTES = 2048;
    static const u32 SPARE_BYTES = 64; // the sector codes' layout fills four groups of 16

    u8* m_page_buf_p[BB_MAX_DUTS]; // pages with their spare area, erased at Initialize

protected:
    BBMgr_SeggerSkip(BB_SCHEME_CTOR_PARAMS, const SEGGER_SKIP_STYLE& style);

    // Per page of logical block 0, the image's page in data: a layout with sector codes hands
    // out its own page instead. Default: the image's page.
    virtual void SectorCodesInsert(u8** /*data*/) {}

    const SEGGER_SKIP_STYLE& m_style;
};

#endif
