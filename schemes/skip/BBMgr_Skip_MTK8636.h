// Scheme "Skip MTK8636": the plain skip over bad blocks found by a mark of their own: a block
// is bad on a socket when byte M or M + 1 (M half the main area) of its page 0 or 1 is 0x00.
#ifndef BBMGR_SKIP_MTK8636_H
#define BBMGR_SKIP_MTK8636_H

#include "BBMgr_Skip.h"

class BBMgr_Skip_MTK8636 : public BBMgr_Skip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_MTK8636(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
    int BB_InitialHandleBBMark() override;
    bool BB_MarkQueryPage(int index, int block, int& page, u16* compareData, u16* compareMask) override;
    u16 BB_MarkAnalyzePageResult(int index, int block, u16* result) override;
    int BB_MarkGetNumPages(int /*block*/) override { return CHECK_PAGES; }
    bool BB_GetBadBlockInfo(u8* bbInfo) override;
    ~BBMgr_Skip_MTK8636() override;

    static const int CHECK_PAGES = 2; // pages 0 and 1 of every block

    u8* m_bb_mark_p; // per block, bit n: bad on DUT n

private:
    u32 MarkPosition() const { return m_mainarea_sz_bytes / 2; }
};

#endif
