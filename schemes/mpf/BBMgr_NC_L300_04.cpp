// Scheme 182: v2.1 partitions with partition 0 in place and block 7 required good.
#include "mpf/BBMgr_NC_L300_04.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_NC_L300_04.cpp";

const PARTITION_VARIANT kNcL300 =
    QualcommMPF21Variant("BBMgr_NC_L300_04", "Not enough blocks in partition %d on DUT%d \n", kSrcFile, __LINE__);

} // namespace

BadBlockMgr* BBMgr_NC_L300_04::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_NC_L300_04(BB_SCHEME_ARGS(p), 0);
}

BBMgr_NC_L300_04::BBMgr_NC_L300_04(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_ARGS, kNcL300)
{
}

bool BBMgr_NC_L300_04::PartitionSkipped(u32 partition)
{
    return partition != 0;
}

bool BBMgr_NC_L300_04::PartitionCheck(u32 dut, u32 partition, u32 bad)
{
    bool socketsLeft = BBMgr_QualcommMPF_21::PartitionCheck(dut, partition, bad);
    // Checked for every partition in use from 1 on, so the line can come more than once.
    if (ListedBadBlocksCount(dut, REQUIRED_GOOD_BLOCK, REQUIRED_GOOD_BLOCK) &&
        !SocketReject(dut, REJECT_EACH, 0, "Block#7 is bad on DUT%d \n", static_cast<int>(SocketLabel(dut))))
        socketsLeft = false;
    return socketsLeft;
}

u32 BBMgr_NC_L300_04::MarkPositionEntry(u32 position)
{
    // A spare byte on x8, a spare word on x16.
    return position;
}

BB_SCHEME_REGISTER(182, "NComputing L300 0.4", BBMgr_NC_L300_04, BBMgr_NC_L300_04);
