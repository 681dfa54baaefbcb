// Scheme "Block 0 Only": the skip, with only block 0 left selected for programming and no
// slack for bad blocks in the count.
#ifndef BBMGR_BLOCK0_ONLY_TYPE_H
#define BBMGR_BLOCK0_ONLY_TYPE_H

#include "BBMgr_Skip.h"

class BBMgr_Block0OnlyType : public BBMgr_Skip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Block0OnlyType(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    ~BBMgr_Block0OnlyType() override;
};

#endif
