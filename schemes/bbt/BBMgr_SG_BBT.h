// Scheme 227, "Skip_SG_BBT": the image skipped over the whole device, the first-generation SG table in pages 0-1 of
// the two highest good blocks.
#ifndef BBT_BBMGR_SG_BBT_H
#define BBT_BBMGR_SG_BBT_H

#include "bbt/SgBbtMgr.h"

class BBMgr_SG_BBT : public SgBbtMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_SG_BBT(BB_SCHEME_CTOR_PARAMS);
};

#endif
