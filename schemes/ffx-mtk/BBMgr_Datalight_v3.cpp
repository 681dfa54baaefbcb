// Scheme 76: FlashFX Pro 3.0 user area, reserved area and block-map pages.
#include "BBMgr_Datalight_v3.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "platform/ose.h"
#include "support/ImageContent.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char kSrcFile[] = "BBMgr_Datalight_v3.cpp";

// Source lines that the host sees with each error of this unit.
const u16 LINE_IMAGE_BLOCKS = 452;
const u16 LINE_UBA_PAST_DEVICE = 455;
const u16 LINE_RBA_PAST_DEVICE = 458;
const u16 LINE_UBA_IN_RBA = 461;
const u16 LINE_NO_RBA_BLOCK = 669;
const u16 LINE_MAP_BUFFER = 712;
const u16 LINE_BMP_COPY = 1199;

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;
const int kLineMax = 86; // an event-log line and its end

// The codes of the special bad-block mark list on a 16-bit bus; 15 ends the list.
const u16 kSpecialMarks[] = {3, 0, 3, 0, 0, 0, 15};
const u32 kSpecialMarkBytes = 18;

typedef DatalightV3BmpPage Bmp;

} // namespace

BadBlockMgr* BBMgrDatalight_v3::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgrDatalight_v3(BB_SCHEME_ARGS(p), 0);
}

BBMgrDatalight_v3::BBMgrDatalight_v3(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    m_rba_start = 0;
    m_rba_size = 0;
    m_uba_start = 0;
    m_uba_blocks = 0;
    m_page_bytes = 0;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        for (int j = 0; j < Bmp::COPIES; j++)
            m_bmp_buf_p[d][j] = nullptr;
        m_bmp_block[d] = kNoBlock;
    }
    m_ff_page_p = nullptr;
    m_special_bbmark_p = nullptr;
    m_last_block = dev_blocks - 1;
    m_replaced_logged = 0;
}

BBMgrDatalight_v3::~BBMgrDatalight_v3()
{
    ose::dbgprintf("BBMgrDatalight_v3: dtor\n");
    for (int d = 0; d < BB_MAX_DUTS; d++)
        for (int j = 0; j < Bmp::COPIES; j++) {
            delete[] m_bmp_buf_p[d][j];
            m_bmp_buf_p[d][j] = nullptr;
        }
    delete[] m_ff_page_p;
    m_ff_page_p = nullptr;
    if (m_special_bbmark_p) {
        m_api_p->MemFree(m_special_bbmark_p);
        m_special_bbmark_p = nullptr;
    }
}

u32 BBMgrDatalight_v3::UserBlocksGet() const
{
    if (m_uba_start < m_rba_start)
        return m_img_blocks - m_uba_start - m_rba_size;
    return m_img_blocks - m_uba_start;
}

void BBMgrDatalight_v3::Initialize()
{
    m_blk_bad_max = static_cast<u32>(static_cast<u64>(m_dev_blocks) * RBA_PER_1024 / 1024);
    BadBlockMgr::Initialize();
    for (int d = 0; d < BB_MAX_DUTS; d++)
        m_bb_listed[d] = 0;

    m_page_bytes = (m_page_size + m_spare_sz) * m_dev_word_size;
    PageBuffersAlloc();

    m_rba_start = m_dev_blocks - m_blk_bad_max;
    m_rba_size = m_blk_bad_max;
    m_uba_start = 0;
    if (m_img_blocks > m_dev_blocks)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_IMAGE_BLOCKS, kSrcFile, "Image blks exceed device blks");
    if (m_uba_start >= m_dev_blocks)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_UBA_PAST_DEVICE, kSrcFile, "UBA area exceeds device size.");
    if (static_cast<u64>(m_rba_start) + m_rba_size > m_dev_blocks)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_RBA_PAST_DEVICE, kSrcFile, "RBA area exceeds device size.");
    if (m_rba_start <= m_uba_start && m_uba_start <= m_rba_start + m_rba_size)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_UBA_IN_RBA, kSrcFile, "UBA start block is in RBA area.");
    LayoutCheck();
    m_uba_blocks = UserBlocksGet();

    // The block-map blocks lie past the image's user blocks: the host must program them too.
    m_api_p->SectorSelectSet(1, m_uba_blocks, true);
    m_api_p->SectorSelectSet(1, m_uba_blocks + 1, true);
    m_api_p->SectorSelectCommit();

    if (!m_special_bbmark_p && HasSpecialBBmark()) {
        u16* marks = static_cast<u16*>(m_api_p->MemAlloc(kSpecialMarkBytes));
        if (marks) {
            for (u32 i = 0; i < sizeof kSpecialMarks / sizeof kSpecialMarks[0]; i++)
                marks[i] = kSpecialMarks[i];
            m_special_bbmark_p = marks;
        }
    }

    const u64 userBytes = static_cast<u64>(m_page_size + (m_incl_spare == 1 ? m_spare_sz : 0)) * m_dev_word_size *
                          m_uba_blocks * m_pages_per_blk;
    char text[kLineMax];
    std::snprintf(text, sizeof text, "Max user data size = %llu bytes", static_cast<unsigned long long>(userBytes));
    m_api_p->EvtLogPost(text);
}

