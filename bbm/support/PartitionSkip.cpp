// The sixteen-partition skip base: the partition rules applied to the members every such
// scheme keeps.
#include "support/PartitionSkip.h"

#include "LM_Phapi.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <new>

namespace {

// Start, End, Length, Size, the gap and the four DUTs' bad-block counts.
const u32 kTablesPerPartition = 5 + BadBlockMgr::BB_MAX_DUTS;

} // namespace

PartitionSkipMgr::PartitionSkipMgr(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant,
                                   const PARTITION_MARKS& marks, u32 partitions)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS)
{
    // Pool memory is not cleared: every member that is tested later starts defined.
    m_variant_p = &variant;
    m_marks_p = &marks;
    // The object lives in a small pool: the tables, as many as the variant has partitions,
    // come from the heap.
    m_dwPartitions = partitions;
    // One allocation is cut into consecutive tables of `partitions` entries: 16 partitions with
    // four DUTs need 9 tables, 144 entries, with the gaps at entry 64 and DUT 0's bad-block counts
    // at entry 80. A refused allocation leaves each table pointer null, and PartitionsInitialize
    // raises the error later.
    m_PartitionTables_p = new (std::nothrow) u32[static_cast<size_t>(partitions) * kTablesPerPartition];
    u32* t = m_PartitionTables_p;
    m_dwPartitionStart = t;
    m_dwPartitionEnd = t ? t + partitions : nullptr;
    m_dwPartitionLength = t ? t + 2 * partitions : nullptr;
    m_dwPartitionSize = t ? t + 3 * partitions : nullptr;
    m_dwPartitionGap = t ? t + 4 * partitions : nullptr;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_dwPartitionBadBlocks[d] = t ? t + (5 + d) * partitions : nullptr;
    // Array new leaves the entries undefined. After a refused allocation Tables() passes a count
    // of zero along with the null pointers.
    PartitionRules::TablesClear(Tables());
    // BlockMapsAlloc keeps a map pointer that is not null, and the destructor frees it, so these
    // must start null.
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_BlockMap_p[d] = nullptr;
    m_SpecialBBmark_p = nullptr;
    m_bMapReportRefused = false;
    m_bUnplacedChecked = false;
}

PartitionSkipMgr::~PartitionSkipMgr()
{
    ose::dbgprintf("%s: dtor\n", m_variant_p->className);
    // Maps and pattern go back through m_api_p, which must therefore still be valid here; the
    // tables came from new[] and go back through delete[].
    BlockMapsFree(m_BlockMap_p);
    MarkPatternFree(&m_SpecialBBmark_p);
    delete[] m_PartitionTables_p;
    m_PartitionTables_p = nullptr;
}

PARTITION_TABLES PartitionSkipMgr::Tables()
{
    // The result holds pointers, not copies of the tables, so what the rules write through it
    // lands in this object's members.
    PARTITION_TABLES t = {m_dwPartitionStart, m_dwPartitionEnd, m_dwPartitionLength, m_dwPartitionSize,
                          m_dwPartitionGap, {}, m_PartitionTables_p ? m_dwPartitions : 0};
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
    // Comes first because the steps below work on the tables.
    if (!m_PartitionTables_p)
        MemoryRefuse(m_api_p, "partition tables", __LINE__, m_variant_p->file);
    // This step and the selection are virtual, so a derived scheme's own version runs here.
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

bool PartitionSkipMgr::InUsedPartition(u32 block)
{
    // Both ends belong to the partition: Start 10 and End 19 hold blocks 10 to 19. The limits of
    // an unused partition are not consulted.
    for (u32 i = 0; i < m_dwPartitions; i++)
        if (IsPartitionUsed(i) && block >= m_dwPartitionStart[i] && block <= m_dwPartitionEnd[i])
            return true;
    return false;
}

void PartitionSkipMgr::UnplacedImageCheckOnce(const char* why)
{
    // The flag is set only past this test, so a call outside an image pass does not use up the one
    // check.
    if (m_bUnplacedChecked || !ImageContent::ImagePassRunning(m_api_p))
        return;
    m_bUnplacedChecked = true;
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, m_variant_p->file);
    const u16 active = static_cast<u16>(ActiveDUTMaskGet() & 0xF);
    for (u32 b = 0; b < m_dev_blocks; b++) {
        if (!image.InImage(b) || !m_api_p->SectorSelectedGet(1, b) || !PlaceRequired(b))
            continue;
        u32 phys[BB_MAX_DUTS];
        BlockNumTranslate(b, phys);
        bool unplaced = false;
        // Only sockets still in the job count. With mask 0x3, a block missing on socket 1 alone is
        // no longer unplaced once socket 1 has been rejected.
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            if ((active & (1u << d)) && !SocketRejected(d) && phys[d] == BB_NO_BLOCK)
                unplaced = true;
        if (!unplaced)
            continue;
        if (!InUsedPartition(b))
            // No socket has a place for it: data here concerns them all.
            image.LeftOutCheck(b, "it lies outside every partition", __LINE__);
        else if (image.BlockHoldsData(b))
            UnplacedDataReject(b, phys);
        else
            image.LeftOutCheck(b, why, __LINE__);
    }
    image.LeftOutPost(why);
}

void PartitionSkipMgr::UnplacedDataReject(u32 logical, u32* phys)
{
    SkipPastEndCheck(logical, phys, __LINE__, m_variant_p->file);
}

void PartitionSkipMgr::MapBlocks()
{
    // Map answers true for success, the member records the opposite. MapBlocks returns nothing, so
    // BadBlocksReadNotify takes the outcome from this member, and an override must keep it up to
    // date.
    m_bMapReportRefused = !PartitionRules::Map(*this, *m_variant_p, Tables(), 0, m_BlockMap_p);
}

bool PartitionSkipMgr::BadBlocksReadNotify()
{
    // Cleared before the base's check, so new bad-block lists lead to a new look at the image even
    // when that check refuses.
    m_bUnplacedChecked = false;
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

// The pattern stays the property of this object, which frees it in its destructor.
u16* PartitionSkipMgr::GetSpecialBBmark()
{
    // A pattern that is never offered is not handed out either.
    return m_marks_p->offer == PARTITION_MARKS::OFFER_NEVER ? nullptr : m_SpecialBBmark_p;
}
