// Scheme "1000 Logical Block Skip 2.0": zones of 1024 blocks, zone z holding logical blocks
// 1000z to 1000z + 999. A zone with more bad blocks than its 24 spare ones would push its last
// blocks onto the next zone's first: such a socket fails.
#include "skip/BBMgr_ZoneSkip.h"

#include "support/SchemeSupport.h"

namespace {
const ZONE_SKIP_VARIANT kVariant = {"BBMgr_2_1000_LogBlock_Skip", 0, BBMgr_ZoneSkip::ZONE_SPARE_BLOCKS, true, false};
} // namespace

BadBlockMgr* BBMgr_2_1000_LogBlock_Skip::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_2_1000_LogBlock_Skip(BB_SCHEME_ARGS(p), 0);
}

BBMgr_2_1000_LogBlock_Skip::BBMgr_2_1000_LogBlock_Skip(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_ZoneSkip(BB_SCHEME_CTOR_ARGS, kVariant)
{
}

BB_SCHEME_REGISTER(54, "1000 Logical Block Skip 2.0", BBMgr_2_1000_LogBlock_Skip, BBMgr_2_1000_LogBlock_Skip);
