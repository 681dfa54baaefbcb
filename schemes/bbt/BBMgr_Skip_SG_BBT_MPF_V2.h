// Scheme 272, "Skip SG BBT MPF V2": sixteen partitions, the second-generation SG table in pages 0-3 of
// the two highest good blocks, read back from programmed devices.
#ifndef BBT_BBMGR_SKIP_SG_BBT_MPF_V2_H
#define BBT_BBMGR_SKIP_SG_BBT_MPF_V2_H

#include "bbt/SgBbtMgr.h"

class BBMgr_Skip_SG_BBT_MPF_V2 : public SgBbtMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_SG_BBT_MPF_V2(BB_SCHEME_CTOR_PARAMS);
};

#endif
