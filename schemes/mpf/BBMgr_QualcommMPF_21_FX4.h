// Scheme 279: a composite of two registered schemes. The QMP v2.1 partitions (scheme 115) own
// the device below the last partition's Start; from there to the device end a FlashFX Pro
// 4.1 block map (scheme 210) owns the rest as a device of its own, its two block-map blocks
// at the end of its region carrying the composite's spare signature. The composite places no
// block itself: it routes each block to its owner.
#ifndef BBMGR_QUALCOMM_MPF_21_FX4_H
#define BBMGR_QUALCOMM_MPF_21_FX4_H

#include "BadBlockMgr.h"
#include "support/CompositeScheme.h"

class BBMgr_QualcommMPF_21_FX4 : public BadBlockMgr {
public:
    enum { QMP_SCHEME_ID = 115, FX_SCHEME_ID = 210, FX_SIGNATURE_BYTES = 8 };
    // Written at the first spare byte of page 0 of both block-map blocks.
    static const u8 FX_SIGNATURE[FX_SIGNATURE_BYTES];

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    // Any registered scheme, by its ID.
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, int id);

    BBMgr_QualcommMPF_21_FX4(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();
    virtual void BlockNumTranslate(u32 logical, u32* phys);
    virtual u32 NumBlocksProgGet();
    virtual u32 NumBlocksReadGet();
    virtual void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
    virtual void PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info);
    virtual int ReportBadBlock(u16 dutMask, u32 block);
    virtual void NewDevicesNotify();
    virtual bool BadBlocksReadNotify();
    virtual int QueryExpOnChipECCState(int block);
    virtual ~BBMgr_QualcommMPF_21_FX4();

protected:
    // The FlashFX scheme's blocks: its image blocks and its two block-map blocks, the last two.
    u32 FxBlocksGet();

    BadBlockMgr* m_QMPScheme_p; // the lower range; null until Initialize builds it
    BadBlockMgr* m_FXScheme_p;  // the upper range; null until Initialize builds it
    u32 m_FXstartBlock;         // the last partition's Start: the FlashFX region's first block
    u32 m_DataOffset;           // "QMP Data Offset", bus words
    u32 m_DataOffsetBlocks;     // the same in whole blocks
    RegionHost m_FXHost;        // the host as the FlashFX scheme sees it: its region as a device
};

#endif
