// Scheme "Skip_Inventec": the own-loop skip on large-page parts, with blocks 0 to 9 required
// good: a socket is failed as soon as a bad block there is reported, and that block is never
// listed. The algorithm also marks every page of each bad block before programming.
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/SchemeSupport.h"

namespace {
const char kSrcFile[] = "BBMgr_Skip_Inventec.cpp";
const u32 REQUIRED_GOOD_BLOCKS = 10;
const u32 SPARE_AREA_COLUMN = 2048; // the failure report names the block's spare area
const OWN_LOOP_SKIP_VARIANT kVariant = {"BBMgr_Skip_Inventec", nullptr, false};
} // namespace

BadBlockMgr* BBMgr_Skip_Inventec::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_Inventec(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_Inventec::BBMgr_Skip_Inventec(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip_Inventec(BB_SCHEME_CTOR_ARGS, kVariant) {}

BBMgr_Skip_Inventec::BBMgr_Skip_Inventec(BB_SCHEME_CTOR_PARAMS, const OWN_LOOP_SKIP_VARIANT& variant)
    : BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_ARGS, variant)
{
    m_ReqGoodBlkStart = 0;
    m_ReqGoodBlkCount = 0;
}

void BBMgr_Skip_Inventec::Initialize()
{
    ose::dbgprintf("BBMgr_Skip_Inventec::Initialize ()\n");
    BadBlockMgr::Initialize();
    LargePageCheck(__LINE__, kSrcFile);
    m_ReqGoodBlkStart = 0;
    m_ReqGoodBlkCount = REQUIRED_GOOD_BLOCKS;
}

int BBMgr_Skip_Inventec::ReportBadBlock(u16 dutMask, u32 block)
{
    if (!m_bbm_initialized)
        m_api_p->ExceptionRaise(ERR_ASSERT, __LINE__, kSrcFile, "not intialized");
    // {operation, data, each time}: reported as each block is found.
    static const SOCKET_REJECT kRequiredGood = {AlgorithmTypes::DEV_OP_READ, 0, false};
    const bool required = block >= m_ReqGoodBlkStart && block - m_ReqGoodBlkStart < m_ReqGoodBlkCount;
    bool refused = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const u16 bit = static_cast<u16>(1u << d);
        if (!(dutMask & bit))
            continue;
        if (!required) {
            BadBlockMgr::ReportBadBlock(bit, block); // listed and counted
            continue;
        }
        m_bb_found[d]++;
        ose::dbgprintf("%s::ReportBadBlock() ERROR:  badblk#%d found within the block#%d~#%d is not allowed\n",
                       m_variant.className, static_cast<int>(block), static_cast<int>(m_ReqGoodBlkStart),
                       static_cast<int>(m_ReqGoodBlkStart + m_ReqGoodBlkCount - 1));
        // The operator learns why the socket left the job, in the words of the base's own check.
        const u32 address = block * 4096 + SPARE_AREA_COLUMN;
        if (!SocketReject(d, kRequiredGood, address, "Bad block in Required good block area on Skt%d",
                          static_cast<int>(SocketLabel(d))))
            refused = true;
    }
    return refused ? 1 : 0;
}

BB_SCHEME_REGISTER(88, "Skip_Inventec", BBMgr_Skip_Inventec, BBMgr_Skip_Inventec);
