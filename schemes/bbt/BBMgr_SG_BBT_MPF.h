// Scheme 244, "Skip_SG_BBT_MPF": sixteen partitions, the first-generation SG table in pages 0-1 of the two
// highest good blocks.
#ifndef BBT_BBMGR_SG_BBT_MPF_H
#define BBT_BBMGR_SG_BBT_MPF_H

#include "bbt/SgBbtMgr.h"

class BBMgr_SG_BBT_MPF : public SgBbtMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_SG_BBT_MPF(BB_SCHEME_CTOR_PARAMS);
};

#endif
