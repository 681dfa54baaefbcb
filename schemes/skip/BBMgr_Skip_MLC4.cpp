// Scheme "Skip bad blocks MLC4": the MLC2 layout under its own ID.
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/SchemeSupport.h"

namespace {
const OWN_LOOP_SKIP_VARIANT kVariant = {"BBMgr_Skip_MLC4", &MLC2_EMPTY_PAGES, false};
} // namespace

BadBlockMgr* BBMgr_Skip_MLC4::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_MLC4(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_MLC4::BBMgr_Skip_MLC4(BB_SCHEME_CTOR_PARAMS) : BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_ARGS, kVariant) {}

BB_SCHEME_REGISTER(176, "Skip bad blocks MLC4", BBMgr_Skip_MLC4, BBMgr_Skip_MLC4);
