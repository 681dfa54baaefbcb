// Scheme "Skip bad blocks MLC5": the MLC2 layout under its own ID.
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/SchemeSupport.h"

namespace {
const OWN_LOOP_SKIP_VARIANT kVariant = {"BBMgr_Skip_MLC5", &MLC2_EMPTY_PAGES, false};
} // namespace

BadBlockMgr* BBMgr_Skip_MLC5::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_MLC5(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_MLC5::BBMgr_Skip_MLC5(BB_SCHEME_CTOR_PARAMS) : BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_ARGS, kVariant) {}

BB_SCHEME_REGISTER(186, "Skip bad blocks MLC5", BBMgr_Skip_MLC5, BBMgr_Skip_MLC5);
