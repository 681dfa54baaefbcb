// Scheme 220: the relocating partition frame with Reed-Solomon table pages in the controller's
// interleaved chunks.
#include "gmpf/BBMgr_GMPF_NFC_IMX35_BBT.h"

#include "mpf/NfcRsEcc.h"
#include "support/SchemeSupport.h"

#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_GMPF_NFC_IMX35_BBT.cpp";

const PARTITION_VARIANT kVariant = MpfFrameVariant("BBMgr_GMPF_NFC_IMX35_BBT", kSrcFile, __LINE__);
const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_ENTRIES, MpfFrameMgr::MARK_ENTRIES, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

const int SELECTION_ERASE = 0;
const int SELECTION_PROGRAM = 1;
// The host's parameter that says the image's 16-bit words come odd byte first.
const int PARAM_ODD_BYTE_FIRST = 8;

} // namespace

const u8 BBMgr_GMPF_NFC_IMX35_BBT::HEAD_MAIN[16] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xC8,
                                                    0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
const u8 BBMgr_GMPF_NFC_IMX35_BBT::HEAD_MIRROR[16] = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xC8,
                                                      0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35};

BadBlockMgr* BBMgr_GMPF_NFC_IMX35_BBT::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_GMPF_NFC_IMX35_BBT(BB_SCHEME_ARGS(p), 0);
}

BBMgr_GMPF_NFC_IMX35_BBT::BBMgr_GMPF_NFC_IMX35_BBT(BB_SCHEME_CTOR_PARAMS)
    : MpfFrameMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks, FRAME_TABLES)
{
    m_BBTEnabled = 0;
}

void BBMgr_GMPF_NFC_IMX35_BBT::ComputeNFC_ECC_IMX35(const u8* data, u8* out, u32 offset)
{
    NfcRsParity(data, out, offset);
}

u32 BBMgr_GMPF_NFC_IMX35_BBT::TableCodeCheck(bool main, u8* computed)
{
    const u8* head = main ? HEAD_MAIN : HEAD_MIRROR;
    u8 chunk[NFC_RS_CHUNK_BYTES];
    std::memset(chunk, 0xFF, sizeof chunk);
    std::memcpy(chunk + 512, head, NFC_RS_DATA_BYTES - 512);
    NfcRsParity(chunk, computed, 0);
    for (u32 j = 0; j < NFC_RS_PARITY_BYTES; j++)
        if (computed[j] != head[NFC_RS_PARITY_AT - 512 + j])
            return j;
    return NFC_RS_PARITY_BYTES;
}

void BBMgr_GMPF_NFC_IMX35_BBT::FrameSettingsRead()
{
    // Without the setting the scheme keeps its table partition; any other value than 0 keeps
    // none.
    u32 value = 0;
    m_BBTEnabled = m_api_p->SFValueGet("BBT Enabled", &value) && value != 0 ? 1 : 0;
    DebugLevelRead();
    // The level-1 lines are always wanted.
    if (m_DebugLevel == 0)
        m_DebugLevel = 1;
    Post(0, "BBMgr_GMPF_NFC_BBT_ECC was built on %s %s    Bbt-P?:%d dbg:%d", __DATE__, __TIME__,
         static_cast<int>(m_BBTEnabled), static_cast<int>(m_DebugLevel));
}

bool BBMgr_GMPF_NFC_IMX35_BBT::TableKept()
{
    return m_BBTEnabled == 0;
}

void BBMgr_GMPF_NFC_IMX35_BBT::TablePageFitCheck()
{
    if (m_page_sz_bytes != PAGE_BYTES)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                "The BB table page needs pages of 2048 + 64 bytes (four 528-byte chunks)");
    if (m_dev_blocks > TABLE_BLOCKS_MAX)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "The BB table page holds at most 8192 blocks");
}

