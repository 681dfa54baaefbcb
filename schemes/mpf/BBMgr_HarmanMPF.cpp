// Scheme 190: settings-defined partitions with a 64-code mark pattern.
#include "mpf/BBMgr_HarmanMPF.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_HarmanMPF.cpp";

const PARTITION_VARIANT kHarmanMPF =
    PartitionSkipVariant("BBMgr_HarmanMPF", "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                         PARTITION_SHORT_DUT, kSrcFile, __LINE__);

const PARTITION_MARKS kHarmanMPFMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_ENTRIES, 64, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

} // namespace

BadBlockMgr* BBMgr_HarmanMPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_HarmanMPF(BB_SCHEME_ARGS(p), 0);
}

BBMgr_HarmanMPF::BBMgr_HarmanMPF(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kHarmanMPF, kHarmanMPFMarks)
{
}

BB_SCHEME_REGISTER(190, "Harman Multiple Partition style", BBMgr_HarmanMPF, BBMgr_HarmanMPF);
