// The emFile skip layout without sector codes.
#include "BBMgr_Ship_With_Segger_Emfile.h"

#include "support/SchemeSupport.h"

namespace {
const char kSrcFile[] = "BBMgr_Ship_With_Segger_Emfile.cpp";
const SEGGER_SKIP_STYLE kEmfile = {"BBMgr_Ship_With_Segger_Emfile", 163, 171, kSrcFile, false};
} // namespace

BadBlockMgr* BBMgr_Ship_With_Segger_Emfile::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Ship_With_Segger_Emfile(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Ship_With_Segger_Emfile::BBMgr_Ship_With_Segger_Emfile(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SeggerSkip(BB_SCHEME_CTOR_ARGS, kEmfile)
{
}

BB_SCHEME_REGISTER(317, "Skip with Segger Emfile", BBMgr_Ship_With_Segger_Emfile, BBMgr_Ship_With_Segger_Emfile);
