// Scheme 283: the "MMP" partitions with a fixed mark pattern.
#include "mpf/BBMgr_MarvellMPF.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_MarvellMPF.cpp";

const PARTITION_VARIANT kMarvellMPF =
    PartitionSkipVariant("MarvellMPF", "MMP Partition %d Start", "MMP Partition %d End", "MMP Partition %d Length",
                         PARTITION_SHORT_SKT, kSrcFile, __LINE__);

// A mark past the spare area of a small device is never examined: the algorithm reads no
// further than the spare area.
const PARTITION_MARKS kMarvellMPFMarks =
    MarksFixed(225, {{0, 90}, 2, 224}, {{0, 45}, 2, 112}, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

} // namespace

BadBlockMgr* MarvellMPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) MarvellMPF(BB_SCHEME_ARGS(p), 0);
}

MarvellMPF::MarvellMPF(BB_SCHEME_CTOR_PARAMS) : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kMarvellMPF, kMarvellMPFMarks) {}

BB_SCHEME_REGISTER(283, "Marvell Multiple Partition style", BBMgr_MarvellMPF, MarvellMPF);
