// Scheme 295: settings-defined partitions with a mark pattern of one code per spare byte.
#include "mpf/BBMgr_Skip_With_3ByteSAMECC.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_Skip_With_3ByteSAMECC.cpp";

const PARTITION_VARIANT kVariant =
    PartitionSkipVariant("BBMgr_Skip_With_3ByteSAMECC",
                         "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                         PARTITION_SHORT_SKT, kSrcFile, __LINE__);

const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_PER_SPARE_BYTE, 0, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

} // namespace

BadBlockMgr* BBMgr_Skip_With_3ByteSAMECC::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_With_3ByteSAMECC(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_With_3ByteSAMECC::BBMgr_Skip_With_3ByteSAMECC(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks)
{
}

BB_SCHEME_REGISTER(295, "Skip With 3ByteSAMECC", BBMgr_Skip_With_3ByteSAMECC, BBMgr_Skip_With_3ByteSAMECC);
