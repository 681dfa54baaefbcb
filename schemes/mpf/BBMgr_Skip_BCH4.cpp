// Scheme 311: settings-defined partitions without a special mark pattern.
#include "mpf/BBMgr_Skip_BCH4.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_Skip_BCH4.cpp";

const PARTITION_VARIANT kVariant =
    PartitionSkipVariant("BBMgr_Skip_BCH4", "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                         PARTITION_SHORT_SKT, kSrcFile, __LINE__);

const PARTITION_MARKS kMarks = MarksNone();

} // namespace

BadBlockMgr* BBMgr_Skip_BCH4::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_BCH4(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_BCH4::BBMgr_Skip_BCH4(BB_SCHEME_CTOR_PARAMS) : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks) {}

BB_SCHEME_REGISTER(311, "Skip BCH4", BBMgr_Skip_BCH4, BBMgr_Skip_BCH4);
