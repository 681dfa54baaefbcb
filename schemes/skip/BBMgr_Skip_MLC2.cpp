// Scheme "Skip bad blocks MLC2": the own-loop skip with pages 4 to 9, 126 and 127 of the
// image's first block left unprogrammed on every socket, wherever the skip puts that block.
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/SchemeSupport.h"

// On parts with 64 pages a block, pages 126 and 127 never occur.
const MLC_EMPTY_PAGES MLC2_EMPTY_PAGES = {8, {4, 5, 6, 7, 8, 9, 126, 127}};

namespace {
const OWN_LOOP_SKIP_VARIANT kVariant = {"BBMgr_Skip_MLC2", &MLC2_EMPTY_PAGES, false};
} // namespace

BadBlockMgr* BBMgr_Skip_MLC2::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_MLC2(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_MLC2::BBMgr_Skip_MLC2(BB_SCHEME_CTOR_PARAMS) : BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_ARGS, kVariant) {}

BB_SCHEME_REGISTER(138, "Skip bad blocks MLC2", BBMgr_Skip_MLC2, BBMgr_Skip_MLC2);
