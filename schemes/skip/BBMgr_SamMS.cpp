// The Windows CE style replacement table (BBFI) in the highest good block.
#include "BBMgr_SamMS.h"

#include "codes/HammingParity.h"
#include "support/ByteOrder.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_SamMS.cpp";
const u16 LINE_BAD_BBFI = 534;
const u32 MARK_OFFSET = 2;              // the factory mark this layout's target reads
const u32 KEPT = 0xFFFF;                // the entry of a block kept at its own number
const u32 MAX_BLOCK_NUMBERS = 0x10000;  // entries are 16 bits
const u32 ECC_SECTOR = 512;             // a closed page's code covers its first 512 bytes
const u32 ECC_AT = 8;                   // ... and stands at its spare bytes 8-10

} // namespace

BadBlockMgr* BBMgr_SamMS::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_SamMS(BB_SCHEME_ARGS(params), MARK_OFFSET);
}

BBMgr_SamMS::BBMgr_SamMS(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    for (int d = 0; d < BB_MAX_DUTS; d++)
        m_bbfi_rec[d] = BBFI_REC{0, 0, 0, nullptr};
    m_img_page0_p = nullptr;
    m_next_page_p = nullptr;
    m_spare_copy_p = nullptr;
    m_bbfi_bytes = 0;
    m_spare_bytes = m_spare_sz * m_dev_word_size;
    m_table_block_checked = false;
}

BBMgr_SamMS::~BBMgr_SamMS()
{
    ose::dbgprintf("BBMgr_SamMS: dtor\n");
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_bbfi_rec[d].bbfi_p)
            m_api_p->MemFree(m_bbfi_rec[d].bbfi_p);
        m_bbfi_rec[d].bbfi_p = nullptr;
    }
    u8** owned[] = {&m_spare_copy_p, &m_img_page0_p, &m_next_page_p};
    for (u8** p : owned) {
        if (*p)
            m_api_p->MemFree(*p);
        *p = nullptr;
    }
}

u64 BBMgr_SamMS::EntryWord(u32 b) const
{
    const u64 P = m_page_size;
    if (b + 1 < P)
        return 1 + static_cast<u64>(b);
    return 1 + static_cast<u64>(b) + (static_cast<u64>(b) + 1) / P * m_spare_sz;
}

u8* BBMgr_SamMS::GetPointerToBlockInBBFI(u8* bbfi, u32 block)
{
    const u64 at = 2 * EntryWord(block);
    if (!bbfi || at + 2 > m_bbfi_bytes)
        return nullptr;
    return bbfi + at;
}

void BBMgr_SamMS::Initialize()
{
    m_bbfi_bytes = (m_pages_per_blk - 1) * m_page_sz_bytes;
    // Each block's 16-bit entry in the table pages, a table block above the image and the
    // bad blocks allowed.
    const u64 needed = m_dev_blocks ? 2 * (EntryWord(m_dev_blocks - 1) + 1) : 0;
    if (m_pages_per_blk < 2 || m_dev_blocks > MAX_BLOCK_NUMBERS || static_cast<u64>(m_blk_bad_max) + 2 > m_dev_blocks ||
        needed > m_bbfi_bytes) {
        LayoutRefuse(__LINE__, kSrcFile,
                     "Samsung Windows CE style needs table pages of %u bytes for %u blocks (%u here), at most %u "
                     "blocks and two more than the bad blocks allowed",
                     static_cast<unsigned>(needed), static_cast<unsigned>(m_dev_blocks),
                     static_cast<unsigned>(m_bbfi_bytes), static_cast<unsigned>(MAX_BLOCK_NUMBERS));
    }
    if (!m_spare_copy_p)
        m_spare_copy_p = static_cast<u8*>(HostMemAlloc(m_api_p, m_spare_bytes, "the spare copy", __LINE__, kSrcFile));
    // The host copies image pages into pages of the scheme's own.
    if (!m_img_page0_p)
        m_img_page0_p = static_cast<u8*>(HostMemAlloc(m_api_p, m_page_sz_bytes, "the first page", __LINE__, kSrcFile));
    if (!m_next_page_p)
        m_next_page_p = static_cast<u8*>(HostMemAlloc(m_api_p, m_page_sz_bytes, "the next page", __LINE__, kSrcFile));
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_bbfi_rec[d].bbfi_p) {
            m_bbfi_rec[d].bbfi_p = static_cast<u8*>(HostMemAlloc(m_api_p, m_bbfi_bytes, "the BBFI", __LINE__, kSrcFile));
            std::memset(m_bbfi_rec[d].bbfi_p, 0xFF, m_bbfi_bytes);
        }
    }
    FirstPageLoad();
    BadBlockMgr::Initialize();
}

