// Scheme 265: 256 settings-defined partitions, skipped per partition.
#include "mpf/BBMgr_Visteon.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_Visteon.cpp";

const PARTITION_VARIANT kVariant =
    PartitionSkipVariant("BBMgr_Visteon", "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                         PARTITION_SHORT_SKT, kSrcFile, __LINE__);

// One code per spare byte, for main areas of 512, 2048 or 4096 bytes.
const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_PER_SPARE_BYTE, 0, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

} // namespace

BadBlockMgr* BBMgr_Visteon::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Visteon(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Visteon::BBMgr_Visteon(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks, VISTEON_PARTITIONS)
{
}

BBMgr_Visteon::BBMgr_Visteon(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant, const PARTITION_MARKS& marks)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, variant, marks, VISTEON_PARTITIONS)
{
}

BB_SCHEME_REGISTER(265, "BBM_Visteon", BBMgr_Visteon, BBMgr_Visteon);
