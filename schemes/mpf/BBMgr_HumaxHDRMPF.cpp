// Scheme 154: settings-defined partitions with a mark pattern of one code per spare byte.
#include "mpf/BBMgr_HumaxHDRMPF.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_HumaxHDRMPF.cpp";

const PARTITION_VARIANT kVariant =
    PartitionSkipVariant("BBMgr_HumaxHDRMPF",
                         "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                         PARTITION_SHORT_SKT, kSrcFile, __LINE__);

const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_PER_SPARE_BYTE, 0, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

} // namespace

BadBlockMgr* BBMgr_HumaxHDRMPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_HumaxHDRMPF(BB_SCHEME_ARGS(p), 0);
}

BBMgr_HumaxHDRMPF::BBMgr_HumaxHDRMPF(BB_SCHEME_CTOR_PARAMS) : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks) {}

BB_SCHEME_REGISTER(154, "Humax Multiple Partition style", BBMgr_HumaxHDRMPF, BBMgr_HumaxHDRMPF);
