// Scheme "None": logical block n is physical block n on every socket, bad or not, and no
// socket is ever failed for its bad blocks.
#include "BBMgr_None.h"

#include "support/SchemeSupport.h"

namespace {
const char kSrcFile[] = "BBMgr_None.cpp";
const u16 LINE_MARK_OFFSET = 108;
}

BadBlockMgr* BBMgr_None::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_None(BB_SCHEME_ARGS(params), 0);
}

BBMgr_None::BBMgr_None(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    // Offset 1 asks for the mark at byte 48 of the spare, which exists only on 2048-word pages.
    MarkOffsetSettingApply(1, 48, 2048, LINE_MARK_OFFSET, kSrcFile);
}

void BBMgr_None::BlockNumTranslate(u32 logical, u32* phys)
{
    // An image longer than the device has nowhere to go past the device's end.
    const u32 block = logical < m_dev_blocks ? logical : BB_NO_BLOCK;
    for (int d = 0; d < BB_MAX_DUTS; d++)
        phys[d] = block;
}

u32 BBMgr_None::NumBlocksProgGet() { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }

u32 BBMgr_None::NumBlocksReadGet() { return m_img_blocks; }

bool BBMgr_None::BadBlocksReadNotify() { return false; }

BBMgr_None::~BBMgr_None() { ose::dbgprintf("BBMgr_None: dtor\n"); }

BB_SCHEME_REGISTER(0, "None", BBMgr_None, BBMgr_None);
