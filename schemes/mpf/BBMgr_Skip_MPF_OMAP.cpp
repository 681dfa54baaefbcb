// Scheme 217: settings-defined partitions with a mark pattern sized by the main area.
#include "mpf/BBMgr_Skip_MPF_OMAP.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_Skip_MPF_OMAP.cpp";

const PARTITION_VARIANT kVariant =
    PartitionSkipVariant("BBMgr_Skip_MPF_OMAP",
                         "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                         PARTITION_SHORT_SKT, kSrcFile, __LINE__);

const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_BY_PAGE_SIZE, 0, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

} // namespace

BadBlockMgr* BBMgr_Skip_MPF_OMAP::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_MPF_OMAP(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_MPF_OMAP::BBMgr_Skip_MPF_OMAP(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks)
{
}

BB_SCHEME_REGISTER(217, "Qualcomm Multiple Partition style", BBMgr_Skip_MPF_OMAP, BBMgr_Skip_MPF_OMAP);
