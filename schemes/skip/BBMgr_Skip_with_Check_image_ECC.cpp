// Block 0 pinned and allowed bad, the erase through the scheme.
#include "BBMgr_Skip_with_Check_image_ECC.h"

#include "support/SchemeSupport.h"

namespace {
const char kSrcFile[] = "BBMgr_Skip_with_Check_image_ECC.cpp";
const u16 LINE_SKIP_END = 336;
} // namespace

BadBlockMgr* BBMgr_Skip_with_Check_image_ECC::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_with_Check_image_ECC(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Skip_with_Check_image_ECC::BBMgr_Skip_with_Check_image_ECC(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SkipBlock0Pinned(BB_SCHEME_CTOR_ARGS, "BBMgr_Skip_with_Check_image_ECC", LINE_SKIP_END, kSrcFile)
{
}

bool BBMgr_Skip_with_Check_image_ECC::BadBlocksReadNotify() { return BadBlocksCheck(false); }

BB_SCHEME_REGISTER(254, "Skip with Check image ECC", BBMgr_Skip_with_Check_image_ECC, BBMgr_Skip_with_Check_image_ECC);
