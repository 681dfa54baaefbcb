// Scheme 259: settings-defined partitions, on-chip ECC from the second partition on.
#include "mpf/BBMgr_Skip_MixedECC.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_Skip_MixedECC.cpp";

const int ON_CHIP_ECC_ALL_DUTS = 0x0F; // one bit per DUT

const PARTITION_VARIANT kSkip_MixedECC =
    PartitionSkipVariant("BBMgr_Skip_MixedECC",
                         "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                         PARTITION_SHORT_SKT, kSrcFile, __LINE__);

const PARTITION_MARKS kSkip_MixedECCMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_PER_SPARE_BYTE, 0, PARTITION_MARKS::OFFER_NEVER, __LINE__);

} // namespace

BadBlockMgr* BBMgr_Skip_MixedECC::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_MixedECC(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_MixedECC::BBMgr_Skip_MixedECC(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kSkip_MixedECC, kSkip_MixedECCMarks)
{
}

int BBMgr_Skip_MixedECC::QueryExpOnChipECCState(int block)
{
    // An unused second partition starts at "no block": every block lies below it.
    return static_cast<u32>(block) < m_dwPartitionStart[1] ? 0 : ON_CHIP_ECC_ALL_DUTS;
}

BB_SCHEME_REGISTER(259, "Skip with mixed ECC", BBMgr_Skip_MixedECC, BBMgr_Skip_MixedECC);
