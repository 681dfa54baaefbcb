// Scheme 305: skip with boot pages that name the table blocks, a bad-block table page in each
// table block, and the seven-byte BCH code over every area it rewrites.
#include "bbt/BBMgr_Skip_BBT_with_7ByteECC.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "bbt/SevenByteEcc.h"
#include "platform/ose.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_Skip_BBT_with_7ByteECC.cpp";
const char kMallocFailed[] = "Malloc is not successful.";
const char kMixedDevices[] = "Can not put new device and programmed device together!\n";
const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;
const u8 kBootSignature = 0xC9;
const u8 kTableSignature0 = 0xBB;
const u8 kTableSignature1 = 0xFF;
const u32 kBootBlock1Pages = 8; // the pages that carry the place of logical block 1
const u32 kDefaultTableBlock = 2;

u16 ActiveDuts() { return static_cast<u16>(ActiveDUTMaskGet() & 0xF); }

// Byte i of a page read back: one u16 per byte of an x8 bus.
inline u32 ReadByte(const u16* page, u32 i) { return page[i] & 0xFFu; }

} // namespace

BadBlockMgr* BBMgr_SkipWithBBT7ByteECC::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_SkipWithBBT7ByteECC(BB_SCHEME_ARGS(p), 0);
}

BBMgr_SkipWithBBT7ByteECC::BBMgr_SkipWithBBT7ByteECC(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS)
{
    ose::dbgprintf("BBMgr_SkipWithBBT7ByteECC: Ctor\n");
    // Pool memory is not cleared: everything tested later is set here.
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_out_page_p[d] = nullptr;
        m_read_page_p[d] = nullptr;
        m_table_blk[d] = kDefaultTableBlock;
    }
    m_bb_info_p = nullptr;
    m_table_dut_mask = 0;
}

BBMgr_SkipWithBBT7ByteECC::~BBMgr_SkipWithBBT7ByteECC()
{
    ose::dbgprintf("BBMgr_SkipWithBBT7ByteECC: dtor\n");
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_out_page_p[d])
            m_api_p->MemFree(m_out_page_p[d]);
        if (m_read_page_p[d])
            m_api_p->MemFree(m_read_page_p[d]);
        m_out_page_p[d] = nullptr;
        m_read_page_p[d] = nullptr;
    }
    if (m_bb_info_p)
        m_api_p->MemFree(m_bb_info_p);
    m_bb_info_p = nullptr;
}

void BBMgr_SkipWithBBT7ByteECC::Initialize()
{
    BadBlockMgr::Initialize();
    if (m_dev_word_size != 1)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Current only support 8 bit device.");
    if (m_page_size != 2048 || m_spare_sz != 64)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Current only support 2048+64 8bit.");
    // Logical blocks 0 to 3 are the boot and table blocks.
    if (m_dev_blocks < 4) {
        char text[80];
        std::snprintf(text, sizeof text, "The boot and table blocks need 4 blocks, the device has %d",
                      static_cast<int>(m_dev_blocks));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }
    if (!m_bb_info_p) {
        m_bb_info_p = static_cast<u8*>(m_api_p->MemAlloc(m_dev_blocks));
        if (!m_bb_info_p)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, kMallocFailed);
    }
    std::memset(m_bb_info_p, 0, m_dev_blocks);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_out_page_p[d])
            m_out_page_p[d] = static_cast<u8*>(m_api_p->MemAlloc(m_total_page_sz_bytes));
        if (!m_read_page_p[d])
            m_read_page_p[d] = static_cast<u16*>(m_api_p->MemAlloc(2 * m_total_page_sz_bytes));
        if (!m_out_page_p[d] || !m_read_page_p[d])
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Malloc is not successful.\n");
        std::memset(m_out_page_p[d], 0xFF, m_total_page_sz_bytes);
        std::memset(m_read_page_p[d], 0xFF, 2 * m_total_page_sz_bytes);
    }
}

void BBMgr_SkipWithBBT7ByteECC::BlockNumTranslate(u32 logical, u32* phys) { BlockNumTranslate_Skip(logical, phys, 0); }

u32 BBMgr_SkipWithBBT7ByteECC::NumBlocksProgGet() { return m_dev_blocks; }

