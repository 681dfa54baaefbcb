// Scheme "Skip Bad Blocks for MLC": the own-loop skip with pages 2 to 5, 126 and 127 of the
// image's first block left unprogrammed on every socket, wherever the skip puts that block.
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/SchemeSupport.h"

namespace {
// On parts with 64 pages a block, pages 126 and 127 never occur.
const MLC_EMPTY_PAGES kEmptyPages = {6, {2, 3, 4, 5, 126, 127}};
const OWN_LOOP_SKIP_VARIANT kVariant = {"BBMgr_Skip_MLC", &kEmptyPages, false};
} // namespace

BadBlockMgr* BBMgr_Skip_MLC::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_MLC(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_MLC::BBMgr_Skip_MLC(BB_SCHEME_CTOR_PARAMS) : BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_ARGS, kVariant) {}

BB_SCHEME_REGISTER(98, "Skip Bad Blocks for MLC", BBMgr_Skip_MLC, BBMgr_Skip_MLC);
