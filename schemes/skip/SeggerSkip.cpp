// The shape the two emFile skip layouts share.
#include "SeggerSkip.h"

#include "support/SchemeSupport.h"

#include <cstring>

BBMgr_SeggerSkip::BBMgr_SeggerSkip(BB_SCHEME_CTOR_PARAMS, const SEGGER_SKIP_STYLE& style)
    : BBMgr_Skip(BB_SCHEME_CTOR_ARGS), m_style(style)
{
    ose::dbgprintf("%s: Ctor\n", style.className);
    for (int d = 0; d < BB_MAX_DUTS; d++)
        m_page_buf_p[d] = nullptr;
}

BBMgr_SeggerSkip::~BBMgr_SeggerSkip()
{
    ose::dbgprintf("%s: dtor\n", m_style.className);
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_page_buf_p[d])
            m_api_p->MemFree(m_page_buf_p[d]);
        m_page_buf_p[d] = nullptr;
    }
}

void BBMgr_SeggerSkip::Initialize()
{
    BadBlockMgr::Initialize();
    if (m_mainarea_sz_bytes != MAIN_BYTES)
        m_api_p->ExceptionRaise(ERR_SETTING, m_style.pageSizeLine, m_style.srcFile,
                                "Current only support 2048 bytes devices.");
    // The codes' places reach the spare area's last byte.
    if (m_style.sectorCodes && m_spare_sz_bytes < SPARE_BYTES)
        LayoutRefuse(__LINE__, m_style.srcFile, "%s needs pages of %u spare bytes (%u here)", m_style.className,
                     static_cast<unsigned>(SPARE_BYTES), static_cast<unsigned>(m_spare_sz_bytes));
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_page_buf_p[d])
            continue;
        m_page_buf_p[d] = static_cast<u8*>(m_api_p->MemAlloc(m_total_page_sz_bytes));
        if (!m_page_buf_p[d])
            m_api_p->ExceptionRaise(ERR_SETTING, m_style.memoryLine, m_style.srcFile, "Malloc is not successful.\n");
        std::memset(m_page_buf_p[d], 0xFF, m_total_page_sz_bytes);
    }
}

void BBMgr_SeggerSkip::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_GANG;
    if (block == 0)
        SectorCodesInsert(data);
}

int BBMgr_SeggerSkip::QueryExpOnChipECCState(int block) { return block == 0 ? 0 : 0x0F; }
