// The skip with a bad-block table block, and its Mode4 style.
#include "BBMgr_MODE4.h"

#include "support/ByteOrder.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char kSrcFile[] = "BBMgr_MODE4.cpp";
const u16 LINE_PAGE_RANGE = 132;
const u32 SIGNATURE_BYTES = 13;
const u32 MAX_BLOCK_NUMBERS = 0x10000; // the table's entries are 16 bits

} // namespace

const char* BBMgr_MODE4::m_spec_func_offset = "device blocks offset";

namespace {
const MODE_TABLE_STYLE kMode4 = {"BBMgr_MODE4", "NAND128MMODE4", 1, false, &BBMgr_MODE4::m_spec_func_offset,
                                 LINE_PAGE_RANGE, kSrcFile};
} // namespace

BadBlockMgr* BBMgr_MODE4::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MODE4(BB_SCHEME_ARGS(params), 0);
}

BBMgr_MODE4::BBMgr_MODE4(BB_SCHEME_CTOR_PARAMS) : BBMgr_MODE4(BB_SCHEME_CTOR_ARGS, kMode4) {}

BBMgr_MODE4::BBMgr_MODE4(BB_SCHEME_CTOR_PARAMS, const MODE_TABLE_STYLE& style)
    : BBMgr_Skip(BB_SCHEME_CTOR_ARGS), m_style(style)
{
    for (int d = 0; d < BB_MAX_DUTS; d++)
        m_table_page_p[d] = nullptr;
    m_dev_blocks_offset = 0;
    m_table_block_checked = false;
}

BBMgr_MODE4::~BBMgr_MODE4()
{
    ose::dbgprintf("%s: dtor\n", m_style.className);
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        delete[] m_table_page_p[d];
        m_table_page_p[d] = nullptr;
    }
}

void BBMgr_MODE4::Initialize()
{
    BadBlockMgr::Initialize();
    // The table lists every bad block a socket may have, by 16-bit block numbers.
    const u32 tableBytes = ListStart(m_style) + 2 * m_blk_bad_max;
    if (m_blk_bad_max > m_dev_blocks || tableBytes > m_page_sz_bytes || m_dev_blocks > MAX_BLOCK_NUMBERS ||
        m_dev_blocks - m_blk_bad_max < 2) {
        LayoutRefuse(__LINE__, m_style.srcFile,
                     "%s needs pages of %u bytes for a table of %u bad blocks (%u here), at most %u blocks and two "
                     "good ones",
                     m_style.className, static_cast<unsigned>(tableBytes), static_cast<unsigned>(m_blk_bad_max),
                     static_cast<unsigned>(m_page_sz_bytes), static_cast<unsigned>(MAX_BLOCK_NUMBERS));
    }
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_table_page_p[d])
            continue;
        m_table_page_p[d] = new (std::nothrow) u8[m_page_sz_bytes];
        if (!m_table_page_p[d])
            MemoryRefuse(m_api_p, "the bad block table page", __LINE__, m_style.srcFile);
        std::memset(m_table_page_p[d], 0xFF, m_page_sz_bytes);
    }

    const char* offsetName = *m_style.offsetSetting;
    u32 offset = 0;
    if (!m_api_p->SFValueGet(offsetName, &offset))
        offset = 0;
    // The offset's blocks, the block above them and the bad blocks allowed must leave room
    // for the image's first block.
    if (static_cast<u64>(offset) + 1 + m_blk_bad_max >= m_dev_blocks)
        SettingRefuse(m_api_p, offsetName, __LINE__, m_style.srcFile);
    m_dev_blocks_offset = offset;

    if (m_style.selectsTableBlock) {
        // The table block (or, with an offset, the last image block) is programmed whatever
        // the host's lists said.
        const u32 n = NumBlocksProgGet();
        m_api_p->SectorSelectSet(1, n - 1, true);
        m_api_p->SectorSelectSet(0, n - 1, true);
        m_api_p->SectorSelectCommit();
    }
}

