// Scheme 51 "Voicemate2": the Voicemate2 layout with seven two-block regions and a three-block
// region, three language groups and a 330-block tail area.
#ifndef BBMGR_VOICEMATE2_H
#define BBMGR_VOICEMATE2_H

#include "Voicemate2Layout.h"

class BBMgr_Voicemate2 : public BBMgr_Voicemate2Layout {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Voicemate2(BB_SCHEME_CTOR_PARAMS);

    u32 GroupBase(u32 g) const override { return m_dev_blocks - 1524 + GROUP_BLOCKS * g; }
    u32 GroupCount() const override { return 3; }

protected:
    u32 MinimumBlocks() const override { return 2037; }
    void SlotsBuild() override;
    void FixedEntriesStore(u32 dut) override;
    void RegionEntriesStore(u32 dut) override;
    void RegionTablesRewrite() override;
    void RegionTranslate(u32 logical, u32* phys) override;
    bool SharesABlock(u32 logical) const override { return logical >= 82 && logical <= 191; }
};

#endif
