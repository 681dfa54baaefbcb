// Scheme "Skip With Monahans ECC": the own-loop skip shape alone. It computes no code of its
// own: every page is the image's bytes unchanged.
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/SchemeSupport.h"

namespace {
const OWN_LOOP_SKIP_VARIANT kVariant = {"BBMgr_Skip_Monahans_ECC", nullptr, false};
} // namespace

BadBlockMgr* BBMgr_Skip_Monahans_ECC::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_Monahans_ECC(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_Monahans_ECC::BBMgr_Skip_Monahans_ECC(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_ARGS, kVariant)
{
}

BB_SCHEME_REGISTER(192, "Skip With Monahans ECC", BBMgr_Skip_Monahans_ECC, BBMgr_Skip_Monahans_ECC);
