// Factory bad blocks found by two mark bytes in the middle of pages 0 and 1.
#include "BBMgr_Skip_MTK8636.h"

#include "LM_Phapi.h"
#include "support/SchemeSupport.h"

#include <cstring>
#include <new>

namespace {
const char kSrcFile[] = "BBMgr_Skip_MTK8636.cpp";
const u16 LINE_NO_MEMORY = 176;
const u16 LINE_WIDTH = 191;
const u16 LINE_PAGE = 195;
const u16 MARK = 0x0000;        // a bad block's mark byte
const u16 COMPARE_LOW = 0xFF00; // the mask that compares the low byte alone
} // namespace

BadBlockMgr* BBMgr_Skip_MTK8636::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_MTK8636(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Skip_MTK8636::BBMgr_Skip_MTK8636(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS)
{
    ose::dbgprintf("BBMgr_Skip_MTK8636: Ctor\n");
    m_bb_mark_p = nullptr;
}

BBMgr_Skip_MTK8636::~BBMgr_Skip_MTK8636()
{
    ose::dbgprintf("BBMgr_Skip_MTK8636: dtor\n");
    delete[] m_bb_mark_p;
    m_bb_mark_p = nullptr;
}

void BBMgr_Skip_MTK8636::Initialize()
{
    BadBlockMgr::Initialize();
    if (!m_bb_mark_p) {
        m_bb_mark_p = new (std::nothrow) u8[m_dev_blocks];
        if (!m_bb_mark_p)
            m_api_p->ExceptionRaise(ERR_SETTING, LINE_NO_MEMORY, kSrcFile, "Not Enough Available Memory.");
    }
    std::memset(m_bb_mark_p, 0, m_dev_blocks);
    ose::dbgprintf("BBMARKPOS1 = 0x%d\n", static_cast<int>(MarkPosition()));
    ose::dbgprintf("BBMARKPOS2 = 0x%d\n", static_cast<int>(MarkPosition() + 1));
    if (m_dev_word_size != 1)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_WIDTH, kSrcFile, "Current only support 8 bit device.");
    if (m_page_size != 2048 || m_spare_sz != 64)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_PAGE, kSrcFile, "Current only support 2048+64 8bit.");
}

int BBMgr_Skip_MTK8636::BB_InitialHandleBBMark()
{
    if (m_bb_mark_p)
        std::memset(m_bb_mark_p, 0, m_dev_blocks);
    return 1;
}

bool BBMgr_Skip_MTK8636::BB_MarkQueryPage(int index, int /*block*/, int& page, u16* compareData, u16* compareMask)
{
    page = index;
    const u32 m = MarkPosition();
    for (u32 i = 0; i < m_page_sz; i++)
        compareMask[i] = 0xFFFF;
    compareData[m] = compareData[m + 1] = MARK;
    compareMask[m] = compareMask[m + 1] = COMPARE_LOW;
    return true;
}

u16 BBMgr_Skip_MTK8636::BB_MarkAnalyzePageResult(int /*index*/, int block, u16* result)
{
    if (!m_bb_mark_p || block < 0 || static_cast<u32>(block) >= m_dev_blocks)
        return 0;
    // A DUT whose byte matched the mark (no difference bit) has the block bad.
    const u16 active = static_cast<u16>(ActiveDUTMaskGet() & 0x0F);
    const u32 m = MarkPosition();
    const u16 bad = static_cast<u16>((active & ~result[m]) | (active & ~result[m + 1]));
    m_bb_mark_p[block] = static_cast<u8>(m_bb_mark_p[block] | bad);
    return 0;
}

bool BBMgr_Skip_MTK8636::BB_GetBadBlockInfo(u8* bbInfo)
{
    if (m_bb_mark_p)
        std::memcpy(bbInfo, m_bb_mark_p, m_dev_blocks);
    return true;
}

BB_SCHEME_REGISTER(290, "Skip MTK8636", BBMgr_Skip_MTK8636, BBMgr_Skip_MTK8636);
