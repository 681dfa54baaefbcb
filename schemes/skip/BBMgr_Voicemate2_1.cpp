// Scheme 65: the Voicemate2 layout with its four-block regions and four or five groups.
#include "BBMgr_Voicemate2_1.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_Voicemate2_1.cpp";
const BBMgr_Voicemate2Layout::LAYOUT_STYLE kStyle = {"BBMgr_Voicemate2_1", kSrcFile};
const char kLanguageCnt[] = "Voicemate2 - language cnt";
const u32 SINGLE = 0;    // m_region_start: the single-block region, the seven two-block
const u32 FOUR_1 = 8;    // regions, the two four-block regions
const u32 FOUR_2 = 9;
const u32 TABLE_1 = 80;  // the image blocks whose addresses point into the four-block regions,
const u32 CODES_1 = 81;  // with their codes
const u32 TABLE_2 = 84;
const u32 CODES_2 = 85;

} // namespace

BadBlockMgr* BBMgr_Voicemate2_1::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Voicemate2_1(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Voicemate2_1::BBMgr_Voicemate2_1(BB_SCHEME_CTOR_PARAMS) : BBMgr_Voicemate2Layout(BB_SCHEME_CTOR_ARGS, kStyle)
{
    m_language_cnt = 0;
}

void BBMgr_Voicemate2_1::SettingsRead()
{
    u32 count = 0;
    SFValueGetPrivate(kLanguageCnt, &count, __LINE__, kSrcFile);
    if (count != 4 && count != 5)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Parameter out of range: Voicemate2 - language cnt ");
    m_language_cnt = count;
}

void BBMgr_Voicemate2_1::SlotsBuild()
{
    // Work-space blocks: image blocks 80, 81 at 0, 1 and each DUT's from 2; 84, 85 at 10, 11
    // and each DUT's from 12; group g's six at 20 + 30g, each DUT's six after them.
    SlotAdd(TABLE_1, 0, 2, 2);
    SlotAdd(CODES_1, 1, 3, 2);
    SlotAdd(TABLE_2, 10, 12, 2);
    SlotAdd(CODES_2, 11, 13, 2);
    for (u32 g = 0; g < m_language_cnt; g++)
        for (u32 k = 0; k < 6; k++)
            SlotAdd(GroupBase(g) + GROUP_COPIES[k], 20 + 30 * g + k, 20 + 30 * g + 6 + k, 6);
}

void BBMgr_Voicemate2_1::FixedEntriesStore(u32 d)
{
    Store_Address_Into_Managment_Block(d, 1, 65);
    Store_Address_Into_Managment_Block(d, 22, 129);
    Store_Address_Into_Managment_Block(d, 24, 385);
    Store_Address_Into_Managment_Block(d, 26, 449);
}

void BBMgr_Voicemate2_1::RegionEntriesStore(u32 d)
{
    Store_Address_Into_Managment_Block(d, 0, Search_Valid_Block(d, 1));
    Store_Address_Into_Managment_Block(d, 23, Search_Valid_Block(d, 129));
    Store_Address_Into_Managment_Block(d, 25, Search_Valid_Block(d, 385));
    const u32 single = Search_Valid_Block(d, 65);
    m_region_start[d][SINGLE] = single;
    Store_Address_Into_Managment_Block(d, 2, single);
    u32 from = single + 1;
    for (u32 n = 1; n <= 7; n++) {
        const u32 start = Assign_Dynamic_Region(d, from, 2);
        m_region_start[d][n] = start;
        Store_Address_Into_Managment_Block(d, 2 * n + 1, start);
        Store_Address_Into_Managment_Block(d, 2 * n + 2, start + 2);
        from = start + 2;
    }
    const u32 four1 = Assign_Dynamic_Region(d, from, 4);
    m_region_start[d][FOUR_1] = four1;
    Store_Address_Into_Managment_Block(d, 17, four1);
    Store_Address_Into_Managment_Block(d, 18, four1 + 4);
    const u32 four2 = Assign_Dynamic_Region(d, four1 + 4, 4);
    m_region_start[d][FOUR_2] = four2;
    Store_Address_Into_Managment_Block(d, 19, four2);
    Store_Address_Into_Managment_Block(d, 20, four2 + 4);
    Store_Address_Into_Managment_Block(d, 21, four2 + 4);
}

void BBMgr_Voicemate2_1::RegionTablesRewrite()
{
    // Blocks 80 and 84 point into their four-block region's third block.
    const struct {
        u32 table, codes, region;
    } tables[] = {{TABLE_1, CODES_1, FOUR_1}, {TABLE_2, CODES_2, FOUR_2}};
    for (const auto& t : tables) {
        u32 target[BB_MAX_DUTS];
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            target[d] = m_region_start[d][t.region] + 2;
        AddressTableRetarget(t.table, t.codes, target);
    }
}

void BBMgr_Voicemate2_1::RegionTranslate(u32 logical, u32* phys)
{
    const u32 groups = GroupBase(0);
    if (logical == 0) {
        SkipRuleApply(0, phys, 0);
    } else if (logical <= 64) {
        SkipClamped(logical, phys, 1, 64);
    } else if (logical == 65) {
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = m_region_start[d][SINGLE];
    } else if (logical <= 79) {
        const u32 n = (logical - 66) / 2 + 1;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = m_region_start[d][n] + (logical & 1);
    } else if (logical <= 83) {
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = m_region_start[d][FOUR_1] + (logical - 80);
    } else if (logical <= 87) {
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = m_region_start[d][FOUR_2] + (logical - 84);
    } else if (logical <= 128) {
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = 128;
    } else if (logical <= 384) {
        SkipClamped(logical, phys, 129, 384);
    } else if (logical <= 448) {
        SkipClamped(logical, phys, 385, 448);
    } else {
        SkipClamped(logical, phys, 449, groups - 1);
    }
}

BB_SCHEME_REGISTER(65, "Voicemate2", BBMgr_Voicemate2_1, BBMgr_Voicemate2_1);
