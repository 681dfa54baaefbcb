// Scheme 319, "Skip BBT MPF BCH18 STM": the partitions of scheme 303 with STM table blocks
// (StmBbtBlock) in the two highest good blocks, a bootloader run in partition 1 and at most two
// bad blocks among the last four, the tables read back from programmed devices.
#ifndef BBT_BBMGR_SKIP_BBT_MPF_BCH18_STM_H
#define BBT_BBMGR_SKIP_BBT_MPF_BCH18_STM_H

#include "bbt/SgBbtMgr.h"

class BBMgr_Skip_BBT_MPF_BCH18_STM : public SgBbtMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_BBT_MPF_BCH18_STM(BB_SCHEME_CTOR_PARAMS);
};

#endif
