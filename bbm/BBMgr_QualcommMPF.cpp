// Scheme 26: settings-defined partitions, skipped per partition.
#include "BBMgr_QualcommMPF.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_QualcommMPF.cpp";

// Source lines that the host sees with each error of this unit.
const u16 LINE_MISSING_START = 244;
const u16 LINE_MISSING_END = 245;
const u16 LINE_MISSING_LENGTH = 246;
const u16 LINE_END_PAST_DEVICE = 251;
const u16 LINE_PAGE_SIZE = 328;
const u16 LINE_BUS_WIDTH = 382;
const u16 LINE_ASSERT_END = 577;
const u16 LINE_ASSERT_START = 578;

const PARTITION_VARIANT kQualcommMPF = {
    "BBMgr_QualcommMPF",
    "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 1,
    nullptr, false,                 // all sixteen partitions
    nullptr,                        // no data offset
    PARTITION_VARIANT::END_ON_DEVICE,
    true,                           // cut at the device's end
    true,                           // used partitions from the first, without an unused one between
    PARTITION_VARIANT::SELECT_GAPS,
    "Not enough blocks in partition %d on SKT %d \n",
    kSrcFile, kSrcFile,
    {0, 0, 0, 0, LINE_MISSING_START, LINE_MISSING_END, LINE_MISSING_LENGTH, LINE_END_PAST_DEVICE, 0, 0,
     LINE_ASSERT_END, LINE_ASSERT_START},
};

} // namespace

const char* const BBMgr_QualcommMPF::PartitionStartNames[MPF_MAX_PARTITIONS] = {
    "QMP Partition 1 Start",  "QMP Partition 2 Start",  "QMP Partition 3 Start",  "QMP Partition 4 Start",
    "QMP Partition 5 Start",  "QMP Partition 6 Start",  "QMP Partition 7 Start",  "QMP Partition 8 Start",
    "QMP Partition 9 Start",  "QMP Partition 10 Start", "QMP Partition 11 Start", "QMP Partition 12 Start",
    "QMP Partition 13 Start", "QMP Partition 14 Start", "QMP Partition 15 Start", "QMP Partition 16 Start",
};
const char* const BBMgr_QualcommMPF::PartitionEndNames[MPF_MAX_PARTITIONS] = {
    "QMP Partition 1 End",  "QMP Partition 2 End",  "QMP Partition 3 End",  "QMP Partition 4 End",
    "QMP Partition 5 End",  "QMP Partition 6 End",  "QMP Partition 7 End",  "QMP Partition 8 End",
    "QMP Partition 9 End",  "QMP Partition 10 End", "QMP Partition 11 End", "QMP Partition 12 End",
    "QMP Partition 13 End", "QMP Partition 14 End", "QMP Partition 15 End", "QMP Partition 16 End",
};
const char* const BBMgr_QualcommMPF::PartitionLengthNames[MPF_MAX_PARTITIONS] = {
    "QMP Partition 1 Length",  "QMP Partition 2 Length",  "QMP Partition 3 Length",  "QMP Partition 4 Length",
    "QMP Partition 5 Length",  "QMP Partition 6 Length",  "QMP Partition 7 Length",  "QMP Partition 8 Length",
    "QMP Partition 9 Length",  "QMP Partition 10 Length", "QMP Partition 11 Length", "QMP Partition 12 Length",
    "QMP Partition 13 Length", "QMP Partition 14 Length", "QMP Partition 15 Length", "QMP Partition 16 Length",
};

BadBlockMgr* BBMgr_QualcommMPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QualcommMPF(BB_SCHEME_ARGS(p), 0);
}

BBMgr_QualcommMPF::BBMgr_QualcommMPF(BB_SCHEME_CTOR_PARAMS) : BBMgr_QualcommMPF(BB_SCHEME_CTOR_ARGS, kQualcommMPF) {}

BBMgr_QualcommMPF::BBMgr_QualcommMPF(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS)
{
    // Pool memory is not cleared: every member that is tested later starts defined.
    m_variant_p = &variant;
    PartitionRules::TablesClear(Tables());
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++) {
        m_part_start_str[i] = PartitionStartNames[i];
        m_part_end_str[i] = PartitionEndNames[i];
        m_part_length_str[i] = PartitionLengthNames[i];
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_BlockMap_p[d] = nullptr;
    m_SpecialBBmark_p = nullptr;
    m_bMapReportRefused = false;
}

BBMgr_QualcommMPF::~BBMgr_QualcommMPF()
{
    ose::dbgprintf("%s: dtor\n", m_variant_p->className);
    BlockMapsFree(m_BlockMap_p);
    MarkPatternFree(&m_SpecialBBmark_p);
}

PARTITION_TABLES BBMgr_QualcommMPF::Tables()
{
    PARTITION_TABLES t = {m_dwPartitionStart, m_dwPartitionEnd, m_dwPartitionLength, m_dwPartitionSize,
                          m_dwPartitionGap, {}, MPF_MAX_PARTITIONS};
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        t.badBlocks[d] = m_dwPartitionBadBlocks[d];
    return t;
}

void BBMgr_QualcommMPF::Initialize()
{
    BadBlockMgr::Initialize();
    PartitionSettingsRead();
    SelectionSet();
    BlockMapsAlloc(m_BlockMap_p, __LINE__, kSrcFile);
    const u32 mainBytes = m_page_size * m_dev_word_size;
    if (mainBytes != 512 && mainBytes != 2048 && mainBytes != 4096 && mainBytes != 8192)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_PAGE_SIZE, kSrcFile, "Page Size is not supported");
    SpecialBBmarkBuild();
}

void BBMgr_QualcommMPF::PartitionSettingsRead()
{
    PartitionRules::SettingsRead(*this, *m_variant_p, Tables(), 0);
}

void BBMgr_QualcommMPF::SelectionSet()
{
    PartitionRules::Select(*this, *m_variant_p, Tables(), 0);
}

void BBMgr_QualcommMPF::SpecialBBmarkBuild()
{
    if (m_SpecialBBmark_p)
        return;
    const u32 n = m_spare_sz * m_dev_word_size;
    // Too small a spare area to hold a mark and the end of the pattern.
    if (n < 2) {
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_PAGE_SIZE, kSrcFile, "Page Size is not supported");
        return;
    }
    m_SpecialBBmark_p = MarkPatternAlloc(n, __LINE__, kSrcFile);
    PartitionRules::MarkCodesFromSettings(*this, m_SpecialBBmark_p, n, LINE_BUS_WIDTH, kSrcFile);
}

bool BBMgr_QualcommMPF::IsPartitionUsed(u32 partition)
{
    return PartitionRules::IsUsed(Tables(), partition);
}

void BBMgr_QualcommMPF::MapBlocks()
{
    m_bMapReportRefused = !PartitionRules::Map(*this, *m_variant_p, Tables(), 0, m_BlockMap_p);
}

bool BBMgr_QualcommMPF::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    MapBlocks();
    return m_bMapReportRefused;
}

void BBMgr_QualcommMPF::BlockNumTranslate(u32 logical, u32* phys)
{
    BlockMapsLookup(m_BlockMap_p, logical, phys);
}

u32 BBMgr_QualcommMPF::NumBlocksProgGet()
{
    return m_dev_blocks;
}

bool BBMgr_QualcommMPF::HasSpecialBBmark()
{
    return true;
}

u16* BBMgr_QualcommMPF::GetSpecialBBmark()
{
    return m_SpecialBBmark_p;
}

BB_SCHEME_REGISTER(26, "Qualcomm Multiple Partition style", BBMgr_QualcommMPF, BBMgr_QualcommMPF);
