// Scheme 51: the Voicemate2 layout with its three-block region and 330-block tail.
#include "BBMgr_Voicemate2.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_Voicemate2.cpp";
const BBMgr_Voicemate2Layout::LAYOUT_STYLE kStyle = {"BBMgr_Voicemate2", kSrcFile};
const u32 TAIL = 330;          // blocks above the language groups
const u32 TWO_BLOCK_REGIONS = 7;
const u32 THREE_BLOCK = 7;     // m_region_start's index of the three-block region
const u32 REGION_TABLE = 79;   // the image block whose addresses point into the three-block region
const u32 REGION_CODES = 80;

} // namespace

BadBlockMgr* BBMgr_Voicemate2::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Voicemate2(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Voicemate2::BBMgr_Voicemate2(BB_SCHEME_CTOR_PARAMS) : BBMgr_Voicemate2Layout(BB_SCHEME_CTOR_ARGS, kStyle) {}

void BBMgr_Voicemate2::SlotsBuild()
{
    // Work-space blocks: group g's six at 30g, each DUT's six after them; blocks 79 and 80 at
    // 90 and 91, each DUT's two from 92.
    for (u32 g = 0; g < 3; g++)
        for (u32 k = 0; k < 6; k++)
            SlotAdd(GroupBase(g) + GROUP_COPIES[k], 30 * g + k, 30 * g + 6 + k, 6);
    SlotAdd(REGION_TABLE, 90, 92, 2);
    SlotAdd(REGION_CODES, 91, 93, 2);
}

void BBMgr_Voicemate2::FixedEntriesStore(u32 d)
{
    Store_Address_Into_Managment_Block(d, 1, 65);
    Store_Address_Into_Managment_Block(d, 19, 193);
    Store_Address_Into_Managment_Block(d, 21, 449);
    Store_Address_Into_Managment_Block(d, 23, 513);
    Store_Address_Into_Managment_Block(d, 24, m_dev_blocks - TAIL);
    Store_Address_Into_Managment_Block(d, 25, m_dev_blocks);
}

void BBMgr_Voicemate2::RegionEntriesStore(u32 d)
{
    Store_Address_Into_Managment_Block(d, 0, Search_Valid_Block(d, 1));
    Store_Address_Into_Managment_Block(d, 20, Search_Valid_Block(d, 193));
    Store_Address_Into_Managment_Block(d, 22, Search_Valid_Block(d, 449));
    u32 from = 65;
    for (u32 n = 1; n <= TWO_BLOCK_REGIONS; n++) {
        const u32 start = Assign_Dynamic_Region(d, from, 2);
        m_region_start[d][n - 1] = start;
        Store_Address_Into_Managment_Block(d, 2 * n, start);
        Store_Address_Into_Managment_Block(d, 2 * n + 1, start + 2);
        from = start + 2;
    }
    const u32 three = Assign_Dynamic_Region(d, from, 3);
    m_region_start[d][THREE_BLOCK] = three;
    Store_Address_Into_Managment_Block(d, 16, three);
    Store_Address_Into_Managment_Block(d, 17, three + 3);
    Store_Address_Into_Managment_Block(d, 18, three + 3);
}

void BBMgr_Voicemate2::RegionTablesRewrite()
{
    // Block 79's addresses point into the three-block region's last block.
    u32 target[BB_MAX_DUTS];
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        target[d] = m_region_start[d][THREE_BLOCK] + 2;
    AddressTableRetarget(REGION_TABLE, REGION_CODES, target);
}

void BBMgr_Voicemate2::RegionTranslate(u32 logical, u32* phys)
{
    const u32 D = m_dev_blocks;
    if (logical == 0) {
        SkipRuleApply(0, phys, 0);
    } else if (logical <= 64) {
        SkipClamped(logical, phys, 1, 64);
    } else if (logical <= 78) {
        const u32 n = (logical - 65) / 2 + 1;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = m_region_start[d][n - 1] + ((logical - 65) & 1);
    } else if (logical <= 81) {
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = m_region_start[d][THREE_BLOCK] + (logical - 79);
    } else if (logical <= 192) {
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = 192;
    } else if (logical <= 448) {
        SkipClamped(logical, phys, 193, 448);
    } else if (logical <= 512) {
        SkipClamped(logical, phys, 449, 512);
    } else if (logical <= D - 1525) {
        SkipClamped(logical, phys, 513, D - 1525);
    } else {
        SkipRuleApply(logical, phys, D - TAIL);
    }
}

BB_SCHEME_REGISTER(51, "Voicemate2", BBMgr_Voicemate2, BBMgr_Voicemate2);