// What this layout needs of the device: a reserved area that holds the two copies and at
// least one more block, a map with an entry for every reserved block, and an image that
// covers the reserved area's size.
void BBMgrDatalight_v3::LayoutCheck()
{
    char text[160];
    const u32 minReserved = Bmp::COPIES + 1;
    if (m_rba_size < minReserved) {
        std::snprintf(text, sizeof text,
                      "FlashFX layout needs %u blocks at least (a reserved area of %u), the device has %u",
                      static_cast<unsigned>((minReserved * 1024 + RBA_PER_1024 - 1) / RBA_PER_1024),
                      static_cast<unsigned>(minReserved), static_cast<unsigned>(m_dev_blocks));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }
    const u32 entries = Bmp::MapEntries(m_mainarea_sz_bytes);
    if (m_rba_size > entries) {
        std::snprintf(text, sizeof text,
                      "FlashFX block map holds %u reserved blocks on %u-byte pages, the device reserves %u",
                      static_cast<unsigned>(entries), static_cast<unsigned>(m_mainarea_sz_bytes),
                      static_cast<unsigned>(m_rba_size));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }
    if (m_img_blocks < m_uba_start + m_rba_size) {
        std::snprintf(text, sizeof text, "FlashFX layout needs an image of %u blocks at least, it covers %u",
                      static_cast<unsigned>(m_uba_start + m_rba_size), static_cast<unsigned>(m_img_blocks));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }
}

void BBMgrDatalight_v3::PageBuffersAlloc()
{
    // A second Initialize keeps the buffers of the first.
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        for (int j = 0; j < Bmp::COPIES; j++) {
            if (!m_bmp_buf_p[d][j]) {
                m_bmp_buf_p[d][j] = new (std::nothrow) u8[m_page_bytes];
                if (!m_bmp_buf_p[d][j])
                    MemoryRefuse(m_api_p, "the block-map pages", __LINE__, kSrcFile);
            }
            // Recognisable until the block maps are built.
            std::memset(m_bmp_buf_p[d][j], 0x50 + 2 * d + j, m_page_bytes);
        }
    }
    if (!m_ff_page_p) {
        m_ff_page_p = new (std::nothrow) u8[m_page_bytes];
        if (!m_ff_page_p)
            MemoryRefuse(m_api_p, "the erased page", __LINE__, kSrcFile);
    }
    std::memset(m_ff_page_p, 0xFF, m_page_bytes);
}

u32 BBMgrDatalight_v3::NumBlocksProgGet()
{
    return m_uba_blocks + Bmp::COPIES;
}

u32 BBMgrDatalight_v3::NumBlocksReadGet()
{
    // The block-map blocks are not read back.
    return m_uba_blocks;
}

