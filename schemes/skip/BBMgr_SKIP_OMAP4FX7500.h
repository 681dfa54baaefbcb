// Scheme "SKIP OMAP4FX7500": the skip with logical block 0 always in block 0, for a boot ROM
// that reads its first block there.
#ifndef BBMGR_SKIP_OMAP4FX7500_H
#define BBMGR_SKIP_OMAP4FX7500_H

#include "SkipBlock0Pinned.h"

class BBMgr_SKIP_OMAP4FX7500 : public BBMgr_SkipBlock0Pinned {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_SKIP_OMAP4FX7500(BB_SCHEME_CTOR_PARAMS);
};

#endif
