// The Mode5 style of the skip with a bad-block table block.
#include "BBMgr_MODE5.h"

#include "support/SchemeSupport.h"

namespace {
const char kSrcFile[] = "BBMgr_MODE5.cpp";
const u16 LINE_PAGE_RANGE = 189;
} // namespace

const char* BBMgr_MODE5::m_spec_func_offset = "device blocks offset";

namespace {
const MODE_TABLE_STYLE kMode5 = {"BBMgr_MODE5", "NAND002GMODE5", 2, true, &BBMgr_MODE5::m_spec_func_offset,
                                 LINE_PAGE_RANGE, kSrcFile};
} // namespace

BadBlockMgr* BBMgr_MODE5::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MODE5(BB_SCHEME_ARGS(params), 0);
}

BBMgr_MODE5::BBMgr_MODE5(BB_SCHEME_CTOR_PARAMS) : BBMgr_MODE4(BB_SCHEME_CTOR_ARGS, kMode5) {}

BB_SCHEME_REGISTER(72, "Techsonic Mode5 style", BBMgr_MODE5, BBMgr_MODE5);