u32 BBMgrDatalight_v3::NumWordsProgPerPageGet(u32 block, u32 /*page*/)
{
    // The block-map pages are written with their spare area.
    return m_page_size + ((m_incl_spare == 1 || block >= m_uba_blocks) ? m_spare_sz : 0);
}

u32 BBMgrDatalight_v3::NumWordsReadPerPageGet(u32 /*block*/, u32 /*page*/)
{
    return m_page_size + (m_incl_spare == 1 ? m_spare_sz : 0);
}

bool BBMgrDatalight_v3::BadBlocksReadNotify()
{
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    return BMPBufferGenerate();
}

bool BBMgrDatalight_v3::HasSpecialBBmark()
{
    return m_dev_word_size == 2;
}

u16* BBMgrDatalight_v3::GetSpecialBBmark()
{
    return m_special_bbmark_p;
}

bool BBMgrDatalight_v3::BMPBufferGenerate()
{
    const u32 entries = Bmp::MapEntries(m_mainarea_sz_bytes);
    u32* map = static_cast<u32*>(m_api_p->MemAlloc(entries * sizeof(u32)));
    if (!map)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_MAP_BUFFER, kSrcFile, "Malloc is not successful.");
    const Bmp::Header header = {m_rba_start, m_page_size * m_pages_per_blk * m_dev_word_size, m_rba_size};
    bool refused = false;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        const u32 listed = m_bb_listed[d];
        bool rejected = false;
        // Both copies and a replacement for each listed block must fit the RBA, and the map.
        if (listed > m_blk_bad_max || listed + Bmp::COPIES > m_rba_size) {
            refused |= !SocketReject(d, REJECT_EACH, 0, "Reserved block array too small, need:%d blocks on DUT%d \n",
                                     static_cast<int>(listed), d + 1);
            rejected = true;
        }
        if (listed > Bmp::MapCapacity(m_mainarea_sz_bytes)) {
            refused |= !SocketReject(d, REJECT_EACH, 0, "Map table is too small for %d blocks on DUT%d \n",
                                     static_cast<int>(listed), d + 1);
            rejected = true;
        }
        if (!rejected) {
            const u32 upper = BlockMapGenerate(d, map, true);
            if (map[m_last_block - upper] == Bmp::MAP_BMP) {
                m_bmp_block[d] = upper - 1;
            } else {
                // No two adjacent good RBA blocks: the copies would land on bad blocks.
                refused |= !SocketReject(d, REJECT_EACH, 0,
                                         "No two adjacent good RBA blocks for the block map on DUT%d \n", d + 1);
                rejected = true;
            }
        }
        if (rejected) {
            // A rejected socket takes no RBA block: no replacement, no block-map block.
            for (u32 i = 0; i < listed; i++)
                m_bb_table_p[d][i].repl_blk = kNoBlock;
            m_bmp_block[d] = kNoBlock;
            for (u32 k = 0; k < entries; k++)
                map[k] = Bmp::MAP_FREE;
        }
        for (u32 j = 0; j < Bmp::COPIES; j++)
            Bmp::PageBuild(m_bmp_buf_p[d][j], m_mainarea_sz_bytes, m_spare_sz_bytes, m_dev_word_size, header, j,
                           map);
    }
    m_api_p->MemFree(map);
    return refused;
}

