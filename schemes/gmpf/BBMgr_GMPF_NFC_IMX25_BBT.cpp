// Scheme 252: the relocating partition frame with a four-block table partition and
// Reed-Solomon table pages in the controller's interleaved chunks.
#include "gmpf/BBMgr_GMPF_NFC_IMX25_BBT.h"

#include "gmpf/BBMgr_GMPF_NFC_IMX35_BBT.h"
#include "mpf/NfcRsEcc.h"
#include "LM_Phapi.h"
#include "support/SchemeSupport.h"

#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_GMPF_NFC_IMX25_BBT.cpp";

const PARTITION_VARIANT kVariant =
    MpfFrameVariant("BBMgr_GMPF_NFC_IMX25_BBT", kSrcFile, __LINE__, "Not enough blocks in part %d on DUT%d \n");
// The pattern is the scheme's own (FrameMarksBuild); the record only says it is offered.
const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_ENTRIES, MpfFrameMgr::MARK_ENTRIES, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

const BBT_PLACEMENT kPlacement = {512, 16, 512, 516, 1};

} // namespace

BadBlockMgr* BBMgr_GMPF_NFC_IMX25_BBT::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_GMPF_NFC_IMX25_BBT(BB_SCHEME_ARGS(p), 0);
}

BBMgr_GMPF_NFC_IMX25_BBT::BBMgr_GMPF_NFC_IMX25_BBT(BB_SCHEME_CTOR_PARAMS)
    : MpfFrameMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks, FRAME_TABLES)
{
    m_linesToDebug = true;
}

void BBMgr_GMPF_NFC_IMX25_BBT::FrameSettingsRead()
{
    // No debug level: every trace of the search goes to the debug print.
    m_DebugLevel = 2;
}

u32 BBMgr_GMPF_NFC_IMX25_BBT::TableSelectCount(u32 /*slot*/)
{
    return TABLE_BLOCKS;
}

const char* BBMgr_GMPF_NFC_IMX25_BBT::LengthExceedsText()
{
    return "Partition length exceeds part size.";
}

void BBMgr_GMPF_NFC_IMX25_BBT::TablePageFitCheck()
{
    if (m_page_sz_bytes != PAGE_BYTES)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                "The BB table page needs pages of 2048 + 64 bytes (four 528-byte chunks)");
    if (m_dev_blocks > TABLE_BLOCKS_MAX)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "The BB table page holds at most 4096 blocks");
}

void BBMgr_GMPF_NFC_IMX25_BBT::FrameMarksBuild()
{
    if (m_SpecialBBmark_p)
        return;
    u16* pattern = FrameMarksGet();
    // Small pages carry the maker's mark in the sixth spare byte, large pages in the first;
    // the offset names a second unit.
    const u32 position = m_dev_word_size == 1 && m_page_size == 512 ? 5 : 0;
    u32 offset = position;
    m_api_p->SFValueGet("Bad Block Marker Offset", &offset);
    if (m_dev_word_size == 1) {
        if (offset >= MARK_ENTRIES - 1)
            SettingRefuse(m_api_p, "Bad Block Marker Offset", __LINE__, kSrcFile);
        pattern[position] = MARK_LOW_BYTE_AND;
        pattern[offset] = MARK_LOW_BYTE_AND;
    } else if (m_dev_word_size == 2) {
        if (offset / 2 >= MARK_ENTRIES - 1)
            SettingRefuse(m_api_p, "Bad Block Marker Offset", __LINE__, kSrcFile);
        pattern[position] = MARK_WORD_AND;
        pattern[offset / 2] = MARK_WORD_AND;
    } else {
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "device data width specified niether 16 nor 8!?");
    }
}

bool BBMgr_GMPF_NFC_IMX25_BBT::InPlaceCheck(u32 dut, u32 slot, u32 bad)
{
    return PartitionRules::ShortCheck(*this, *m_variant_p, Tables(), dut, slot, bad);
}

void BBMgr_GMPF_NFC_IMX25_BBT::ComputeNFC_ECC_IMX25(const u8* page, u8* out, u32 offset)
{
    NfcRsParity(page, out, offset);
    ose::dbgprintf("ECC : %2X %2X %2X %2X %2X %2X %2X %2X %2X \n", out[0], out[1], out[2], out[3], out[4], out[5], out[6],
                   out[7], out[8]);
}

// --- Maps -------------------------------------------------------------------------------------

void BBMgr_GMPF_NFC_IMX25_BBT::MapBlocks()
{
    m_bMapReportRefused = !PartitionRules::Map(*this, *m_variant_p, Tables(), 0, m_BlockMap_p, this);
    if (TableSlot() == NO_SLOT)
        return;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (!TableBlocksMap(d))
            m_bMapReportRefused = true;
}

bool BBMgr_GMPF_NFC_IMX25_BBT::TableRoomReject(u32 d, u32 slot)
{
    const u32 bad = m_dwPartitionBadBlocks[d][slot];
    return SocketReject(d, REJECT_TABLE_ROOM, bad, "Too many bad (%d) blocks in part %d on DUT%d", static_cast<int>(bad),
                        static_cast<int>(slot), static_cast<int>(SocketLabel(d)));
}