u32 BBMgr_MODE4::ImageBlocksPlaced()
{
    const u64 kept = static_cast<u64>(m_dev_blocks_offset) + 1 + m_blk_bad_max;
    if (kept >= m_dev_blocks)
        return 0;
    const u32 room = m_dev_blocks - static_cast<u32>(kept);
    return m_img_blocks < room ? m_img_blocks : room;
}

u32 BBMgr_MODE4::NumBlocksProgGet() { return ImageBlocksPlaced() + (m_dev_blocks_offset == 0 ? 1 : 0); }

u32 BBMgr_MODE4::NumBlocksReadGet() { return ImageBlocksPlaced(); }

void BBMgr_MODE4::BlockNumTranslate(u32 logical, u32* phys)
{
    const u32 n = NumBlocksProgGet();
    if (logical >= n) {
        // Past the scheme's blocks nothing is placed.
        for (int d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = BB_NO_BLOCK;
        return;
    }
    if (m_dev_blocks_offset == 0 && logical == n - 1) {
        BBMgr_Skip::BlockNumTranslate(0, phys, 0);
        return;
    }
    BBMgr_Skip::BlockNumTranslate(logical + m_dev_blocks_offset + 1, phys, 0);
}

bool BBMgr_MODE4::BadBlocksReadNotify()
{
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    // The base check has cut every list to the most bad blocks allowed.
    for (int d = 0; d < BB_MAX_DUTS; d++)
        TablePageBuild(m_style, m_table_page_p[d], m_page_sz_bytes, m_bb_table_p[d], m_bb_listed[d]);
    m_table_block_checked = false;
    return false;
}

void BBMgr_MODE4::TablePageBuild(const MODE_TABLE_STYLE& style, u8* buf, u32 pageBytes, const BB_TABLE_ENTRY* list,
                                 u32 listed)
{
    std::memset(buf, 0xFF, pageBytes);
    std::memcpy(buf, style.signature, SIGNATURE_BYTES);
    buf[13] = 0x00;
    const u32 count = listed + 1;
    buf[16] = static_cast<u8>(count);
    if (style.countBytes == 2)
        buf[17] = static_cast<u8>(count >> 8);
    const u32 start = ListStart(style);
    buf[start - 2] = 0x00;
    buf[start - 1] = 0x00;
    for (u32 i = 0; i < listed && start + 2 * i + 1 < pageBytes; i++)
        PutLe16(buf + start + 2 * i, list[i].bad_blk);
}

void BBMgr_MODE4::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    const u32 n = NumBlocksProgGet();
    if (block >= n || page >= m_pages_per_blk)
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, m_style.rangeLine, m_style.srcFile, nullptr);
    if (!m_table_block_checked && ImageContent::ImagePassRunning(m_api_p)) {
        TableBlockImageCheck();
        m_table_block_checked = true;
    }
    if (m_dev_blocks_offset == 0 && block == n - 1) {
        // Every page of the table block carries the same table page.
        mode = DATA_MODE_PER_SOCKET;
        for (int d = 0; d < BB_MAX_DUTS; d++)
            data[d] = m_table_page_p[d];
        return;
    }
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
}

void BBMgr_MODE4::TableBlockImageCheck()
{
    if (m_dev_blocks_offset != 0)
        return;
    const u32 table = NumBlocksProgGet() - 1;
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, m_style.srcFile);
    if (!image.InImage(table) || !m_api_p->SectorSelectedGet(1, table))
        return;
    char text[120];
    if (image.BlockHoldsData(table)) {
        std::snprintf(text, sizeof text, "Image block %u holds data where the bad block table goes",
                      static_cast<unsigned>(table));
        m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, __LINE__, m_style.srcFile, text);
    }
    std::snprintf(text, sizeof text, "Image block %u holds only 0xFF and is left out: the bad block table goes there",
                  static_cast<unsigned>(table));
    m_api_p->EvtLogPost(text);
}

BB_SCHEME_REGISTER(53, "Techsonic Mode4 style", BBMgr_MODE4, BBMgr_MODE4);
