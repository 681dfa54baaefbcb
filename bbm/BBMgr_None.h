// Scheme "None": the image goes block for block, bad blocks included.
#ifndef BBMGR_NONE_H
#define BBMGR_NONE_H

#include "BadBlockMgr.h"

class BBMgr_None : public BadBlockMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_None(BB_SCHEME_CTOR_PARAMS);

    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_None() override;
};

#endif
