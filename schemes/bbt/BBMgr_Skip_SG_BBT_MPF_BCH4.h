// Scheme 309, "Skip SG BBT MPF BCH4": the partitions and table-block places of scheme 303, no table
// written, the makers' marks read.
#ifndef BBT_BBMGR_SKIP_SG_BBT_MPF_BCH4_H
#define BBT_BBMGR_SKIP_SG_BBT_MPF_BCH4_H

#include "bbt/SgBbtMgr.h"

class BBMgr_Skip_SG_BBT_MPF_BCH4 : public SgBbtMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_SG_BBT_MPF_BCH4(BB_SCHEME_CTOR_PARAMS);
};

#endif
