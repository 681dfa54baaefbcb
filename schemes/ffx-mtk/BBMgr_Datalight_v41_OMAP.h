// Scheme 212: the FlashFX Pro 3.0 layout for the 4.1 flash manager on an OMAP controller,
// which computes the code itself: the block-map pages get one cleared spare byte, and every
// block from a settable one on is programmed with the chips' own ECC.
#ifndef BBMGR_DATALIGHT_V41_OMAP_H
#define BBMGR_DATALIGHT_V41_OMAP_H

#include "BBMgr_Datalight_v3.h"

class BBMgrDatalight_v41_OMAP : public BBMgrDatalight_v3 {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgrDatalight_v41_OMAP(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();
    virtual void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
    virtual int QueryExpOnChipECCState(int block);
    virtual ~BBMgrDatalight_v41_OMAP();

protected:
    u16 m_ecc_store_from;  // spare byte from which the controller stores its code; only reported
    u32 m_omap_ecc_blocks; // blocks below this carry no on-chip ECC
};

#endif
