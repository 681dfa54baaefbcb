// The skip with one block more in its count.
#include "BBMgr_Skip_With_ReedSolomonECC.h"

#include "support/SchemeSupport.h"

#include <cstring>

namespace {
const char kSrcFile[] = "BBMgr_Skip_With_ReedSolomonECC.cpp";
const u16 LINE_SKIP_END = 354;
const u32 MARK_POS_UNSET = 0x0FFFFFFF;
} // namespace

BadBlockMgr* BBMgr_Skip_With_ReedSolomonECC::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_With_ReedSolomonECC(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Skip_With_ReedSolomonECC::BBMgr_Skip_With_ReedSolomonECC(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS)
{
    m_last_blk = 0;
    m_bSetBBTable = 0;
    m_bb_mark_pos = 0;
    for (int d = 0; d < BB_MAX_DUTS; d++)
        m_page_p[d] = nullptr;
}

BBMgr_Skip_With_ReedSolomonECC::~BBMgr_Skip_With_ReedSolomonECC()
{
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_page_p[d])
            m_api_p->MemFree(m_page_p[d]);
        m_page_p[d] = nullptr;
    }
    ose::dbgprintf("BBMgr_MTK6516: dtor\n");
}

void BBMgr_Skip_With_ReedSolomonECC::Initialize()
{
    BadBlockMgr::Initialize();
    u32 pos = 0;
    if (m_api_p->SFValueGet("BB: mark position", &pos))
        m_bb_mark_pos = pos == MARK_POS_UNSET ? 0 : pos;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_page_p[d])
            continue;
        m_page_p[d] = static_cast<u8*>(HostMemAlloc(m_api_p, m_page_sz_bytes, "the page buffers", __LINE__, kSrcFile));
        std::memset(m_page_p[d], 0, m_page_sz_bytes);
    }
    m_last_blk = static_cast<u16>(NumBlocksProgGet() - 1);
    ose::dbgprintf("BBMgr_Skip_With_Hamming_ECC::Initialize\n");
}

u32 BBMgr_Skip_With_ReedSolomonECC::NumBlocksProgGet() { return SkipBlocksCount() + 1; }

u32 BBMgr_Skip_With_ReedSolomonECC::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_Skip_With_ReedSolomonECC::BlockNumTranslate(u32 logical, u32* phys, u32 startBlock)
{
    SkipRuleApply(logical, phys, startBlock);
    SkipPastEndCheck(logical, phys, LINE_SKIP_END, kSrcFile);
}

bool BBMgr_Skip_With_ReedSolomonECC::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    u32 fill = 0;
    m_api_p->SFValueGet("Fill00 to Initial BB", &fill); // read as the target's tools do; not used here
    m_bSetBBTable = 1;
    ose::dbgprintf("m_bSetBBTable = %d\n", m_bSetBBTable);
    return refused;
}

void BBMgr_Skip_With_ReedSolomonECC::SwapBuff(u8* buf, u32 len)
{
    // Whole pairs only: an odd last byte stays, no byte past the buffer is touched.
    for (u32 i = 0; buf && i + 1 < len; i += 2) {
        const u8 t = buf[i];
        buf[i] = buf[i + 1];
        buf[i + 1] = t;
    }
}

BB_SCHEME_REGISTER(242, "Skip With ReedSolomonECC", BBMgr_Skip_With_ReedSolomonECC, BBMgr_Skip_With_ReedSolomonECC);
