// Scheme "Skip with Required Good Blocks": Skip_Inventec's rule, with the blocks that must be
// good given by two required settings.
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/SchemeSupport.h"

namespace {
const char kSrcFile[] = "BBMgr_Skip_RGB.cpp";
const OWN_LOOP_SKIP_VARIANT kVariant = {"BBMgr_Skip_RGB", nullptr, false};
} // namespace

BadBlockMgr* BBMgr_Skip_RGB::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_RGB(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_RGB::BBMgr_Skip_RGB(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip_Inventec(BB_SCHEME_CTOR_ARGS, kVariant) {}

void BBMgr_Skip_RGB::Initialize()
{
    ose::dbgprintf("BBMgr_Skip_RGB::Initialize ()\n");
    // The base refuses an area that runs past the device.
    BadBlockMgr::Initialize();
    LargePageCheck(__LINE__, kSrcFile);
    if (!m_api_p->SFValueGet(m_spec_func_needed_good_blk_start, &m_ReqGoodBlkStart))
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                "Missed Special Feature 'Required good block area: Start block'");
    if (!m_api_p->SFValueGet(m_spec_func_needed_good_blk_size, &m_ReqGoodBlkCount))
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                "Missed Special Feature 'Required good block area: Number of blocks'");
    ose::dbgprintf("RequiredGood Block start=#%d, Number of Required good block=#%d\n",
                   static_cast<int>(m_ReqGoodBlkStart), static_cast<int>(m_ReqGoodBlkCount));
}

BB_SCHEME_REGISTER(94, "Skip with Required Good Blocks", BBMgr_Skip_RGB, BBMgr_Skip_RGB);
