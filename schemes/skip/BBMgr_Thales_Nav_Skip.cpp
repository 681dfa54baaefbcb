// Scheme "Thales Navigation Skip": the own-loop skip shape alone.
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/SchemeSupport.h"

namespace {
const OWN_LOOP_SKIP_VARIANT kVariant = {"BBMgr_Thales_Nav_Skip", nullptr, false};
} // namespace

BadBlockMgr* BBMgr_Thales_Nav_Skip::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Thales_Nav_Skip(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Thales_Nav_Skip::BBMgr_Thales_Nav_Skip(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_ARGS, kVariant)
{
}

BB_SCHEME_REGISTER(23, "Thales Navigation Skip", BBMgr_Thales_Nav_Skip, BBMgr_Thales_Nav_Skip);
