// Scheme 116: the 16-partition layout that keeps only each partition's image blocks selected.
#include "BBMgr_GenericMPF.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "platform/ose.h"

#include <cstdio>

namespace {

const char kSrcFile[] = "BBMgr_GenericMPF.cpp";
// The missing-setting errors and the map assertions name the class header.
const char kHdrFile[] = "BBMgr_GenericMPF.h";

const u16 LINE_MISSING_START = 179;
const u16 LINE_MISSING_END = 180;
const u16 LINE_MISSING_LENGTH = 181;
const u16 LINE_END_PAST_DEVICE = 186;
const u16 LINE_START_INVALID = 205;
const u16 LINE_LENGTH_INVALID = 207;
const u16 LINE_BUS_WIDTH = 253;
const u16 LINE_ASSERT_END = 414;
const u16 LINE_ASSERT_START = 415;

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;

} // namespace

BadBlockMgr* BBMgr_GenericMPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_GenericMPF(BB_SCHEME_ARGS(p), 0);
}

BBMgr_GenericMPF::BBMgr_GenericMPF(BB_SCHEME_CTOR_PARAMS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS)
{
    BBMgr_QualcommMPF::PartitionTablesClear(m_dwPartitionStart, m_dwPartitionEnd, m_dwPartitionLength,
                                            m_dwPartitionSize, m_dwPartitionGap, m_dwPartitionBadBlocks);
    BBMgr_QualcommMPF::PartitionNamesSet(m_part_start_str, m_part_end_str, m_part_length_str);
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_BlockMap_p[d] = nullptr;
    m_SpecialBBmark_p = nullptr;
    m_bMapReportRefused = false;
}

BBMgr_GenericMPF::~BBMgr_GenericMPF()
{
    ose::dbgprintf("BBMgr_GenericMPF: dtor\n");
    BlockMapsFree(m_BlockMap_p);
    MarkPatternFree(&m_SpecialBBmark_p);
}

void BBMgr_GenericMPF::Initialize()
{
    BadBlockMgr::Initialize();
    char text[100];
    std::snprintf(text, sizeof text, "Generic Multiple Partition was built on %s %s", __DATE__, __TIME__);
    m_api_p->EvtLogPost(text);
    PartitionSettingsRead();
    SelectionSet();
    m_api_p->SectorSelectCommit();
    BlockMapsAlloc(m_BlockMap_p, __LINE__, kSrcFile);
    SpecialBBmarkBuild();
}

void BBMgr_GenericMPF::PartitionSettingsRead()
{
    static const BBMgr_QualcommMPF::PARTITION_LINES lines = {LINE_MISSING_START, LINE_MISSING_END,
                                                              LINE_MISSING_LENGTH, LINE_END_PAST_DEVICE};
    BBMgr_QualcommMPF::PartitionNamesSet(m_part_start_str, m_part_end_str, m_part_length_str);
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++) {
        // This scheme checks Start and Length against the device itself, when it selects.
        BBMgr_QualcommMPF::PartitionSettingsGet(this, m_part_start_str[i], m_part_end_str[i], m_part_length_str[i],
                                                &m_dwPartitionStart[i], &m_dwPartitionEnd[i],
                                                &m_dwPartitionLength[i], &m_dwPartitionSize[i], lines, kSrcFile,
                                                kHdrFile, 0, false);
    }
}

void BBMgr_GenericMPF::SelectionSet()
{
    BlockRangeDeselect(0, m_dev_blocks);
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++) {
        if (!IsPartitionUsed(i))
            continue;
        const u32 start = m_dwPartitionStart[i];
        if (static_cast<s32>(start) < 0 || start > m_dev_blocks)
            m_api_p->ExceptionRaise(ERR_SETTING, LINE_START_INVALID, kSrcFile,
                                    "Partition Start Address is invalid value.");
        // Summed wide, so that a Length that wraps the sum is refused too.
        const u64 dataEnd = static_cast<u64>(start) + m_dwPartitionLength[i];
        if (dataEnd > m_dev_blocks)
            m_api_p->ExceptionRaise(ERR_SETTING, LINE_LENGTH_INVALID, kSrcFile, "Partition Length is invalid value.");
        BlockRangeSelect(start, static_cast<u32>(dataEnd));
    }
}

void BBMgr_GenericMPF::SpecialBBmarkBuild()
{
    if (m_SpecialBBmark_p)
        return;
    const u16 mark = MarkCodeForBus(LINE_BUS_WIDTH, kSrcFile);
    u16* pattern = MarkPatternAlloc(GMPF_MARK_ENTRIES, __LINE__, kSrcFile);
    // Marks in the first and the sixth spare unit; the pattern ends at its seventh entry.
    const u16 codes[GMPF_MARK_ENTRIES] = {mark, 0, 0, 0, 0, mark, MARK_PATTERN_END, 0, 0};
    for (u32 e = 0; e < GMPF_MARK_ENTRIES; e++)
        pattern[e] = codes[e];
    m_SpecialBBmark_p = pattern;
}

bool BBMgr_GenericMPF::IsPartitionUsed(u32 partition)
{
    return partition < MPF_MAX_PARTITIONS && m_dwPartitionStart[partition] != kNoBlock;
}

void BBMgr_GenericMPF::MapBlocks()
{
    u32* counts[BB_MAX_DUTS];
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        counts[d] = m_dwPartitionBadBlocks[d];
    static const BBMgr_QualcommMPF::MAP_ERRORS errors = {"Not enough blocks in partition %d on DUT%d \n",
                                                          LINE_ASSERT_END, LINE_ASSERT_START, kHdrFile};
    m_bMapReportRefused =
        !BBMgr_QualcommMPF::PartitionsMap(this, MPF_MAX_PARTITIONS, m_dwPartitionStart, m_dwPartitionEnd,
                                          m_dwPartitionLength, 0, m_BlockMap_p, counts, errors);
}

bool BBMgr_GenericMPF::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    MapBlocks();
    return m_bMapReportRefused;
}

void BBMgr_GenericMPF::BlockNumTranslate(u32 logical, u32* phys)
{
    BlockMapsLookup(m_BlockMap_p, logical, phys);
}

u32 BBMgr_GenericMPF::NumBlocksProgGet()
{
    return m_dev_blocks;
}

bool BBMgr_GenericMPF::HasSpecialBBmark()
{
    return m_page_size <= 512;
}

u16* BBMgr_GenericMPF::GetSpecialBBmark()
{
    return m_SpecialBBmark_p;
}

BB_SCHEME_REGISTER(116, "Generic Multiple Partition", BBMgr_GenericMPF, BBMgr_GenericMPF);
