// Scheme "None_IgnoreBB": the image goes block for block, and the image data meant for a
// socket's bad block is dropped on that socket (not moved). Block 0 is always programmed.
#include "BBMgr_None_IgnoreBB.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "platform/ose.h"

namespace {
const char kSrcFile[] = "BBMgr_None_IgnoreBB.cpp";
const u16 LINE_MARK_OFFSET = 140;
}

BadBlockMgr* BBMgr_None_IgnoreBB::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_None_IgnoreBB(BB_SCHEME_ARGS(params), 0);
}

BBMgr_None_IgnoreBB::BBMgr_None_IgnoreBB(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    for (int d = 0; d < BB_MAX_DUTS; d++)
        m_BlockMap_p[d] = nullptr;
    u32 offset = 0;
    if (m_api_p->SFValueGet("Bad Block Marker Offset", &offset) && offset == 1) {
        if (m_page_size != 2048)
            m_api_p->ExceptionRaise(ERR_SETTING, LINE_MARK_OFFSET, kSrcFile,
                                    "Invalid setting for \"BB Marker Offset\"");
        m_bb_mark_offset = 48;
    }
}

void BBMgr_None_IgnoreBB::Initialize()
{
    BadBlockMgr::Initialize();
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_BlockMap_p[d])
            continue;
        m_BlockMap_p[d] =
            static_cast<u32*>(HostMemAlloc(m_api_p, sizeof(u32) * m_dev_blocks, "m_BlockMap_p", __LINE__, kSrcFile));
        for (u32 b = 0; b < m_dev_blocks; b++)
            m_BlockMap_p[d][b] = b;
    }
}

bool BBMgr_None_IgnoreBB::BadBlocksReadNotify()
{
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_BlockMap_p[d])
            continue;
        for (u32 b = 0; b < m_dev_blocks; b++)
            m_BlockMap_p[d][b] = b;
        // A bad block has no place on its socket; block 0 stays, as it is always programmed.
        for (u32 i = 0; i < m_bb_listed[d]; i++) {
            const u32 b = m_bb_table_p[d][i].bad_blk;
            if (b != 0 && b < m_dev_blocks)
                m_BlockMap_p[d][b] = BB_NO_BLOCK;
        }
    }
    return false;
}

void BBMgr_None_IgnoreBB::BlockNumTranslate(u32 logical, u32* phys)
{
    for (int d = 0; d < BB_MAX_DUTS; d++)
        phys[d] = (logical < m_dev_blocks && m_BlockMap_p[d]) ? m_BlockMap_p[d][logical] : BB_NO_BLOCK;
}

u32 BBMgr_None_IgnoreBB::NumBlocksProgGet() { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }

u32 BBMgr_None_IgnoreBB::NumBlocksReadGet() { return m_img_blocks; }

void BBMgr_None_IgnoreBB::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block == 0 || block >= m_dev_blocks)
        return;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_BlockMap_p[d] || m_BlockMap_p[d][block] != BB_NO_BLOCK)
            continue;
        data[d] = nullptr;
        mode = DATA_MODE_PER_SOCKET;
        if (page == 0)
            ose::dbgprintf("   Drop Block %d, Skt %d\n", static_cast<int>(block), 4 - d);
    }
}

BBMgr_None_IgnoreBB::~BBMgr_None_IgnoreBB()
{
    ose::dbgprintf("BBMgr_None: dtor\n");
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_BlockMap_p[d]) {
            m_api_p->MemFree(m_BlockMap_p[d]);
            m_BlockMap_p[d] = nullptr;
        }
    }
}

BB_SCHEME_REGISTER(273, "None_IgnoreBB", BBMgr_None_IgnoreBB, BBMgr_None_IgnoreBB);
