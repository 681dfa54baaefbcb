// Logical block 0 in block 0 for the OMAP4 boot ROM; a bad block 0 fails the socket (the
// base check).
#include "BBMgr_SKIP_OMAP4FX7500.h"

#include "support/SchemeSupport.h"

namespace {
const char kSrcFile[] = "BBMgr_SKIP_OMAP4FX7500.cpp";
const u16 LINE_SKIP_END = 336;
} // namespace

BadBlockMgr* BBMgr_SKIP_OMAP4FX7500::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_SKIP_OMAP4FX7500(BB_SCHEME_ARGS(params), 0);
}

BBMgr_SKIP_OMAP4FX7500::BBMgr_SKIP_OMAP4FX7500(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SkipBlock0Pinned(BB_SCHEME_CTOR_ARGS, "BBMgr_SKIP_OMAP4FX7500", LINE_SKIP_END, kSrcFile)
{
}

BB_SCHEME_REGISTER(228, "SKIP OMAP4FX7500", BBMgr_SKIP_OMAP4FX7500, BBMgr_SKIP_OMAP4FX7500);
