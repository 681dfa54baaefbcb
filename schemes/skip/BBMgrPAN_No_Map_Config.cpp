// Scheme "PAN No Map Config style": the boot-area reserve pool, with a socket failed when more
// of its bad blocks lie inside the boot storage area than "# of Allowable Bad Blocks in Boot
// Area" allows (by default the reserve's size).
#include "skip/BBMgr_BootAreaPool.h"

#include "support/SchemeSupport.h"

namespace {
const BOOT_AREA_POOL_VARIANT kVariant = {"BBMgrPAN_No_Map_Config", true,
                                         "Too many bad blocks in Boot Storage Area of SKT%d (%d bad blks)"};
} // namespace

BadBlockMgr* BBMgrPAN_No_Map_Config::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgrPAN_No_Map_Config(BB_SCHEME_ARGS(p), 0);
}

BBMgrPAN_No_Map_Config::BBMgrPAN_No_Map_Config(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_BootAreaPool(BB_SCHEME_CTOR_ARGS, kVariant)
{
}

BB_SCHEME_REGISTER(169, "PAN No Map Config style", BBMgrPAN_No_Map_Config, BBMgrPAN_No_Map_Config);