bool BBMgr_SkipWithBBT7ByteECC::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    // The table page has room for 512 entries: a socket with more cannot list them all.
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const u32 entries = ListedBadBlocksCount(d, 1, m_dev_blocks - 1);
        if (entries > ENTRIES_MAX &&
            !SocketReject(d, REJECT_EACH, 0, "Skt%d: %d bad blocks, the bad block table holds %d",
                          static_cast<int>(SocketLabel(d)), static_cast<int>(entries), ENTRIES_MAX))
            return true;
    }
    return false;
}

void BBMgr_SkipWithBBT7ByteECC::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    bool perSocket = false;
    if (block == 0 || block == 1)
        perSocket = CreateBootPage(block, page, data);
    else if (block == 2 || block == 3)
        perSocket = CreateBBTablePage(block, page, data);
    if (perSocket)
        mode = DATA_MODE_PER_SOCKET;
}

bool BBMgr_SkipWithBBT7ByteECC::CreateBootPage(u32 /*block*/, u32 page, u8** data)
{
    u32 p1[BB_MAX_DUTS], p2[BB_MAX_DUTS], p3[BB_MAX_DUTS];
    BlockNumTranslate(1, p1);
    BlockNumTranslate(2, p2);
    BlockNumTranslate(3, p3);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        // A socket without a place for these blocks has failed: it keeps the image page.
        if (!data[d] || p1[d] == kNoBlock || p2[d] == kNoBlock || p3[d] == kNoBlock)
            continue;
        u8* out = m_out_page_p[d];
        std::memcpy(out, data[d], m_total_page_sz_bytes);
        if (page < kBootBlock1Pages) {
            const u32 row = p1[d] << 6;
            out[BOOT_BLOCK1_AT] = static_cast<u8>(row);
            out[BOOT_BLOCK1_AT + 1] = static_cast<u8>(row >> 8);
            out[BOOT_BLOCK1_AT + 2] = static_cast<u8>(row >> 16);
        }
        out[BOOT_TABLE_AT] = static_cast<u8>(p2[d]);
        out[BOOT_BLOCK3_AT] = static_cast<u8>(p3[d]);
        // A page that already says the same is the image's own.
        if (std::memcmp(out + BOOT_BLOCK1_AT, data[d] + BOOT_BLOCK1_AT, 5) == 0)
            continue;
        ecc_caculator(out, CODE_AT, out + CODE_AT);
        data[d] = out;
    }
    return true;
}

bool BBMgr_SkipWithBBT7ByteECC::CreateBBTablePage(u32 block, u32 page, u8** data)
{
    if (page != 0)
        return false;
    u32 other[BB_MAX_DUTS];
    BlockNumTranslate(block == 2 ? 3 : 2, other);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!data[d] || other[d] == kNoBlock)
            continue;
        u8* out = m_out_page_p[d];
        std::memcpy(out, data[d], m_total_page_sz_bytes);
        out[TABLE_OTHER_AT] = static_cast<u8>(other[d]);
        out[TABLE_OTHER_AT + 1] = static_cast<u8>(other[d] >> 8);
        // The socket's bad blocks from block 1 on, ascending; never more than the page holds
        // (a socket with more has been failed at power up).
        u32 pos = 0;
        u32 entries = 0;
        for (u32 j = 1; j < m_dev_blocks && entries < ENTRIES_MAX; j++) {
            if (ListedBadBlocksCount(d, j, j) == 0)
                continue;
            out[pos] = static_cast<u8>(j);
            out[pos + 1] = static_cast<u8>(j >> 8);
            pos += 2;
            entries++;
            if (pos == 2 * ENTRIES_FIRST_HALF)
                pos = SECOND_HALF_AT;
        }
        if (std::memcmp(out + TABLE_OTHER_AT, data[d] + TABLE_OTHER_AT, 2) != 0 || pos > 0) {
            ecc_caculator(out, CODE_AT, out + CODE_AT);
            data[d] = out;
        }
        if (pos > 2 * ENTRIES_FIRST_HALF)
            ecc_caculator(out + SECOND_HALF_AT, 2 * ENTRIES_FIRST_HALF, out + SECOND_CODE_AT);
    }
    return true;
}

