// Scheme 219: scheme 26 with bad blocks found by a mark in the main area.
#include "mpf/BBMgr_QMP_spBBM.h"

#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char kSrcFile[] = "BBMgr_QMP_spBBM.cpp";

} // namespace

BadBlockMgr* BBMgr_QMP_spBBM::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QMP_spBBM(BB_SCHEME_ARGS(p), 0);
}

BBMgr_QMP_spBBM::BBMgr_QMP_spBBM(BB_SCHEME_CTOR_PARAMS) : BBMgr_QualcommMPF(BB_SCHEME_CTOR_ARGS)
{
    ose::dbgprintf("BBMgr_QMP_spBBM construct\n");
    m_BBTable = nullptr;
    m_BBMPageStart = 0;
    m_BBMPages = 2;
    m_BBMLocation = 0;
    m_BBMBytes = static_cast<u16>(m_dev_word_size);
}

BBMgr_QMP_spBBM::~BBMgr_QMP_spBBM()
{
    ose::dbgprintf("BBMgr_QMP_spBBM Destruct()\n");
    delete[] m_BBTable;
    m_BBTable = nullptr;
}

void BBMgr_QMP_spBBM::Initialize()
{
    ose::dbgprintf("BBMgr_QMP_spBBM Initialize()\n");
    BBMgr_QualcommMPF::Initialize();
    if (!m_BBTable) {
        m_BBTable = new (std::nothrow) u8[m_dev_blocks];
        if (!m_BBTable)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, "Not Enough Available Memory., NULL == m_BBTable\n", "");
        std::memset(m_BBTable, 0, m_dev_blocks);
    }
    // Each setting is taken only when it exists and fits what the ones before it left.
    u32 v = 0;
    m_BBMPageStart = 0;
    if (m_api_p->SFValueGet("BBM location Page within Block", &v) && v < m_pages_per_blk)
        m_BBMPageStart = static_cast<u16>(v);
    m_BBMPages = 2;
    if (m_api_p->SFValueGet("BBM location Pages", &v) && v <= m_pages_per_blk - m_BBMPageStart)
        m_BBMPages = static_cast<u16>(v);
    m_BBMLocation = 0;
    if (m_api_p->SFValueGet("BBM location in Main Area", &v) && v < m_mainarea_sz)
        m_BBMLocation = static_cast<u16>(v);
    m_BBMBytes = static_cast<u16>(m_dev_word_size);
    if (m_api_p->SFValueGet("BBM bytes in Main Area", &v) &&
        static_cast<u64>(v) <= static_cast<u64>(m_mainarea_sz - m_BBMLocation) * m_dev_word_size)
        m_BBMBytes = static_cast<u16>(v);

    char line[160];
    m_api_p->EvtLogPost("If use the BBM specified BBM detection, then:\n");
    EventLinePost("BB location in Main Area: #%d(byte or word, depends on device, 0 based), takes #%d bytes\n",
                  m_BBMLocation, m_BBMBytes);
    std::snprintf(line, sizeof line, "In page #%d to #%d, (0 based) of each block\n", m_BBMPageStart,
                  m_BBMPageStart + m_BBMPages - 1);
    m_api_p->EvtLogPost(line);
    m_api_p->EvtLogPost("----------------------------------------------\n");
}

int BBMgr_QMP_spBBM::BB_QueryStyle() { return BBMARK_PAGECHECK; }

int BBMgr_QMP_spBBM::BB_InitialHandleBBMark()
{
    if (m_BBTable)
        std::memset(m_BBTable, 0, m_dev_blocks);
    return 1;
}

u32 BBMgr_QMP_spBBM::MarkWord(u32 i)
{
    if (m_dev_word_size == 1)
        return m_BBMLocation + i;
    if (m_dev_word_size != 2)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, "DEVICE WIDTH not supported!\n", "");
    return m_BBMLocation + i / 2;
}

bool BBMgr_QMP_spBBM::BB_MarkQueryPage(int j, int /*block*/, int& page, u16* data, u16* mask)
{
    page = j + m_BBMPageStart;
    for (u32 k = 0; k < m_page_size; k++) {
        data[k] = 0xFFFF;
        mask[k] = 0xFFFF;
    }
    // x8: each mark byte compared; x16: whole words, the last one's low byte alone when the
    // mark ends in the middle of it.
    const u32 step = m_dev_word_size == 2 ? 2 : 1;
    for (u32 i = 0; i < m_BBMBytes; i += step) {
        const u32 w = MarkWord(i);
        mask[w] = step == 1 || i + 1 < m_BBMBytes ? (step == 1 ? 0xFF00 : 0x0000) : 0xFF00;
    }
    if (m_BBMBytes == 0)
        (void)MarkWord(0);
    return true;
}

u16 BBMgr_QMP_spBBM::BB_MarkAnalyzePageResult(int /*j*/, int block, u16* result)
{
    const u32 step = m_dev_word_size == 2 ? 2 : 1;
    u16 bits = 0;
    for (u32 i = 0; i < m_BBMBytes; i += step)
        bits = static_cast<u16>(bits | result[MarkWord(i)]);
    if (m_BBMBytes == 0)
        (void)MarkWord(0);
    bits &= 0x0F;
    if (m_BBTable && block >= 0 && static_cast<u32>(block) < m_dev_blocks)
        m_BBTable[block] = static_cast<u8>(m_BBTable[block] | bits);
    // The high byte stays 0: every DUT's pages are looked at.
    return bits;
}

int BBMgr_QMP_spBBM::BB_MarkGetNumPages(int /*block*/) { return m_BBMPages; }

bool BBMgr_QMP_spBBM::BB_GetBadBlockInfo(u8* info)
{
    if (!info || !m_BBTable)
        return false;
    std::memcpy(info, m_BBTable, m_dev_blocks);
    return true;
}

BB_SCHEME_REGISTER(219, "QMP with Special BB Mark", BBMgr_QMP_spBBM, BBMgr_QMP_spBBM);