void BBMgr_SamMS::FirstPageLoad()
{
    ImageContent::BytesCopy(m_api_p, 0, m_img_page0_p, m_page_sz_bytes, __LINE__, kSrcFile);
    std::memcpy(m_spare_copy_p, m_img_page0_p + m_page_size * m_dev_word_size, m_spare_bytes);
}

u32 BBMgr_SamMS::NumBlocksProgGet() { return SkipBlocksCount(); }

u32 BBMgr_SamMS::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_SamMS::BlockNumTranslate(u32 logical, u32* phys)
{
    const u32 table = TableBlockGet();
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (logical == table) {
            phys[d] = m_bbfi_rec[d].tbl_blk;
            continue;
        }
        const u8* e = logical < m_dev_blocks ? GetPointerToBlockInBBFI(m_bbfi_rec[d].bbfi_p, logical) : nullptr;
        if (!e) {
            phys[d] = BB_NO_BLOCK;
            continue;
        }
        const u32 v = e[0] | static_cast<u32>(e[1]) << 8;
        phys[d] = v == KEPT ? logical : v;
    }
}

bool BBMgr_SamMS::BadBlocksReadNotify()
{
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    // The image's first page as the host now holds it: page 0 of the table block and the
    // spare bytes of the closed table pages.
    FirstPageLoad();
    m_table_block_checked = false;
    bool refused = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (!BbfiBuild(d))
            refused = true;
    return refused;
}

bool BBMgr_SamMS::BbfiBuild(u32 d)
{
    BBFI_REC& r = m_bbfi_rec[d];
    u8* bbfi = r.bbfi_p;
    r.count = 0;
    r.next_repl = 0;
    std::memset(bbfi, 0xFF, m_bbfi_bytes);
    const char kTooMany[] = "Number of bad blocks exceeds maximum on dut%d";
    const int socket = static_cast<int>(SocketLabel(d));

    // The table block: the highest block not listed, looked for down to the bad blocks'
    // room (the block there is taken as it is).
    r.tbl_blk = m_dev_blocks - 1;
    const u32 lowest = m_dev_blocks - m_blk_bad_max - 2;
    while (ListedBadBlocksCount(d, r.tbl_blk, r.tbl_blk)) {
        r.count++;
        r.tbl_blk--;
        if (r.tbl_blk <= lowest)
            break;
    }
    if (r.count >= m_blk_bad_max)
        return SocketReject(d, REJECT_EACH, 0, kTooMany, socket);

    // Replacements downward from below the table block, over the bad ones; every bad block
    // passed over counts.
    u16 candidate = static_cast<u16>(r.tbl_blk - 1);
    r.next_repl = candidate;
    u32 w = 1;
    for (u32 b = 0; b < m_dev_blocks; b++) {
        u8* e = GetPointerToBlockInBBFI(bbfi, b);
        if (!ListedBadBlocksCount(d, b, b)) {
            PutLe16(e, KEPT);
        } else {
            r.count++;
            while (ListedBadBlocksCount(d, candidate, candidate) && r.count <= m_blk_bad_max) {
                candidate--;
                r.count++;
            }
            PutLe16(e, candidate);
            candidate--;
        }
        if (w + 1 == m_page_size) {
            // The entry just written ends its page's main words: the spare words that follow
            // take the image's first spare bytes and the page's code.
            const u64 spare = 2 * (EntryWord(b) + 1);
            const u64 main = m_page_size * m_dev_word_size;
            if (spare + m_spare_bytes <= m_bbfi_bytes)
                std::memcpy(bbfi + spare, m_spare_copy_p, m_spare_bytes);
            if (spare >= main && spare - main + ECC_SECTOR <= m_bbfi_bytes && spare + ECC_AT + 3 <= m_bbfi_bytes) {
                make_ecc_512(bbfi + (spare - main));
                std::memcpy(bbfi + spare + ECC_AT, ecc_gen, 3);
            }
            w = 0;
        } else {
            w++;
        }
    }
    bool answered = true;
    if (r.count >= m_blk_bad_max)
        answered = SocketReject(d, REJECT_EACH, 0, kTooMany, socket);
    PutLe16(bbfi, r.count);
    return answered;
}

