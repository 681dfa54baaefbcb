// The MTK writer's layout: the skip placement and the re-mark block in the device's last block.
#include "BBMgr_MTK6516.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "RemarkBlock.h"
#include "platform/ose.h"

#include <cstdio>
#include <cstring>

namespace {
const char kSrcFile[] = "BBMgr_MTK6516.cpp";
const char kMarkPosName[] = "BB: mark position";
const u32 kMarkPosDefault = 24;
const u32 kMarkPosUnset = 0x0FFFFFFF; // the host's value for "not given"
} // namespace

BadBlockMgr* BBMgr_MTK6516::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MTK6516(BB_SCHEME_ARGS(params), 0);
}

BBMgr_MTK6516::BBMgr_MTK6516(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS)
{
    m_wRemarkBlock = 0;
    m_bSetBBTable = false;
    m_dwMarkPos = kMarkPosDefault;
    for (int d = 0; d < BB_MAX_DUTS; d++)
        m_pListPage[d] = nullptr;
    m_pMarkPage = nullptr;
    m_pErasedPage = nullptr;
}

BBMgr_MTK6516::~BBMgr_MTK6516()
{
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_pListPage[d])
            m_api_p->MemFree(m_pListPage[d]);
        m_pListPage[d] = nullptr;
    }
    if (m_pMarkPage)
        m_api_p->MemFree(m_pMarkPage);
    if (m_pErasedPage)
        m_api_p->MemFree(m_pErasedPage);
    m_pMarkPage = m_pErasedPage = nullptr;
    ose::dbgprintf("BBMgr_MTK6516: dtor\n");
}

void BBMgr_MTK6516::Initialize()
{
    BadBlockMgr::Initialize();

    u32 pos = kMarkPosUnset;
    if (!m_api_p->SFValueGet(kMarkPosName, &pos) || pos == kMarkPosUnset)
        pos = kMarkPosDefault;
    // The zero byte stands at spare byte 2 * position: it must lie on the page.
    if (static_cast<u64>(m_mainarea_sz_bytes) + 2 * static_cast<u64>(pos) >= m_page_sz_bytes)
        SettingRefuse(m_api_p, kMarkPosName, __LINE__, kSrcFile);
    m_dwMarkPos = pos;

    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_pListPage[d])
            continue;
        m_pListPage[d] = static_cast<u8*>(HostMemAlloc(m_api_p, m_page_sz_bytes, "the list page", __LINE__, kSrcFile));
        std::memset(m_pListPage[d], 0, m_page_sz_bytes);
    }
    // The marker and erased pages are the scheme's own: the host's image is never written.
    if (!m_pMarkPage)
        m_pMarkPage = static_cast<u8*>(HostMemAlloc(m_api_p, m_page_sz_bytes, "the marker page", __LINE__, kSrcFile));
    if (!m_pErasedPage)
        m_pErasedPage = static_cast<u8*>(HostMemAlloc(m_api_p, m_page_sz_bytes, "the erased page", __LINE__, kSrcFile));
    RemarkBlock::MarkerPageBuild(m_pMarkPage, m_page_sz_bytes, m_mainarea_sz_bytes + 2 * m_dwMarkPos);
    // x16 buses carry the marker's bytes in pairs; the pair swap over its 41 bytes takes byte
    // 41 too, which the page buffer holds.
    if (m_dev_word_size == 2)
        SwapBuff(m_pMarkPage, RemarkBlock::MARK_BYTES);
    std::memset(m_pErasedPage, 0xFF, m_page_sz_bytes);

    m_wRemarkBlock = static_cast<u16>(NumBlocksProgGet() - 1);
    m_api_p->SectorSelectSet(1, m_wRemarkBlock, true);
    m_api_p->SectorSelectCommit();
    ose::dbgprintf("BBMgr_MTK6516::Initialize\n");
}

void BBMgr_MTK6516::SwapBuff(u8* buffer, u32 count)
{
    for (u32 i = 0; i < count; i += 2) {
        const u8 a = buffer[i];
        buffer[i] = buffer[i + 1];
        buffer[i + 1] = a;
    }
}

u32 BBMgr_MTK6516::NumBlocksProgGet() { return BBMgr_Skip::NumBlocksProgGet() + 1; }

u32 BBMgr_MTK6516::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_MTK6516::BlockNumTranslate(u32 logical, u32* phys) { BlockNumTranslate(logical, phys, 0); }

void BBMgr_MTK6516::BlockNumTranslate(u32 logical, u32* phys, u32 start)
{
    if (logical == m_wRemarkBlock) {
        for (int d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = m_dev_blocks - 1;
        return;
    }
    BBMgr_Skip::BlockNumTranslate(logical, phys, start);
}

bool BBMgr_MTK6516::BadBlocksReadNotify()
{
    m_bSetBBTable = false;
    bool refused = BadBlockMgr::BadBlocksReadNotify();
    ose::dbgprintf("MARK = %s\n", RemarkBlock::MARK);

    // The skip can carry the last image block into the device's last block, which the re-mark
    // block takes: that socket cannot hold both.
    if (m_wRemarkBlock > 0) {
        const u32 last = m_wRemarkBlock - 1u;
        u32 phys[BB_MAX_DUTS];
        BBMgr_Skip::BlockNumTranslate(last, phys, 0);
        for (int d = 0; d < BB_MAX_DUTS; d++) {
            if (phys[d] != m_dev_blocks - 1)
                continue;
            if (!SocketReject(d, REJECT_ONCE, 0, "Skt%d: image block %d would take the re-mark block %d",
                              static_cast<int>(SocketLabel(d)), static_cast<int>(last),
                              static_cast<int>(m_dev_blocks - 1)))
                refused = true;
        }
    }
    m_bSetBBTable = true;
    ose::dbgprintf("m_bSetBBTable = %d\n", m_bSetBBTable ? 1 : 0);
    return refused;
}

void BBMgr_MTK6516::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_GANG;
    if (block != m_wRemarkBlock)
        return;
    switch (RemarkBlock::PageKind(page, m_pages_per_blk)) {
    case RemarkBlock::PAGE_MARKER:
        for (int d = 0; d < BB_MAX_DUTS; d++)
            data[d] = m_pMarkPage;
        break;
    case RemarkBlock::PAGE_LIST:
        // Before this power-up's bad blocks are known the page keeps the image's data.
        if (!m_bSetBBTable)
            break;
        mode = DATA_MODE_PER_SOCKET;
        for (int d = 0; d < BB_MAX_DUTS; d++) {
            RemarkBlock::ListPageBuild(m_pListPage[d], m_page_sz_bytes, m_bb_table_p[d], m_bb_listed[d]);
            data[d] = m_pListPage[d];
        }
        break;
    case RemarkBlock::PAGE_ERASED:
        for (int d = 0; d < BB_MAX_DUTS; d++)
            data[d] = m_pErasedPage;
        break;
    }
}

BB_SCHEME_REGISTER(238, "MTK Android Nand Writer 6516", BBMgr_MTK6516, BBMgr_MTK6516);
