// Scheme "Skip Bad Blocks within PrivateArea": the own-loop skip on large-page parts, with the
// image limited to the first "Blocks of Private Area" logical blocks. The skip itself runs over
// the whole device: with bad blocks in the area, its last blocks land past it, and the limit
// on the setting keeps them on the device.
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/SchemeSupport.h"

namespace {
const char kSrcFile[] = "BBMgr_Skip_PRA.cpp";
const char kPrivateArea[] = "Blocks of Private Area";
const OWN_LOOP_SKIP_VARIANT kVariant = {"BBMgr_Skip_PRA", nullptr, false};
} // namespace

BadBlockMgr* BBMgr_Skip_PRA::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_PRA(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_PRA::BBMgr_Skip_PRA(BB_SCHEME_CTOR_PARAMS) : BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_ARGS, kVariant)
{
    m_PrivateAreaBlocks = 0;
}

void BBMgr_Skip_PRA::Initialize()
{
    ose::dbgprintf("BBMgr_Skip_PRA::Initialize ()\n");
    BadBlockMgr::Initialize();
    LargePageCheck(__LINE__, kSrcFile);
    if (!m_api_p->SFValueGet(kPrivateArea, &m_PrivateAreaBlocks))
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Missed Special Feature 'Blocks of Private Area'");
    if (m_PrivateAreaBlocks > m_dev_blocks - m_blk_bad_max)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "the value of 'Blocks of Private Area' is over range!");
    ose::dbgprintf("Blocks of Private Area=#%d\n", static_cast<int>(m_PrivateAreaBlocks));
}

u32 BBMgr_Skip_PRA::NumBlocksProgGet()
{
    return m_img_blocks < m_PrivateAreaBlocks ? m_img_blocks : m_PrivateAreaBlocks;
}

BB_SCHEME_REGISTER(107, "Skip Bad Blocks within PrivateArea", BBMgr_Skip_PRA, BBMgr_Skip_PRA);