int BBMgr_SkipWithBBT7ByteECC::ecc_caculator(const u8* data, int len, u8* code)
{
    return SevenByteEcc(data, len, code);
}

// --- The table read back ------------------------------------------------------------------

int BBMgr_SkipWithBBT7ByteECC::BB_QueryStyle() { return BBMARK_TABLE; }

int BBMgr_SkipWithBBT7ByteECC::BB_TableGetNumPages() { return TABLE_PAGES; }

// Every detection starts from nothing: what an earlier set of chips listed is not this one's.
int BBMgr_SkipWithBBT7ByteECC::BB_InitialHandleBBMark()
{
    if (m_bb_info_p)
        std::memset(m_bb_info_p, 0, m_dev_blocks);
    m_table_dut_mask = 0;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_table_blk[d] = kDefaultTableBlock;
    return 1;
}

bool BBMgr_SkipWithBBT7ByteECC::BB_TableQueryPage(int index, int& block, int& page)
{
    if (index < 0 || index >= TABLE_PAGES)
        return false;
    block = index == 0 ? 0 : m_table_blk[index - 1];
    page = 0;
    return true;
}

bool BBMgr_SkipWithBBT7ByteECC::BB_TableAnalyzeResult(int index, u16** pages)
{
    if (index < 0 || index >= TABLE_PAGES)
        return false;
    if (index == 0) {
        // Each DUT's boot page names its table block.
        for (u32 d = 0; d < BB_MAX_DUTS; d++) {
            m_table_blk[d] = kDefaultTableBlock;
            if (pages[d] && ReadByte(pages[d], BOOT_SIGNATURE_AT) == kBootSignature)
                m_table_blk[d] = static_cast<u16>(ReadByte(pages[d], BOOT_TABLE_AT));
        }
        return true;
    }
    // Step i read DUT i - 1's table block on every DUT: only that DUT's page counts.
    const u32 d = static_cast<u32>(index - 1);
    if (pages[d] && m_read_page_p[d])
        std::memcpy(m_read_page_p[d], pages[d], 2 * m_total_page_sz_bytes);
    if (index < TABLE_PAGES - 1)
        return true;
    return BBT_PageAnalyzeResult(m_read_page_p);
}

bool BBMgr_SkipWithBBT7ByteECC::BBT_PageAnalyzeResult(u16** pages)
{
    m_table_dut_mask = 0;
    const u16 active = ActiveDuts();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const u16* p = pages[d];
        if (!(active & (1u << d)) || !p || !m_bb_info_p)
            continue;
        if (ReadByte(p, TABLE_SIGNATURE_AT) != kTableSignature0 ||
            ReadByte(p, TABLE_SIGNATURE_AT + 1) != kTableSignature1)
            continue;
        m_table_dut_mask = static_cast<u8>(m_table_dut_mask | (1u << d));
        // Every entry the writer can write: 256 from byte 0, 256 from byte 528.
        for (u32 k = 0; k < ENTRIES_MAX; k++) {
            const u32 at = k < ENTRIES_FIRST_HALF ? 2 * k : SECOND_HALF_AT + 2 * (k - ENTRIES_FIRST_HALF);
            const u32 v = ReadByte(p, at) | (ReadByte(p, at + 1) << 8);
            if (v == 0xFFFF || v >= m_dev_blocks)
                break;
            m_bb_info_p[v] = static_cast<u8>(m_bb_info_p[v] | (1u << d));
        }
    }
    return true;
}

bool BBMgr_SkipWithBBT7ByteECC::BB_GetBadBlockInfo(u8* info)
{
    if (!info || !m_bb_info_p || m_table_dut_mask == 0)
        return false;
    if (m_table_dut_mask == ActiveDuts()) {
        std::memcpy(info, m_bb_info_p, m_dev_blocks);
        return true;
    }
    m_api_p->EvtLogPost(kMixedDevices);
    m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, kMixedDevices);
    return false;
}

BB_SCHEME_REGISTER(305, "Skip BBT With 7ByteECC", BBMgr_Skip_BBT_with_7ByteECC, BBMgr_SkipWithBBT7ByteECC);
