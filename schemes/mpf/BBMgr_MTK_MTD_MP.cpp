// Scheme 213: byte-sized partitions, each skipping the device's bad blocks from block 0.
#include "mpf/BBMgr_MTK_MTD_MP.h"

#include "support/SchemeSupport.h"

#include <cstdio>

namespace {

const char kSrcFile[] = "BBMgr_MTK_MTD_MP.cpp";

void SettingName(char* name, size_t size, u32 i, const char* what)
{
    std::snprintf(name, size, "Partition %d %s", static_cast<int>(i), what);
}

} // namespace

BadBlockMgr* BBMgr_MTK_MTD_MP::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MTK_MTD_MP(BB_SCHEME_ARGS(p), 0);
}

BBMgr_MTK_MTD_MP::BBMgr_MTK_MTD_MP(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    for (u32 i = 0; i < MAX_PARTITIONS; i++) {
        m_PhyStartBlock[i] = PARTITION_UNUSED;
        m_DataBlocks[i] = 0;
        m_DataStartBlock[i] = 0;
    }
    ose::dbgprintf("BBMgr_MTK_MTD_MP: ctor\n");
}

BBMgr_MTK_MTD_MP::~BBMgr_MTK_MTD_MP() { ose::dbgprintf("BBMgr_MTK_MTD_MP: dtor\n"); }

void BBMgr_MTK_MTD_MP::Initialize()
{
    BadBlockMgr::Initialize();
    ose::dbgprintf("BBMgr_MTK_MTD_MP::Initialize()\n");

    const u32 blockBytes = m_mainarea_sz_bytes * m_pages_per_blk;
    if (blockBytes == 0)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "MTK_MTD_MP needs blocks of at least one page");
    for (u32 i = 0; i < MAX_PARTITIONS; i++) {
        char name[64];
        u32 value = 0;
        SettingName(name, sizeof name, i, "Physical Start");
        m_PhyStartBlock[i] = m_api_p->SFValueGet(name, &value) ? value / blockBytes : PARTITION_UNUSED;
        SettingName(name, sizeof name, i, "Data Size");
        value = 0;
        // A last partial block is data too: it is counted, programmed, and the next
        // partition's data starts after it.
        m_DataBlocks[i] = m_api_p->SFValueGet(name, &value)
                              ? static_cast<u32>((static_cast<u64>(value) + blockBytes - 1) / blockBytes)
                              : 0;
        m_DataStartBlock[i] = i == 0 ? 0 : m_DataStartBlock[i - 1] + m_DataBlocks[i - 1];
        if (!IsPartitionUsed(i))
            continue;
        LayoutCheck(i);
        EventLinePost("Partition #%d: PhyStartBlock#%d, DataStartBlock#%d, DataBlocks#%d\n", static_cast<int>(i),
                      static_cast<int>(m_PhyStartBlock[i]), static_cast<int>(m_DataStartBlock[i]),
                      static_cast<int>(m_DataBlocks[i]));
    }

    // Without a single partition the job would program nothing and pass.
    u32 used = 0;
    for (u32 i = 0; i < MAX_PARTITIONS; i++)
        used += IsPartitionUsed(i) ? 1 : 0;
    if (used == 0)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Missing parameter: Partition 0 Physical Start");

    const u32 blocks = NumBlocksProgGet();
    for (u32 b = 0; b < blocks; b++)
        if (m_api_p->SectorSelectedGet(1, b) && PartitionOf(b) == MAX_PARTITIONS)
            m_api_p->SectorSelectSet(1, b, false);
    m_api_p->SectorSelectCommit();

    EventLinePost("Please note data blocks should be continuously allocated, NO padding data!!!!\n");
    EventLinePost("Please note FW >= 5.35.00 required!!!!\n");
}

void BBMgr_MTK_MTD_MP::LayoutCheck(u32 i)
{
    char name[64];
    // A partition's blocks lie on the device and apart from every other's: two image blocks
    // never share a block.
    const u64 end = static_cast<u64>(m_PhyStartBlock[i]) + m_DataBlocks[i];
    if (m_PhyStartBlock[i] >= m_dev_blocks || end > m_dev_blocks) {
        SettingName(name, sizeof name, i, "Physical Start");
        SettingRefuse(m_api_p, name, __LINE__, kSrcFile);
    }
    for (u32 k = 0; k < i; k++) {
        if (!IsPartitionUsed(k) || m_DataBlocks[k] == 0 || m_DataBlocks[i] == 0)
            continue;
        const u64 kEnd = static_cast<u64>(m_PhyStartBlock[k]) + m_DataBlocks[k];
        if (m_PhyStartBlock[i] < kEnd && m_PhyStartBlock[k] < end) {
            SettingName(name, sizeof name, i, "Physical Start");
            SettingRefuse(m_api_p, name, __LINE__, kSrcFile);
        }
    }
}

u32 BBMgr_MTK_MTD_MP::PartitionOf(u32 logical) const
{
    for (u32 i = 0; i < MAX_PARTITIONS; i++)
        if (IsPartitionUsed(i) && logical >= m_DataStartBlock[i] && logical - m_DataStartBlock[i] < m_DataBlocks[i])
            return i;
    return MAX_PARTITIONS;
}

void BBMgr_MTK_MTD_MP::BlockNumTranslate(u32 logical, u32* phys)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        phys[d] = logical;
    const u32 i = PartitionOf(logical);
    if (i == MAX_PARTITIONS) {
        ose::dbgprintf("blk = #%d, doesn't belongs to any partition!\n", static_cast<int>(logical));
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile, nullptr);
    }
    const u32 device = logical - m_DataStartBlock[i] + m_PhyStartBlock[i];
    SkipRuleApply(device, phys, 0);
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (phys[d] >= m_dev_blocks)
            ose::dbgprintf("blk = #%d, dut = #%d, translated_block_nums#%d OVER RANGE as >= #%d blcks\n",
                           static_cast<int>(logical), static_cast<int>(d), static_cast<int>(phys[d]),
                           static_cast<int>(m_dev_blocks));
    // Pushed past the device on a DUT: that socket fails alone.
    SkipPastEndCheck(logical, phys, __LINE__, kSrcFile);
}

u32 BBMgr_MTK_MTD_MP::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }

u32 BBMgr_MTK_MTD_MP::NumBlocksReadGet() { return NumBlocksProgGet(); }

BB_SCHEME_REGISTER(213, "MTK_MTD_MP", BBMgr_MTK_MTD_MP, BBMgr_MTK_MTD_MP);