void BBMgr_SamMS::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (!m_table_block_checked && ImageContent::ImagePassRunning(m_api_p)) {
        TableBlockImageCheck();
        m_table_block_checked = true;
    }
    mode = DATA_MODE_GANG;
    if (block == TableBlockGet()) {
        mode = DATA_MODE_PER_SOCKET;
        if (page == 0) {
            for (int d = 0; d < BB_MAX_DUTS; d++)
                data[d] = m_img_page0_p;
            return;
        }
        const u64 at = static_cast<u64>(page - 1) * m_page_sz_bytes;
        if (at + m_page_sz_bytes > m_bbfi_bytes)
            m_api_p->ExceptionRaise(ERR_SETTING, LINE_BAD_BBFI, kSrcFile, "Bad pBFFI");
        for (int d = 0; d < BB_MAX_DUTS; d++)
            data[d] = m_bbfi_rec[d].bbfi_p + at;
        return;
    }
    // Every other page carries the image page after its own.
    if (page + 1 < m_pages_per_blk) {
        BadBlockMgr::PageDataGet(block, page + 1, mode, data, info);
        return;
    }
    if (static_cast<u64>(block) + 1 != static_cast<u64>(info.start_blk) + info.num_blks) {
        BadBlockMgr::PageDataGet(block + 1, 0, mode, data, info);
        return;
    }
    // The range's last page: the next block's first page lies past the host's window.
    const u64 next = (static_cast<u64>(block) + 1) * m_pages_per_blk * m_page_sz_bytes;
    ImageContent::BytesCopy(m_api_p, next, m_next_page_p, m_page_sz_bytes, __LINE__, kSrcFile);
    for (int d = 0; d < BB_MAX_DUTS; d++)
        data[d] = m_next_page_p;
}

void BBMgr_SamMS::TableBlockImageCheck()
{
    const u32 table = TableBlockGet();
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, kSrcFile);
    if (!image.InImage(table) || !m_api_p->SectorSelectedGet(1, table))
        return;
    char text[120];
    const u32 last = m_pages_per_blk - 1;
    if (image.PagesHoldData(table, 1, last)) {
        std::snprintf(text, sizeof text, "Image block %u pages 1 to %u hold data where the BBFI goes",
                      static_cast<unsigned>(table), static_cast<unsigned>(last));
        m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, __LINE__, kSrcFile, text);
    }
    std::snprintf(text, sizeof text, "Image block %u pages 1 to %u hold only 0xFF and are left out: the BBFI goes there",
                  static_cast<unsigned>(table), static_cast<unsigned>(last));
    m_api_p->EvtLogPost(text);
}

BB_SCHEME_REGISTER(16, "Samsung Windows CE style", BBMgr_SamMS, BBMgr_SamMS);
