// Scheme "Skip BBT": the image is placed over the whole device with the skip rule, and
// logical block 0 of each socket carries that socket's block map instead of image data, so
// that a target loader can follow the image without reading bad-block marks. Programming can
// be limited to the blocks below "Special partition end block".
#ifndef BBMGR_SKIP_BBT_H
#define BBMGR_SKIP_BBT_H

#include "BBMgr_Skip.h"

class BBMgr_Skip_BBT : public BBMgr_Skip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_BBT(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_Skip_BBT() override;

    u16 m_wSpecialEnd;             // programming stops below this block
    u16* m_pMap[BB_MAX_DUTS];      // per socket, the physical block of each logical block
    u8* m_pPageBuf[BB_MAX_DUTS];   // per socket, the map page handed out
    u32 m_dwMapEntries;            // N, the logical blocks the map describes
};

#endif
