// Scheme 105: settings-defined partitions with the older selection rule and a fixed mark
// pattern.
#include "mpf/BBMgr_Marvell.h"

#include "LM_Phapi.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_Marvell.cpp";

const PARTITION_VARIANT kVariant =
    PartitionSkipVariant("BBMgr_Marvell", "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                         PARTITION_SHORT_DUT, kSrcFile, __LINE__, PARTITION_VARIANT::SELECT_GAPS_UNCOMMITTED);

const PARTITION_MARKS kMarks =
    MarksFixed(9, {{0, 5}, 2, 6}, {{0, 5}, 2, 6}, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

} // namespace

BadBlockMgr* BBMgr_Marvell::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Marvell(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Marvell::BBMgr_Marvell(BB_SCHEME_CTOR_PARAMS) : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks)
{
    m_bUnplacedChecked = false;
}

bool BBMgr_Marvell::BadBlocksReadNotify()
{
    m_bUnplacedChecked = false;
    return PartitionSkipMgr::BadBlocksReadNotify();
}

void BBMgr_Marvell::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (!m_bUnplacedChecked && ImageContent::ImagePassRunning(m_api_p)) {
        m_bUnplacedChecked = true;
        UnplacedImageCheck();
    }
    PartitionSkipMgr::PageDataGet(block, page, mode, data, info);
}

bool BBMgr_Marvell::InPartition(u32 block)
{
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++)
        if (IsPartitionUsed(i) && block >= m_dwPartitionStart[i] && block <= m_dwPartitionEnd[i])
            return true;
    return false;
}

void BBMgr_Marvell::UnplacedImageCheck()
{
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, kSrcFile);
    const u16 active = static_cast<u16>(ActiveDUTMaskGet() & 0xF);
    const char why[] = "outside the partitions or past their good blocks";
    for (u32 b = 0; b < m_dev_blocks; b++) {
        if (!image.InImage(b) || !m_api_p->SectorSelectedGet(1, b))
            continue;
        u32 phys[BB_MAX_DUTS];
        BlockNumTranslate(b, phys);
        bool unplaced = false;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            if ((active & (1u << d)) && !SocketRejected(d) && phys[d] == BB_NO_BLOCK)
                unplaced = true;
        if (!unplaced)
            continue;
        if (!InPartition(b)) {
            // No socket has a place for it: data here concerns them all.
            image.LeftOutCheck(b, "it lies outside every partition", __LINE__);
        } else if (image.BlockHoldsData(b)) {
            // Only the sockets whose bad blocks pushed it past the partition's End lack it.
            SkipPastEndCheck(b, phys, __LINE__, kSrcFile);
        } else {
            image.LeftOutCheck(b, why, __LINE__);
        }
    }
    image.LeftOutPost(why);
}

BB_SCHEME_REGISTER(105, "Marvell File System", BBMgr_Marvell, BBMgr_Marvell);
