// Scheme 105: settings-defined partitions with the older selection rule and a fixed mark
// pattern.
#include "mpf/BBMgr_Marvell.h"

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

BBMgr_Marvell::BBMgr_Marvell(BB_SCHEME_CTOR_PARAMS) : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks) {}

void BBMgr_Marvell::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    UnplacedImageCheckOnce("outside the partitions or past their good blocks");
    PartitionSkipMgr::PageDataGet(block, page, mode, data, info);
}

BB_SCHEME_REGISTER(105, "Marvell File System", BBMgr_Marvell, BBMgr_Marvell);
