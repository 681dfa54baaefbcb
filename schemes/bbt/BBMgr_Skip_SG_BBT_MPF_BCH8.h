// Scheme 314, "Skip SG BBT MPF BCH8": the partitions of scheme 303 only.
#ifndef BBT_BBMGR_SKIP_SG_BBT_MPF_BCH8_H
#define BBT_BBMGR_SKIP_SG_BBT_MPF_BCH8_H

#include "bbt/SgBbtMgr.h"

class BBMgr_Skip_SG_BBT_MPF_BCH8 : public SgBbtMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_SG_BBT_MPF_BCH8(BB_SCHEME_CTOR_PARAMS);
};

#endif