bool BBMgr_GMPF_NFC_IMX25_BBT::TableBlocksMap(u32 d)
{
    const u32 t = TableSlot();
    const u32 start = m_dwPartitionStart[t];
    u32* map = m_BlockMap_p[d];
    if (!map)
        return true;
    const u32 last = m_dev_blocks - 1;
    const BB_TABLE_ENTRY* list = m_bb_table_p[d];
    u32 k = list ? m_bb_listed[d] : 0;
    u32 tables[TABLE_BLOCKS];
    u32 mapped = 0;
    bool roomy = true;
    // Down from the device's last block, past the bad blocks at the end of the list (it is in
    // ascending order).
    for (u32 l = last, p = last; mapped < TABLE_BLOCKS && l >= start;) {
        while (k > 0 && list[k - 1].bad_blk >= p && p > 0) {
            if (list[k - 1].bad_blk == p)
                p--;
            k--;
        }
        if (k > 0 && list[k - 1].bad_blk == p) {
            roomy = false; // block 0 bad too: no block left below
            break;
        }
        map[l] = p;
        tables[mapped++] = p;
        if (l != p)
            Post(0, "Mapped socket: %d  BB/PP-table %d blocks to: %d \n", static_cast<int>(SocketLabel(d)),
                 static_cast<int>(l), static_cast<int>(p));
        if (l - p > TABLE_SHIFT_MAX)
            roomy = false;
        if (l == start || p == 0)
            break;
        l--;
        p--;
    }
    if (mapped < TABLE_BLOCKS)
        roomy = false;
    if (!(ActiveDUTMaskGet() & (1u << d)))
        return true;
    if (!roomy)
        return TableRoomReject(d, t);
    // A table block never takes the place of an image block.
    bool socketsLeft = true;
    for (u32 i = 0; i < mapped; i++)
        if (TableBlockShared(d, tables[i], last + 1 - TABLE_BLOCKS, socketsLeft))
            return socketsLeft;
    return true;
}

u32 BBMgr_GMPF_NFC_IMX25_BBT::GetNumBlocksPreProg()
{
    // The two blocks that hold the tables, main first, go ahead of the image: the host's range
    // reaches the device's end only with an image that long.
    return TABLE_PAGE_BLOCKS;
}

// --- Pages ------------------------------------------------------------------------------------

void BBMgr_GMPF_NFC_IMX25_BBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    UnplacedImageCheckOnce("bad blocks kept in place");
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_GANG;
    if (block + 2 < m_dev_blocks)
        return;
    if (page != 0) {
        // The table blocks' other pages are programmed erased.
        for (u32 d = 0; d < BB_MAX_DUTS; d++) {
            if (m_TablePage_p[d])
                std::memset(m_TablePage_p[d], 0xFF, m_page_sz_bytes);
            data[d] = m_TablePage_p[d];
        }
        return;
    }
    Post(0, "PageDataGet Blk:%d P:%d S:%d", static_cast<int>(block), static_cast<int>(page),
         static_cast<int>(m_page_sz_bytes));
    mode = DATA_MODE_PER_SOCKET;
    const bool main = block == m_dev_blocks - 1;
    const u8* head = main ? BBMgr_GMPF_NFC_IMX35_BBT::HEAD_MAIN : BBMgr_GMPF_NFC_IMX35_BBT::HEAD_MIRROR;
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* buf = m_TablePage_p[d];
        data[d] = buf;
        if (!buf)
            continue;
        std::memset(buf, 0xFF, m_page_sz_bytes);
        if (!(active & (1u << d)))
            continue;
        std::memcpy(buf + 512, head, 16);
        u8 c[NFC_RS_PARITY_BYTES];
        const u32 wrong = BBMgr_GMPF_NFC_IMX35_BBT::TableCodeCheck(main, c);
        if (wrong < NFC_RS_PARITY_BYTES) {
            Post(0, "BB-TABLE ECC Calculation Error! %X %X %X ", static_cast<unsigned>(wrong),
                 static_cast<unsigned>(head[NFC_RS_PARITY_AT - 512 + wrong]), static_cast<unsigned>(c[wrong]));
            m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "Bbt0 Signature has wrong ECC value.");
        }
        // The stored parity is computed again below; on a 16-bit device its first byte would
        // otherwise be exchanged into the protected byte 518.
        std::memset(buf + NFC_RS_PARITY_AT, 0xFF, NFC_RS_PARITY_BYTES);
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        for (u32 k = 0; list && k < m_bb_listed[d]; k++) {
            const u32 b = list[k].bad_blk;
            const u32 at = BbtSignaturePage::BadBlockMark(kPlacement, buf, m_page_sz_bytes, b);
            Post(0, "skt: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x", static_cast<unsigned>(SocketLabel(d)),
                 static_cast<unsigned>(m_dev_blocks - block), static_cast<int>(b), static_cast<unsigned>(at),
                 at == BbtSignaturePage::NO_BYTE ? 0xFFu : static_cast<unsigned>(buf[at]), static_cast<unsigned>(b % 4));
        }
        // The page reaches a 16-bit device in its byte order, the code over the bytes as stored.
        if (m_dev_word_size == 2)
            SwapEndianBuff(buf, m_page_sz_bytes);
        ComputeNFC_ECC_IMX25(buf, buf + NFC_RS_PARITY_AT, 0);
        if (m_dev_blocks / 4 > 512)
            ComputeNFC_ECC_IMX25(buf, buf + CHUNK_BYTES + NFC_RS_PARITY_AT, CHUNK_BYTES);
    }
    const u8* first = data[0];
    if (first)
        Post(0, "Added BB-TABLE in image.bin %d %d %x %x", static_cast<int>(block), static_cast<int>(page),
             static_cast<unsigned>(first[512]), static_cast<unsigned>(first[513]));
}

BB_SCHEME_REGISTER(252, "Generic MPF NFC IMX25 BBT", BBMgr_GMPF_NFC_IMX25_BBT, BBMgr_GMPF_NFC_IMX25_BBT);
