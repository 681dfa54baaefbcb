// Scheme 303, "Skip SG BBT MPF V2 2PBBT": the partitions and table of scheme 272, the table in
// pages 0-1 only.
#ifndef BBT_BBMGR_SKIP_SG_BBT_MPF_V2_2PBBT_H
#define BBT_BBMGR_SKIP_SG_BBT_MPF_V2_2PBBT_H

#include "bbt/SgBbtMgr.h"

class BBMgr_Skip_SG_BBT_MPF_V2_2PBBT : public SgBbtMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_SG_BBT_MPF_V2_2PBBT(BB_SCHEME_CTOR_PARAMS);
};

#endif
