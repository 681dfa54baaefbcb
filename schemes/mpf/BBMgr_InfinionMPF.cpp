// Scheme 136: the "IMP" partitions with a fixed mark pattern for large pages.
#include "mpf/BBMgr_InfinionMPF.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_InfinionMPF.cpp";

const PARTITION_VARIANT kVariant =
    PartitionSkipVariant("BBMgr_InfinionMPF",
                         "IMP Partition %d Start", "IMP Partition %d End", "IMP Partition %d Length",
                         PARTITION_SHORT_DUT, kSrcFile, __LINE__);

const PARTITION_MARKS kMarks =
    MarksFixed(55, {{0, 52, 53}, 3, 54}, {{0, 26, 27}, 3, 28}, PARTITION_MARKS::OFFER_ABOVE_512_WORDS, __LINE__);

} // namespace

BadBlockMgr* BBMgr_InfinionMPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_InfinionMPF(BB_SCHEME_ARGS(p), 0);
}

BBMgr_InfinionMPF::BBMgr_InfinionMPF(BB_SCHEME_CTOR_PARAMS) : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks) {}

BB_SCHEME_REGISTER(136, "Infinion Multiple Partitions style", BBMgr_InfinionMPF, BBMgr_InfinionMPF);
