// Scheme 93: three partitions one after the other - boot code from block 0, tokens from a
// given block, the operating-system image from another. The boot code and the tokens each end
// in a reserve area that absorbs their bad blocks; each partition's data skips its bad blocks
// counted from the partition's start.
#ifndef BBMGR_PALM_MULTIPARTITION_H
#define BBMGR_PALM_MULTIPARTITION_H

#include "BadBlockMgr.h"

class BBMgr_PalmMP : public BadBlockMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_PalmMP(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_PalmMP() override;

    u32 m_dwBootCodeMaxBB;
    u32 m_dwTokensMaxBB;
    u32 m_dwTokensPhyStartBlock;
    u32 m_dwOSImagePhyStartBlock;

private:
    void SettingRead(const char* name, const char* missing, u32* value);
    bool InReserve(u32 block) const;
};

#endif
