// Scheme "PAN No Map style": the boot-area reserve pool, with a socket failed when it lists
// more bad blocks than the reserve has blocks.
#include "skip/BBMgr_BootAreaPool.h"

#include "support/SchemeSupport.h"

namespace {
const BOOT_AREA_POOL_VARIANT kVariant = {"BBMgrPAN_No_Map", false, "Too many bad blocks in SKT%d (%d bad blks)"};
} // namespace

BadBlockMgr* BBMgrPAN_No_Map::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgrPAN_No_Map(BB_SCHEME_ARGS(p), 0);
}

BBMgrPAN_No_Map::BBMgrPAN_No_Map(BB_SCHEME_CTOR_PARAMS) : BBMgr_BootAreaPool(BB_SCHEME_CTOR_ARGS, kVariant) {}

BB_SCHEME_REGISTER(127, "PAN No Map style", BBMgrPAN_No_Map, BBMgrPAN_No_Map);
