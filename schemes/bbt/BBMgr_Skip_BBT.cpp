// The skip scheme with a block map in logical block 0.
#include "BBMgr_Skip_BBT.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "SkipBbtMapPage.h"
#include "platform/ose.h"

#include <cstdio>
#include <cstring>

namespace {
const char kSrcFile[] = "BBMgr_Skip_BBT.cpp";
const char kSpecialEndName[] = "Special partition end block";
const u32 kPageBufExtra = 100; // room the page buffers keep past the page
} // namespace

BadBlockMgr* BBMgr_Skip_BBT::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_BBT(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Skip_BBT::BBMgr_Skip_BBT(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS)
{
    // Initialize allocates only the buffers that are not there yet.
    m_wSpecialEnd = 0;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        m_pMap[d] = nullptr;
        m_pPageBuf[d] = nullptr;
    }
    m_dwMapEntries = 0;
}

BBMgr_Skip_BBT::~BBMgr_Skip_BBT()
{
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_pMap[d])
            m_api_p->MemFree(m_pMap[d]);
        if (m_pPageBuf[d])
            m_api_p->MemFree(m_pPageBuf[d]);
        m_pMap[d] = nullptr;
        m_pPageBuf[d] = nullptr;
    }
    ose::dbgprintf("BBMgr_Skip: dtor\n");
}

void BBMgr_Skip_BBT::Initialize()
{
    BadBlockMgr::Initialize();
    m_dwMapEntries = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;

    // The loader reads one map page; where a longer map would end is not settled.
    const u32 perPage = SkipBbtMapPage::EntriesPerPage(m_mainarea_sz_bytes);
    if (m_dwMapEntries >= perPage) {
        char text[120];
        std::snprintf(text, sizeof text, "Skip BBT: a block map of %u entries does not fit one page (%u entries)",
                      static_cast<unsigned>(m_dwMapEntries), static_cast<unsigned>(perPage));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }

    u32 end = m_dev_blocks;
    m_api_p->SFValueGet(kSpecialEndName, &end);
    // The map's entries are 16 bits: a larger block number cannot be kept.
    if (end > 0xFFFF)
        SettingRefuse(m_api_p, kSpecialEndName, __LINE__, kSrcFile);
    m_wSpecialEnd = static_cast<u16>(end);

    for (u32 b = m_wSpecialEnd; b < m_dev_blocks; b++)
        m_api_p->SectorSelectSet(1, b, false);
    m_api_p->SectorSelectSet(1, 0, true);
    m_api_p->SectorSelectCommit();

    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_pMap[d]) {
            const u32 bytes = 2 * (m_dwMapEntries + 1);
            m_pMap[d] = static_cast<u16*>(HostMemAlloc(m_api_p, bytes, "the block map", __LINE__, kSrcFile));
            std::memset(m_pMap[d], 0xFF, bytes);
        }
        if (!m_pPageBuf[d]) {
            const u32 bytes = m_total_page_sz_bytes + kPageBufExtra;
            m_pPageBuf[d] = static_cast<u8*>(HostMemAlloc(m_api_p, bytes, "the map page", __LINE__, kSrcFile));
            std::memset(m_pPageBuf[d], 0xFF, bytes);
        }
    }
}

u32 BBMgr_Skip_BBT::NumBlocksProgGet() { return BBMgr_Skip::NumBlocksProgGet(); }

u32 BBMgr_Skip_BBT::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_Skip_BBT::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    // The maps are built whatever the check found: a socket it dropped is not programmed.
    for (u32 i = 0; i < m_dwMapEntries; i++) {
        u32 phys[BB_MAX_DUTS];
        BBMgr_Skip::BlockNumTranslate(i, phys, 0);
        for (int d = 0; d < BB_MAX_DUTS; d++)
            m_pMap[d][i] = static_cast<u16>(phys[d]);
    }
    return refused;
}

void BBMgr_Skip_BBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block != 0)
        return;
    mode = DATA_MODE_PER_SOCKET;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        SkipBbtMapPage::Build(m_pPageBuf[d], m_total_page_sz_bytes, m_mainarea_sz_bytes, m_pMap[d], m_dwMapEntries,
                              m_bb_listed[d], page);
        data[d] = m_pPageBuf[d];
    }
}

BB_SCHEME_REGISTER(247, "Skip BBT", BBMgr_Skip_BBT, BBMgr_Skip_BBT);
