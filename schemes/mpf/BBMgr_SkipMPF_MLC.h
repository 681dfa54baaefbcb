// Scheme 153: the sixteen settings-defined partitions skipped per partition, for MLC devices,
// which take a page's program only once: a page whose image bytes are all 0xFF is left out
// when programming (the erased page already holds it) and verified as usual.
#ifndef BBMGR_SKIP_MPF_MLC_H
#define BBMGR_SKIP_MPF_MLC_H

#include "support/PartitionSkip.h"

class BBMgr_SkipMPF_MLC : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_SkipMPF_MLC(BB_SCHEME_CTOR_PARAMS);

    // The partitions' steps, then the blank page.
    void Initialize() override;
    // The image data of the logical page; null on every DUT for a blank page while programming.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    ~BBMgr_SkipMPF_MLC() override;

protected:
    u8* m_BlankPage_p; // a page of m_page_sz_bytes bytes of 0xFF, host memory
};

#endif
