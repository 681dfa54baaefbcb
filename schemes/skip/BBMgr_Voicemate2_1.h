// Scheme 65 "Voicemate2": the Voicemate2 layout with a single-block region, seven two-block
// regions and two four-block regions, and four or five language groups ("Voicemate2 - language
// cnt") to the end of the device.
#ifndef BBMGR_VOICEMATE2_1_H
#define BBMGR_VOICEMATE2_1_H

#include "Voicemate2Layout.h"

class BBMgr_Voicemate2_1 : public BBMgr_Voicemate2Layout {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Voicemate2_1(BB_SCHEME_CTOR_PARAMS);

    u32 GroupBase(u32 g) const override { return m_dev_blocks - GROUP_BLOCKS * m_language_cnt + GROUP_BLOCKS * g; }
    u32 GroupCount() const override { return m_language_cnt; }

    u32 m_language_cnt; // "Voicemate2 - language cnt", 4 or 5

protected:
    void SettingsRead() override;
    u32 MinimumBlocks() const override { return 449 + GROUP_BLOCKS * m_language_cnt; }
    void SlotsBuild() override;
    void FixedEntriesStore(u32 dut) override;
    void RegionEntriesStore(u32 dut) override;
    void RegionTablesRewrite() override;
    void RegionTranslate(u32 logical, u32* phys) override;
    bool SharesABlock(u32 logical) const override { return logical >= 88 && logical <= 127; }
};

#endif
