// Scheme "1000 Logical Block Skip": zones of 1024 blocks, zone 0 holding logical blocks 0 to
// 1000 and zone z logical blocks 1000z + 1 to 1000z + 1000; more than 22 bad blocks in one
// zone fail the socket. "Bad Block Marker Offset" 1 moves the mark to spare word 53.
#include "skip/BBMgr_ZoneSkip.h"

#include "support/SchemeSupport.h"

namespace {
const ZONE_SKIP_VARIANT kVariant = {"BBMgr_1000_Logical_Block_Skip", 1, 22, false, true};
} // namespace

BadBlockMgr* BBMgr_1000_Logical_Block_Skip::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_1000_Logical_Block_Skip(BB_SCHEME_ARGS(p), 0);
}

BBMgr_1000_Logical_Block_Skip::BBMgr_1000_Logical_Block_Skip(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_ZoneSkip(BB_SCHEME_CTOR_ARGS, kVariant)
{
}

BB_SCHEME_REGISTER(21, "1000 Logical Block Skip", BBMgr_1000_Logical_Block_Skip, BBMgr_1000_Logical_Block_Skip);