void BBMgr_GMPF_NFC_IMX35_BBT::TableCodeStore(u32 /*dut*/, u8* page)
{
    // The frame hands the page in the device's byte order; the controller's code is over the
    // table's own bytes, and the page goes out exchanged only after it.
    const bool wide = m_dev_word_size == 2;
    if (wide)
        SwapEndianBuff(page, m_page_sz_bytes);
    const bool main = std::memcmp(page + 512, BbtSignaturePage::SIGNATURE_MAIN, BbtSignaturePage::SIGNATURE_BYTES) == 0;
    const int block = static_cast<int>(main ? m_dev_blocks - 1 : m_dev_blocks - 2);
    u8 c[NFC_RS_PARITY_BYTES];
    const u32 wrong = TableCodeCheck(main, c);
    Post(1, "ecc-SanityChk blk:%d  %X %X %X %X %X %X %X %X %X", block, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
         c[8]);
    if (wrong < NFC_RS_PARITY_BYTES) {
        const u8* head = main ? HEAD_MAIN : HEAD_MIRROR;
        Post(0, "BB-TABLE ECC Calculation Error! %X %X %X ", static_cast<unsigned>(wrong),
             static_cast<unsigned>(head[NFC_RS_PARITY_AT - 512 + wrong]), static_cast<unsigned>(c[wrong]));
        m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "Bbt0 Signature has wrong ECC value.");
    }
    static const char* const kLines[CHUNKS] = {"ecc-tbl0Check blk:%d  %X %X %X %X %X %X %X %X %X",
                                               "ecc-tbl1Check blk:%d  %X %X %X %X %X %X %X %X %X",
                                               "ecc-tbl2Check blk:%d  %X %X %X %X %X %X %X %X %X",
                                               "ecc-tbl3Check blk:%d  %X %X %X %X %X %X %X %X %X"};
    static const u32 kLevels[CHUNKS] = {1, 2, 3, 3};
    for (u32 k = 0; k < CHUNKS; k++) {
        u8* p = page + CHUNK_BYTES * k + NFC_RS_PARITY_AT;
        ComputeNFC_ECC_IMX35(page, p, CHUNK_BYTES * k);
        Post(kLevels[k], kLines[k], block, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    }
    if (wide && m_api_p->ParamValueGet(PARAM_ODD_BYTE_FIRST) == 0)
        SwapEndianBuff(page, m_page_sz_bytes);
}

void BBMgr_GMPF_NFC_IMX35_BBT::MappedBlockPrint(u32 d, u32 block, u32 place)
{
    if (place == block || place == BB_NO_BLOCK)
        Post(0, "SKT:%d, Blocks mapped %d --> Not used", static_cast<int>(SocketLabel(d)), static_cast<int>(block));
    else
        Post(0, "SKT:%d, Blocks mapped %d --> %d", static_cast<int>(SocketLabel(d)), static_cast<int>(block),
             static_cast<int>(place));
}

const char* BBMgr_GMPF_NFC_IMX35_BBT::SearchName()
{
    return "GMPF_NFC_BBT_ECC";
}

void BBMgr_GMPF_NFC_IMX35_BBT::OwnTableBlockMarked(u32 d, u32 block, int index, u32 offset)
{
    const bool enable = m_DebugLevel >= 2;
    Post(0, enable ? "BBmark found: s:%d b:%d i:%d ofst:%x, Enabling Erase & Program for BBTABLE block."
                   : "BBmark found: s:%d b:%d i:%d ofst:%x, Disabling Erase & Program for BBTABLE block.",
         static_cast<int>(SocketLabel(d)), static_cast<int>(block), index, static_cast<unsigned>(offset));
    m_api_p->SectorSelectSet(SELECTION_ERASE, m_dev_blocks - 1, enable);
    m_api_p->SectorSelectSet(SELECTION_PROGRAM, m_dev_blocks - 1, enable);
    m_api_p->SectorSelectCommit();
}

BB_SCHEME_REGISTER(220, "Generic MPF NFC BBT ECC", BBMgr_GMPF_NFC_IMX35_BBT, BBMgr_GMPF_NFC_IMX35_BBT);
