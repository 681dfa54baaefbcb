// Scheme 120: SMP partitions with copies of the boot loader in the boot partition.
#include "skip/BBMgr_SkipMPF_OMAP.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_SkipMPF_OMAP.cpp";

const u16 LINE_MISSING_COUNT = 225;
const u16 LINE_MISSING_START = 231;
const u16 LINE_MISSING_END = 232;
const u16 LINE_MISSING_LENGTH = 233;
const u16 LINE_END_PAST_DEVICE = 254;
const u16 LINE_ASSERT_END = 424;
const u16 LINE_ASSERT_START = 425;

// Scheme 149's selection, with the boot partition's own; a boot copy never lands past it.
const PARTITION_VARIANT kSkipMPFOMAP = BBMgr_SkipMPF::SmpVariant(
    "BBMgr_SkipMPF_OMAP", kSrcFile, PARTITION_VARIANT::SELECT_TAILS_ABOVE_FIRST, true,
    {LINE_MISSING_COUNT, 0, 0, 0, LINE_MISSING_START, LINE_MISSING_END, LINE_MISSING_LENGTH, LINE_END_PAST_DEVICE, 0,
     0, LINE_ASSERT_END, LINE_ASSERT_START});

} // namespace

BadBlockMgr* BBMgr_SkipMPF_OMAP::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_SkipMPF_OMAP(BB_SCHEME_ARGS(p), 0);
}

BBMgr_SkipMPF_OMAP::BBMgr_SkipMPF_OMAP(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SkipMPF_No_OMAP(BB_SCHEME_CTOR_ARGS, kSkipMPFOMAP)
{
    m_BootBlock_p = nullptr;
}

void BBMgr_SkipMPF_OMAP::Initialize()
{
    BadBlockMgr::Initialize();
    // The rules refuse a layout without a partition: there is always a boot partition.
    PartitionSettingsRead();
    BootPartitionSelect();
    SelectionSet();
    BlockMapsAlloc(m_BlockMap_p, __LINE__, kSrcFile);
    BootBlockCopy();
}

void BBMgr_SkipMPF_OMAP::BootPartitionSelect()
{
    BlockRangeSelect(m_dwPartitionStart[0], m_dwPartitionEnd[0]);
    BlockRangeDeselect(m_dwPartitionEnd[0], m_dwPartitionEnd[0] + 1);
    // Every block but the last holds a copy: one bad block in the partition is tolerated.
    m_dwPartitionLength[0] = m_dwPartitionSize[0] - 1;
}

void BBMgr_SkipMPF_OMAP::BootBlockCopy()
{
    m_BootBlock_p = nullptr;
    void* area = nullptr;
    const u32 room = m_api_p->WorkSpaceGet(&area);
    const u64 bytes = static_cast<u64>(m_pages_per_blk) * m_page_sz_bytes;
    if (!area || room < bytes)
        m_api_p->ExceptionRaise(ERR_WORK_SPACE, __LINE__, kSrcFile, "Work Space not large enough, check Database !!!");
    u8* copy = static_cast<u8*>(area);
    const u32 length = static_cast<u32>(bytes);
    if (m_api_p->ImageBufGet(0, &copy, length) < length || copy != area)
        m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "ImageBufGet Failed");
    m_BootBlock_p = static_cast<u8*>(area);
}

void BBMgr_SkipMPF_OMAP::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (!m_BootBlock_p || m_num_partitions == 0 || block > m_dwPartitionEnd[0] || page >= m_pages_per_blk) {
        BadBlockMgr::PageDataGet(block, page, mode, data, info);
        return;
    }
    // Every socket writes and compares the boot block's page.
    mode = DATA_MODE_PER_SOCKET;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        data[d] = m_BootBlock_p + static_cast<u64>(page) * m_page_sz_bytes;
}

BB_SCHEME_REGISTER(120, "Skip with Partition style", BBMgr_SkipMPF_OMAP, BBMgr_SkipMPF_OMAP);
