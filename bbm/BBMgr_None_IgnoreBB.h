// Scheme "None_IgnoreBB": block for block, leaving out each socket's bad blocks.
#ifndef BBMGR_NONE_IGNOREBB_H
#define BBMGR_NONE_IGNOREBB_H

#include "BadBlockMgr.h"

class BBMgr_None_IgnoreBB : public BadBlockMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_None_IgnoreBB(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_None_IgnoreBB() override;

    // Per DUT, indexed by logical block: the block itself, or "no block" where it is bad.
    u32* m_BlockMap_p[BB_MAX_DUTS];

private:
    void IdentityFill(u32* map);
};

#endif
