// Scheme 66: SMP partitions in pages, skipped per partition.
#include "skip/BBMgr_SkipMPF.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_SkipMPF.cpp";

const u16 LINE_MISSING_COUNT = 271;
const u16 LINE_MISSING_START = 277;
const u16 LINE_MISSING_END = 278;
const u16 LINE_MISSING_LENGTH = 279;
const u16 LINE_END_PAST_DEVICE = 300;
const u16 LINE_BUS_WIDTH = 447;
const u16 LINE_ASSERT_END = 607;
const u16 LINE_ASSERT_START = 608;

// The tails and everything outside the partitions deselected; a place may run past its
// partition's End, into deselected blocks.
const PARTITION_VARIANT kSkipMPF = BBMgr_SkipMPF::SmpVariant(
    "BBMgr_SkipMPF", kSrcFile, PARTITION_VARIANT::SELECT_TAILS, false,
    {LINE_MISSING_COUNT, 0, 0, 0, LINE_MISSING_START, LINE_MISSING_END, LINE_MISSING_LENGTH, LINE_END_PAST_DEVICE, 0,
     0, LINE_ASSERT_END, LINE_ASSERT_START});

// The setting names of the 28 partitions, numbered from 1.
#define SMP_NAME(n, kind) "SMP Partition " #n " " kind
#define SMP_NAMES(kind)                                                                                          \
    {                                                                                                            \
        SMP_NAME(1, kind), SMP_NAME(2, kind), SMP_NAME(3, kind), SMP_NAME(4, kind), SMP_NAME(5, kind),           \
            SMP_NAME(6, kind), SMP_NAME(7, kind), SMP_NAME(8, kind), SMP_NAME(9, kind), SMP_NAME(10, kind),      \
            SMP_NAME(11, kind), SMP_NAME(12, kind), SMP_NAME(13, kind), SMP_NAME(14, kind), SMP_NAME(15, kind),  \
            SMP_NAME(16, kind), SMP_NAME(17, kind), SMP_NAME(18, kind), SMP_NAME(19, kind), SMP_NAME(20, kind),  \
            SMP_NAME(21, kind), SMP_NAME(22, kind), SMP_NAME(23, kind), SMP_NAME(24, kind), SMP_NAME(25, kind),  \
            SMP_NAME(26, kind), SMP_NAME(27, kind), SMP_NAME(28, kind)                                           \
    }
const char* const kStartNames[BBMgr_SkipMPF::SMP_MAX_PARTITIONS] = SMP_NAMES("Start");
const char* const kEndNames[BBMgr_SkipMPF::SMP_MAX_PARTITIONS] = SMP_NAMES("End");
const char* const kLengthNames[BBMgr_SkipMPF::SMP_MAX_PARTITIONS] = SMP_NAMES("Length");
#undef SMP_NAMES
#undef SMP_NAME

} // namespace

BadBlockMgr* BBMgr_SkipMPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_SkipMPF(BB_SCHEME_ARGS(p), 0);
}

BBMgr_SkipMPF::BBMgr_SkipMPF(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SkipMPF(BB_SCHEME_CTOR_ARGS, kSkipMPF, SMP_MAX_PARTITIONS)
{
}

BBMgr_SkipMPF::BBMgr_SkipMPF(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant, u32 capacity)
    : BBMgr_Skip(BB_SCHEME_CTOR_ARGS)
{
    // Pool memory is not cleared: every member that is tested later starts defined.
    m_variant_p = &variant;
    m_capacity = capacity < static_cast<u32>(SMP_MAX_PARTITIONS) ? capacity : static_cast<u32>(SMP_MAX_PARTITIONS);
    m_num_partitions = 0;
    TablesClear();
    m_part_number_str = variant.countName;
    for (u32 i = 0; i < SMP_MAX_PARTITIONS; i++) {
        m_part_start_str[i] = kStartNames[i];
        m_part_end_str[i] = kEndNames[i];
        m_part_length_str[i] = kLengthNames[i];
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_BlockMap_p[d] = nullptr;
    m_SpecialBBmark_p = nullptr;
    m_bMapReportRefused = false;
}

BBMgr_SkipMPF::~BBMgr_SkipMPF()
{
    ose::dbgprintf("%s: dtor\n", m_variant_p->className);
    BlockMapsFree(m_BlockMap_p);
    MarkPatternFree(&m_SpecialBBmark_p);
}

PARTITION_TABLES BBMgr_SkipMPF::Tables()
{
    PARTITION_TABLES t = {m_dwPartitionStart, m_dwPartitionEnd, m_dwPartitionLength, m_dwPartitionSize,
                          m_dwPartitionGap, {}, m_num_partitions};
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        t.badBlocks[d] = m_dwPartitionBadBlocks[d];
    return t;
}

void BBMgr_SkipMPF::TablesClear()
{
    PARTITION_TABLES all = Tables();
    all.count = m_capacity;
    PartitionRules::TablesClear(all);
}

void BBMgr_SkipMPF::Initialize()
{
    BadBlockMgr::Initialize();
    LayoutInitialize(LINE_BUS_WIDTH);
}

void BBMgr_SkipMPF::LayoutInitialize(u16 lineBusWidth)
{
    PartitionSettingsRead();
    SelectionSet();
    BlockMapsAlloc(m_BlockMap_p, __LINE__, m_variant_p->file);
    SpecialBBmarkBuild(lineBusWidth);
}

void BBMgr_SkipMPF::PartitionSettingsRead()
{
    // A later Initialize reads its own partitions.
    TablesClear();
    m_num_partitions = 0;
    m_num_partitions = PartitionRules::CountRead(*this, *m_variant_p, m_capacity);
    PartitionRules::SettingsRead(*this, *m_variant_p, Tables(), 0);
}

void BBMgr_SkipMPF::SelectionSet()
{
    PartitionRules::Select(*this, *m_variant_p, Tables(), 0);
}

void BBMgr_SkipMPF::SpecialBBmarkBuild(u16 lineBusWidth)
{
    if (m_SpecialBBmark_p)
        return;
    u16* pattern = MarkPatternAlloc(SMP_MARK_ENTRIES, __LINE__, m_variant_p->file);
    m_SpecialBBmark_p = pattern;
    PartitionRules::MarkCodesFromSettings(*this, pattern, SMP_MARK_ENTRIES, lineBusWidth, m_variant_p->file);
}

bool BBMgr_SkipMPF::IsPartitionUsed(u32 partition)
{
    return PartitionRules::IsUsed(Tables(), partition);
}

void BBMgr_SkipMPF::MapBlocks()
{
    m_bMapReportRefused = !PartitionRules::Map(*this, *m_variant_p, Tables(), 0, m_BlockMap_p, this);
}

bool BBMgr_SkipMPF::PartitionCheck(u32 dut, u32 partition, u32 bad)
{
    return PartitionRules::ShortCheck(*this, *m_variant_p, Tables(), dut, partition, bad);
}

bool BBMgr_SkipMPF::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    MapBlocks();
    return m_bMapReportRefused;
}

void BBMgr_SkipMPF::BlockNumTranslate(u32 logical, u32* phys)
{
    BlockMapsLookup(m_BlockMap_p, logical, phys);
}

u32 BBMgr_SkipMPF::NumBlocksProgGet()
{
    return m_dev_blocks;
}

bool BBMgr_SkipMPF::HasSpecialBBmark()
{
    return true;
}

u16* BBMgr_SkipMPF::GetSpecialBBmark()
{
    return m_SpecialBBmark_p;
}

BB_SCHEME_REGISTER(66, "Skip with Partition style", BBMgr_SkipMPF, BBMgr_SkipMPF);
