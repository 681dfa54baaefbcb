// Scheme "None_IgnoreBB": the image goes block for block, and the image data meant for a
// socket's bad block is dropped on that socket (not moved). Block 0 is always programmed.
#include "BBMgr_None_IgnoreBB.h"

#include "support/SchemeSupport.h"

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
    // Offset 1 asks for the mark at byte 48 of the spare, which exists only on 2048-word pages.
    MarkOffsetSettingApply(1, 48, 2048, LINE_MARK_OFFSET, kSrcFile);
}

void BBMgr_None_IgnoreBB::Initialize()
{
    BadBlockMgr::Initialize();
    // Until the first power up every block is in its own place; maps kept from an earlier
    // Initialize stay as they are.
    bool fresh[BB_MAX_DUTS];
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        fresh[d] = !m_BlockMap_p[d];
    BlockMapsAlloc(m_BlockMap_p, __LINE__, kSrcFile);
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (fresh[d])
            IdentityFill(m_BlockMap_p[d]);
}

void BBMgr_None_IgnoreBB::IdentityFill(u32* map)
{
    for (u32 b = 0; b < m_dev_blocks; b++)
        map[b] = b;
}

bool BBMgr_None_IgnoreBB::BadBlocksReadNotify()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_BlockMap_p[d])
            continue;
        IdentityFill(m_BlockMap_p[d]);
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
    BlockMapsLookup(m_BlockMap_p, logical, phys);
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
    BlockMapsFree(m_BlockMap_p);
}

BB_SCHEME_REGISTER(273, "None_IgnoreBB", BBMgr_None_IgnoreBB, BBMgr_None_IgnoreBB);