u32 BBMgrDatalight_v3::BlockMapGenerate(int dut, u32* map, bool from_top)
{
    const u32 rbaStart = m_dev_blocks - m_blk_bad_max;
    const u32 top = m_last_block;
    const u32 entries = Bmp::MapEntries(m_mainarea_sz_bytes);
    for (u32 k = 0; k < entries; k++)
        map[k] = Bmp::MAP_FREE;
    BB_TABLE_ENTRY* list = m_bb_table_p[dut];
    const u32 listed = m_bb_listed[dut];

    // The list is ascending: its RBA blocks are at its end.
    char text[kLineMax];
    for (u32 i = listed; i-- > 0 && list[i].bad_blk >= rbaStart;) {
        const u32 b = list[i].bad_blk;
        if (b > top)
            continue;
        map[top - b] = Bmp::MAP_BAD;
        std::snprintf(text, sizeof text, "RBA area bad blocks - Skt:%X Index:%X", static_cast<unsigned>(dut),
                      static_cast<unsigned>(top - b));
        m_api_p->EvtLogPost(text);
    }

    u32 upper = top;
    for (u32 k = 0; k + 2 < m_blk_bad_max; k++) {
        if (map[k] == Bmp::MAP_FREE && map[k + 1] == Bmp::MAP_FREE) {
            map[k] = map[k + 1] = Bmp::MAP_BMP;
            upper = top - k;
            break;
        }
    }

    u32 c = from_top ? top : upper - 2;
    for (u32 i = 0; i < listed; i++) {
        const u32 b = list[i].bad_blk;
        if (b >= rbaStart)
            continue;
        while (c >= rbaStart && map[top - c] != Bmp::MAP_FREE)
            c--;
        if (c < rbaStart)
            m_api_p->ExceptionRaise(ERR_SETTING, LINE_NO_RBA_BLOCK, kSrcFile, "BlockMapGenerate found too many blocks!\n");
        list[i].repl_blk = c;
        map[top - c] = Bmp::MAP_REPLACES | b;
        c--;
    }
    return upper;
}

void BBMgrDatalight_v3::BlockNumTranslate(u32 logical, u32* phys)
{
    const u32 users = UserBlocksGet();
    if (logical - users < Bmp::COPIES) {
        for (int d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = m_bmp_block[d] == kNoBlock ? kNoBlock : m_bmp_block[d] + (logical - users);
        return;
    }
    // Past the block-map blocks the layout places nothing.
    const u32 b = logical + m_uba_start;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        phys[d] = logical < users ? b : kNoBlock;
        if (logical >= users)
            continue;
        for (u32 i = 0; i < m_bb_listed[d]; i++) {
            if (m_bb_table_p[d][i].bad_blk == b) {
                phys[d] = m_bb_table_p[d][i].repl_blk;
                break;
            }
        }
    }
}

void BBMgrDatalight_v3::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (block < m_uba_blocks) {
        BadBlockMgr::PageDataGet(block, page, mode, data, info);
        return;
    }
    const u32 copy = block - m_uba_blocks;
    if (copy >= Bmp::COPIES) {
        ExcErrorMsg(ERR_ASSERT, LINE_BMP_COPY, kSrcFile, "assert failed: bmp_copy<2 && bmp_copy>=0");
        return; // only without a host to tell
    }
    ReplacedImageCheck(block, page);
    if (page != 0) {
        mode = DATA_MODE_GANG;
        for (int d = 0; d < BB_MAX_DUTS; d++)
            data[d] = m_ff_page_p;
        return;
    }
    mode = DATA_MODE_PER_SOCKET;
    for (int d = 0; d < BB_MAX_DUTS; d++)
        data[d] = m_bmp_buf_p[d][copy];
}

void BBMgrDatalight_v3::ReplacedImageCheck(u32 block, u32 page)
{
    // Only a pass that takes the image's pages can drop them; blank checks and reads ask too.
    if (!ImageContent::ImagePassRunning(m_api_p))
        return;
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, kSrcFile);
    const u32 copy = block - m_uba_blocks;
    char text[kLineMax];
    if (image.PagesHoldData(block, page, 1)) {
        std::snprintf(text, sizeof text, "Image holds data where block map copy %u goes, page %u",
                      static_cast<unsigned>(copy), static_cast<unsigned>(page));
        m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, __LINE__, kSrcFile, text);
    }
    if (!image.InImage(block) || (m_replaced_logged & (1u << copy)))
        return;
    m_replaced_logged = static_cast<u8>(m_replaced_logged | (1u << copy));
    std::snprintf(text, sizeof text, "Erased image block left out: block map copy %u goes there",
                  static_cast<unsigned>(copy));
    m_api_p->EvtLogPost(text);
}

BB_SCHEME_REGISTER(76, "Datalight FlashFX Pro 3.0", BBMgr_Datalight_v3, BBMgrDatalight_v3);
