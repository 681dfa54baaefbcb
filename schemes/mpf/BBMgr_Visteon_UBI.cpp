// Scheme 276: 256 settings-defined partitions, the upper ones UBI areas whose erased tail
// blocks a socket short of good blocks leaves out.
#include "mpf/BBMgr_Visteon_UBI.h"

#include "LM_Phapi.h"
#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_Visteon_UBI.cpp";

constexpr PARTITION_VARIANT UbiVariant()
{
    PARTITION_VARIANT v =
        PartitionSkipVariant("BBMgr_Visteon_UBI", "QMP Partition %d Start", "QMP Partition %d End",
                             "QMP Partition %d Length", PARTITION_SHORT_SKT, kSrcFile, __LINE__);
    // A block past its partition's good blocks is left out rather than written into the next
    // partition.
    v.placesInPartition = true;
    return v;
}

const PARTITION_VARIANT kVariant = UbiVariant();

// One code per spare byte, for main areas of 512 to 8192 bytes, with the mark settings.
const PARTITION_MARKS kMarks = {
    PARTITION_MARKS::MARKS_PER_SPARE_BYTE, 0, true, true, {}, {}, PARTITION_MARKS::OFFER_ALWAYS, __LINE__, __LINE__,
};

} // namespace

BadBlockMgr* BBMgr_Visteon_UBI::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Visteon_UBI(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Visteon_UBI::BBMgr_Visteon_UBI(BB_SCHEME_CTOR_PARAMS) : BBMgr_Visteon(BB_SCHEME_CTOR_ARGS, kVariant, kMarks)
{
    m_MTD1_StartBLK = BB_NO_BLOCK;
    m_MTD2_StartBLK = BB_NO_BLOCK;
    m_MTD3_StartBLK = BB_NO_BLOCK;
    m_MTD4_StartBLK = BB_NO_BLOCK;
}

void BBMgr_Visteon_UBI::Initialize()
{
    BBMgr_Visteon::Initialize();
    static const char* const names[4] = {"MTD1 Start block", "MTD2 Start block", "MTD3 Start block",
                                         "MTD4 Start block"};
    u32* const blocks[4] = {&m_MTD1_StartBLK, &m_MTD2_StartBLK, &m_MTD3_StartBLK, &m_MTD4_StartBLK};
    for (u32 k = 0; k < 4; k++) {
        *blocks[k] = BB_NO_BLOCK;
        if (m_api_p->SFValueGet(names[k], blocks[k]))
            ose::dbgprintf("m_MTD%d_StartBLK=%x\n", static_cast<int>(k + 1), *blocks[k]);
    }
}

void BBMgr_Visteon_UBI::SelectionSet()
{
    BBMgr_Visteon::SelectionSet();
    // The slots as the selection went through them, from the last down.
    for (u32 n = m_dwPartitions; n-- > 0;) {
        if (!IsPartitionUsed(n)) {
            if (n > 0 && IsPartitionUsed(n - 1))
                ose::dbgprintf("m_dwPad[%d]=%x\n", static_cast<int>(n), m_dwPartitionGap[n]);
            continue;
        }
        if (n + 1 != m_dwPartitions)
            ose::dbgprintf("PassCCCCC\n");
        if (n == 0)
            ose::dbgprintf("m_dwPad[%d]=%x\n", 0, m_dwPartitionGap[0]);
    }
}

bool BBMgr_Visteon_UBI::PartitionCheck(u32 dut, u32 partition, u32 bad)
{
    if (m_dwPartitionStart[partition] >= m_MTD1_StartBLK)
        return true;
    return PartitionRules::ShortCheck(*this, *m_variant_p, Tables(), dut, partition, bad);
}

void BBMgr_Visteon_UBI::MapBlocks()
{
    m_bMapReportRefused = !PartitionRules::Map(*this, *m_variant_p, Tables(), 0, m_BlockMap_p, this);
    // The logical blocks left without a place whose block would have lain in the UBI area.
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_BlockMap_p[d])
            continue;
        for (u32 i = 0; i < m_dwPartitions; i++) {
            if (!IsPartitionUsed(i))
                continue;
            u64 p = m_dwPartitionStart[i];
            for (u32 b = m_dwPartitionStart[i]; b <= m_dwPartitionEnd[i] && b < m_dev_blocks; b++, p++) {
                while (p < m_dev_blocks && ListedBadBlocksCount(d, static_cast<u32>(p), static_cast<u32>(p)))
                    p++;
                if (m_BlockMap_p[d][b] == BB_NO_BLOCK && p >= m_MTD1_StartBLK)
                    ose::dbgprintf("m_dwBlockMap[3][%x]=%x\n", b, BB_NO_BLOCK);
            }
        }
    }
}

void BBMgr_Visteon_UBI::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (block >= NumBlocksProgGet() || page >= m_pages_per_blk)
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile, nullptr);
    UnplacedImageCheckOnce("a UBI partition's good blocks end before them");
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    u32 phys[BB_MAX_DUTS];
    BlockNumTranslate(block, phys);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (phys[d] != BB_NO_BLOCK)
            continue;
        mode = DATA_MODE_PER_SOCKET;
        data[d] = nullptr;
    }
}

BB_SCHEME_REGISTER(276, "BBM_Visteon_UBI", BBMgr_Visteon_UBI, BBMgr_Visteon_UBI);
