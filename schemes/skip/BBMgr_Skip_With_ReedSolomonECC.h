// Scheme "Skip With ReedSolomonECC": the skip with a block count one larger; the target's
// Reed-Solomon code is in the image.
#ifndef BBMGR_SKIP_WITH_REED_SOLOMON_ECC_H
#define BBMGR_SKIP_WITH_REED_SOLOMON_ECC_H

#include "BBMgr_Skip.h"

class BBMgr_Skip_With_ReedSolomonECC : public BBMgr_Skip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_With_ReedSolomonECC(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    using BBMgr_Skip::BlockNumTranslate;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_Skip_With_ReedSolomonECC() override;

    // The skip rule from startBlock; a place past the device fails that socket alone.
    void BlockNumTranslate(u32 logical, u32* phys, u32 startBlock) override;
    // Exchanges bytes 2i and 2i + 1 of every whole pair below len.
    virtual void SwapBuff(u8* buf, u32 len);

    u16 m_last_blk;            // the last logical block programmed
    u8 m_bSetBBTable;          // 1 once the bad blocks of a power up are in
    u32 m_bb_mark_pos;         // "BB: mark position"; 0x0FFFFFFF is kept as 0
    u8* m_page_p[BB_MAX_DUTS]; // page buffers, zero-filled
};

#endif
