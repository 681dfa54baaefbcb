// The sixteen-partition skip base: the partition rules applied to the members every such
// scheme keeps.
#include "support/PartitionSkip.h"

#include "support/SchemeSupport.h"

PartitionSkipMgr::PartitionSkipMgr(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant,
                                   const PARTITION_MARKS& marks)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS)
{
    // Pool memory is not cleared: every member that is tested later starts defined.
    m_variant_p = &variant;
    m_marks_p = &marks;
    PartitionRules::TablesClear(Tables());
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_BlockMap_p[d] = nullptr;
    m_SpecialBBmark_p = nullptr;
    m_bMapReportRefused = false;
}

PartitionSkipMgr::~PartitionSkipMgr()
{
    ose::dbgprintf("%s: dtor\n", m_variant_p->className);
    BlockMapsFree(m_BlockMap_p);
    MarkPatternFree(&m_SpecialBBmark_p);
}

PARTITION_TABLES PartitionSkipMgr::Tables()
{
    PARTITION_TABLES t = {m_dwPartitionStart, m_dwPartitionEnd, m_dwPartitionLength, m_dwPartitionSize,
                          m_dwPartitionGap, {}, MPF_MAX_PARTITIONS};
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        t.badBlocks[d] = m_dwPartitionBadBlocks[d];
    return t;
}

void PartitionSkipMgr::Initialize()
{
    BadBlockMgr::Initialize();
    PartitionsInitialize();
}

void PartitionSkipMgr::PartitionsInitialize()
{
    PartitionSettingsRead();
    SelectionSet();
    BlockMapsGet();
    SpecialBBmarkBuild();
}

void PartitionSkipMgr::PartitionSettingsRead()
{
    PartitionRules::SettingsRead(*this, *m_variant_p, Tables(), 0);
}

void PartitionSkipMgr::SelectionSet()
{
    PartitionRules::Select(*this, *m_variant_p, Tables(), 0);
}

void PartitionSkipMgr::BlockMapsGet()
{
    BlockMapsAlloc(m_BlockMap_p, __LINE__, m_variant_p->file);
}

void PartitionSkipMgr::SpecialBBmarkBuild()
{
    PartitionRules::MarksBuild(*this, *m_marks_p, &m_SpecialBBmark_p, m_variant_p->file);
}

bool PartitionSkipMgr::IsPartitionUsed(u32 partition)
{
    return PartitionRules::IsUsed(Tables(), partition);
}

void PartitionSkipMgr::MapBlocks()
{
    m_bMapReportRefused = !PartitionRules::Map(*this, *m_variant_p, Tables(), 0, m_BlockMap_p);
}

bool PartitionSkipMgr::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    MapBlocks();
    return m_bMapReportRefused;
}

void PartitionSkipMgr::BlockNumTranslate(u32 logical, u32* phys)
{
    BlockMapsLookup(m_BlockMap_p, logical, phys);
}

u32 PartitionSkipMgr::NumBlocksProgGet()
{
    return m_dev_blocks;
}

bool PartitionSkipMgr::HasSpecialBBmark()
{
    return PartitionRules::MarksOffered(*this, *m_marks_p);
}

u16* PartitionSkipMgr::GetSpecialBBmark()
{
    // A pattern that is never offered is not handed out either.
    return m_marks_p->offer == PARTITION_MARKS::OFFER_NEVER ? nullptr : m_SpecialBBmark_p;
}
