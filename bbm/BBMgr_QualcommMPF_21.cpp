// Scheme 115: settings-defined partitions numbered from 0, behind a data offset.
#include "BBMgr_QualcommMPF_21.h"

#include "support/SchemeSupport.h"

#include <new>

namespace {

const char kSrcFile[] = "BBMgr_QualcommMPF_21.cpp";

const u16 LINE_MISSING_COUNT = 210;
const u16 LINE_NO_PARTITIONS = 212;
const u16 LINE_MISSING_OFFSET = 214;
const u16 LINE_OFFSET_NOT_BLOCK = 229;
const u16 LINE_MISSING_START = 242;
const u16 LINE_MISSING_END = 245;
const u16 LINE_MISSING_LENGTH = 248;
const u16 LINE_END_PAST_DEVICE = 253;
const u16 LINE_BUS_WIDTH = 392;
const u16 LINE_ASSERT_END = 591;
const u16 LINE_ASSERT_START = 592;

const PARTITION_VARIANT kQualcommMPF21 = {
    "BBMgr_QualcommMPF_21",
    "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 0,
    "QMP Max Partitions", true,     // counted by a setting, at least one
    "QMP Data Offset",
    PARTITION_VARIANT::END_ON_DEVICE,
    true,                           // cut at the device's end
    false,                          // an unused partition selects nothing
    PARTITION_VARIANT::SELECT_WINDOWS,
    "Not enough blocks in partition %d on DUT%d \n",
    kSrcFile, kSrcFile,
    {LINE_MISSING_COUNT, LINE_NO_PARTITIONS, LINE_MISSING_OFFSET, LINE_OFFSET_NOT_BLOCK, LINE_MISSING_START,
     LINE_MISSING_END, LINE_MISSING_LENGTH, LINE_END_PAST_DEVICE, 0, 0, LINE_ASSERT_END, LINE_ASSERT_START,
     LINE_BUS_WIDTH},
};

} // namespace

BadBlockMgr* BBMgr_QualcommMPF_21::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QualcommMPF_21(BB_SCHEME_ARGS(p), 0);
}

BBMgr_QualcommMPF_21::BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_ARGS, kQualcommMPF21)
{
}

BBMgr_QualcommMPF_21::BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS)
{
    m_variant_p = &variant;
    m_PartitionStart_p = nullptr;
    m_PartitionEnd_p = nullptr;
    m_PartitionLength_p = nullptr;
    m_PartitionSize_p = nullptr;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_PartitionBadBlocks_p[d] = nullptr;
        m_BlockMap_p[d] = nullptr;
    }
    m_SpecialBBmark_p = nullptr;
    m_num_partitions = 0;
    m_DataOffset = 0;
    m_DataOffsetBlocks = 0;
    m_bMapReportRefused = false;
}

BBMgr_QualcommMPF_21::~BBMgr_QualcommMPF_21()
{
    ose::dbgprintf("%s: dtor\n", m_variant_p->className);
    PartitionTablesFree();
    BlockMapsFree(m_BlockMap_p);
    MarkPatternFree(&m_SpecialBBmark_p);
}

void BBMgr_QualcommMPF_21::PartitionTablesFree()
{
    delete[] m_PartitionStart_p;
    delete[] m_PartitionEnd_p;
    delete[] m_PartitionLength_p;
    delete[] m_PartitionSize_p;
    m_PartitionStart_p = m_PartitionEnd_p = m_PartitionLength_p = m_PartitionSize_p = nullptr;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        delete[] m_PartitionBadBlocks_p[d];
        m_PartitionBadBlocks_p[d] = nullptr;
    }
    m_num_partitions = 0;
}

void BBMgr_QualcommMPF_21::PartitionTablesAlloc(u32 n)
{
    // The tables of an earlier Initialize go first.
    PartitionTablesFree();
    bool ok = true;
    u32** tables[4 + BB_MAX_DUTS] = {&m_PartitionStart_p, &m_PartitionEnd_p, &m_PartitionLength_p,
                                     &m_PartitionSize_p};
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        tables[4 + d] = &m_PartitionBadBlocks_p[d];
    for (u32 t = 0; t < 4 + BB_MAX_DUTS; t++) {
        *tables[t] = new (std::nothrow) u32[n];
        if (!*tables[t])
            ok = false;
    }
    if (!ok) {
        PartitionTablesFree();
        MemoryRefuse(m_api_p, "partition table", __LINE__, m_variant_p->file);
    }
    m_num_partitions = n;
    PartitionRules::TablesClear(Tables());
}

