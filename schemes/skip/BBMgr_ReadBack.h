// Scheme "BBM_ReadBack", for jobs that read a device into an image: image blocks are chip
// blocks at the same numbers, or moved down so that a chosen range of chip blocks starts at
// image block 0. Only that range is read, bad blocks' pages are left out unless asked for, no
// socket is rejected, and the bad-block mark can be one code at a chosen spare position. Every
// setting is optional and put back into its range without a word.
#ifndef BBMGR_READ_BACK_H
#define BBMGR_READ_BACK_H

#include "BadBlockMgr.h"

class BBMgr_ReadBack : public BadBlockMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_ReadBack(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    // The page a read would fill, for every socket; no page where a read takes none.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // The window's page, or none outside the chosen range and, unless asked for, on a bad block.
    void PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) override;
    // No socket is rejected for its bad blocks.
    bool BadBlocksReadNotify() override;
    bool HasSpecialBBmark() override;
    u16* GetSpecialBBmark() override;
    ~BBMgr_ReadBack() override;

    bool m_ReadBadBlocks;
    bool m_MoveReadBlocks;
    u32 m_ChipStartBlock;
    u32 m_ReadBlockCount;
    bool m_DefaultMarkStyle;
    u16* m_SpecialBBmark_p;

private:
    void SettingsRead();
    void PlanPost();
    // The chip block an image block reads.
    u32 ChipBlock(u32 block) const { return m_MoveReadBlocks ? block + m_ChipStartBlock : block; }
    // The first DUT whose list holds the chip block, or BB_MAX_DUTS.
    u32 DutListing(u32 chipBlock);
};

#endif
