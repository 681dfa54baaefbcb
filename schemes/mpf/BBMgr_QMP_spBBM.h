// Scheme 219: scheme 26 (sixteen settings-defined partitions, the skip inside each, its spare
// mark pattern) with a second way of finding bad blocks: when the job asks for bad-block
// detection, the scheme has the algorithm compare main-area bytes of named pages of every
// block against 0xFF, and a block is bad on a DUT where any of them differs. The result goes
// into the scheme's own table (one byte per block, bit n for DUT n + 1), which the algorithm
// then takes over.
//
// Settings, all optional (a value outside its range is ignored; the event log shows the values
// in force): "BBM location Page within Block" (first page, default 0), "BBM location Pages"
// (pages from it, default 2), "BBM location in Main Area" (first bus unit of the mark, default
// 0), "BBM bytes in Main Area" (its length, default one bus word).
#ifndef BBMGR_QMP_SPBBM_H
#define BBMGR_QMP_SPBBM_H

#include "BBMgr_QualcommMPF.h"

class BBMgr_QMP_spBBM : public BBMgr_QualcommMPF {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_QMP_spBBM(BB_SCHEME_CTOR_PARAMS);
    ~BBMgr_QMP_spBBM() override;

    void Initialize() override;
    int BB_QueryStyle() override;
    int BB_InitialHandleBBMark() override;
    bool BB_MarkQueryPage(int j, int block, int& page, u16* data, u16* mask) override;
    u16 BB_MarkAnalyzePageResult(int j, int block, u16* result) override;
    int BB_MarkGetNumPages(int block) override;
    bool BB_GetBadBlockInfo(u8* info) override;

protected:
    // The bus word of mark byte i, on x8 or x16; other widths are refused.
    u32 MarkWord(u32 i);

    u8* m_BBTable;
    u16 m_BBMPageStart;
    u16 m_BBMPages;
    u16 m_BBMLocation;
    u16 m_BBMBytes;
};

#endif