PARTITION_TABLES BBMgr_QualcommMPF_21::Tables()
{
    PARTITION_TABLES t = {m_PartitionStart_p, m_PartitionEnd_p, m_PartitionLength_p, m_PartitionSize_p,
                          nullptr, {}, m_num_partitions};
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        t.badBlocks[d] = m_PartitionBadBlocks_p[d];
    return t;
}

void BBMgr_QualcommMPF_21::Initialize()
{
    BadBlockMgr::Initialize();
    PartitionsInitialize();
}

void BBMgr_QualcommMPF_21::PartitionsInitialize()
{
    const u32 n = PartitionRules::CountRead(*this, *m_variant_p, 0, this);
    m_DataOffset = PartitionRules::DataOffsetRead(*this, *m_variant_p, &m_DataOffsetBlocks, this);
    PartitionTablesAlloc(n);
    PartitionRules::SettingsRead(*this, *m_variant_p, Tables(), m_DataOffsetBlocks, this);
    SelectionSet();
    BlockMapsAlloc(m_BlockMap_p, __LINE__, m_variant_p->file);
    SpecialBBmarkBuild();
}

void BBMgr_QualcommMPF_21::SelectionSet()
{
    PartitionRules::Select(*this, *m_variant_p, Tables(), m_DataOffsetBlocks);
}

void BBMgr_QualcommMPF_21::SpecialBBmarkBuild()
{
    if (m_SpecialBBmark_p)
        return;
    const char* file = m_variant_p->file;
    u16* pattern = MarkPatternAlloc(MPF21_MARK_ENTRIES, __LINE__, file);
    if (!pattern)
        return;
    m_SpecialBBmark_p = pattern;

    const u32 q = (m_page_size == 512 && m_dev_word_size == 1) ? 5 : 0;
    u32 position = q;
    m_api_p->SFValueGet("BB Mark position", &position);
    const u16 mark = MarkCodeForBus(m_variant_p->lines.busWidth, file);
    const u32 entry = MarkPositionEntry(position);
    if (entry >= MPF21_MARK_ENTRIES - 1)
        SettingRefuse(m_api_p, "BB Mark position", __LINE__, file);
    pattern[q] = mark;
    pattern[entry] = mark;
}

u32 BBMgr_QualcommMPF_21::MarkPositionEntry(u32 position)
{
    return position / m_dev_word_size;
}

bool BBMgr_QualcommMPF_21::PartitionCheck(u32 dut, u32 partition, u32 bad)
{
    return PartitionRules::ShortCheck(*this, *m_variant_p, Tables(), dut, partition, bad);
}

bool BBMgr_QualcommMPF_21::IsPartitionUsed(u32 partition)
{
    return PartitionRules::IsUsed(Tables(), partition);
}

void BBMgr_QualcommMPF_21::MapBlocks()
{
    m_bMapReportRefused =
        !PartitionRules::Map(*this, *m_variant_p, Tables(), m_DataOffsetBlocks, m_BlockMap_p, this);
}

bool BBMgr_QualcommMPF_21::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    MapBlocks();
    return m_bMapReportRefused;
}

void BBMgr_QualcommMPF_21::BlockNumTranslate(u32 logical, u32* phys)
{
    BlockMapsLookup(m_BlockMap_p, logical, phys);
}

u32 BBMgr_QualcommMPF_21::NumBlocksProgGet()
{
    return m_dev_blocks;
}

bool BBMgr_QualcommMPF_21::HasSpecialBBmark()
{
    return true;
}

u16* BBMgr_QualcommMPF_21::GetSpecialBBmark()
{
    return m_SpecialBBmark_p;
}

BB_SCHEME_REGISTER(115, "Qualcomm Multiple Partition v2.1", BBMgr_QualcommMPF_21, BBMgr_QualcommMPF_21);
