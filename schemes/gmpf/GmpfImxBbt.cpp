// The i.MX Hamming table layouts: the table page, the search and the debug-level rules.
#include "gmpf/GmpfImxBbt.h"

#include "LM_Phapi.h"
#include "gmpf/ImxHammingEcc.h"
#include "support/SchemeSupport.h"

#include <cstdio>

namespace {

// Builds i.MX table pages, hands out the table blocks to be programmed ahead of the image, and
// searches candidate blocks for tables already on the device. ImxTableFinish and the search share
// the placement fixed in the constructor, so a page is looked for with the layout it was written
// in. The debug level is shared state too: it governs the listings and also what happens to a
// table block that is marked bad.
const int SELECTION_ERASE = 0;
const int SELECTION_PROGRAM = 1;

const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_ENTRIES, MpfFrameMgr::MARK_ENTRIES, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

} // namespace

GmpfImxBbtMgr::GmpfImxBbtMgr(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant)
    : MpfFrameMgr(BB_SCHEME_CTOR_ARGS, variant, kMarks, FRAME_TABLES)
{
    m_DebugLevel = 0;
    // The offsets all follow from this quarter: an m_page_size of 2048 gives 512, so the signature
    // starts at byte 512 and the version stands at 516.
    m_t = m_page_size / 4;
    m_placement = BBT_PLACEMENT{0, 0, m_t, m_t + 4, 1};
}

void GmpfImxBbtMgr::DebugReread()
{
    m_api_p->SFValueGet("Debug Messages in Eventlog", &m_DebugLevel);
}

const BBT_PLACEMENT& GmpfImxBbtMgr::TablePlacement()
{
    return m_placement;
}

void GmpfImxBbtMgr::ImxTableFitCheck()
{
    // One table byte holds four blocks, so an m_t of 512 allows 2048 blocks and needs 523 page
    // bytes for the last code to fit. The 512-byte minimum is there because make_ecc_512byte reads
    // that many bytes from the page start.
    if (static_cast<u64>(m_dev_blocks) > 4 * static_cast<u64>(m_t) || m_t + CODE_3_AT + IMX_ECC_3_BYTES > m_page_sz_bytes ||
        m_page_sz_bytes < 512) {
        char text[MSG_BUF_BYTES];
        std::snprintf(text, sizeof text, "The BB table page holds at most %u blocks in pages of 512 bytes or more",
                      static_cast<unsigned>(4 * m_t));
        m_api_p->ExceptionRaise(ERR_SETTING, m_variant_p->lines.missingStart, m_variant_p->file, text);
    }
}

void GmpfImxBbtMgr::ImxTableFinish(u32 d, u8* page, BbtSignaturePage::COPY_E copy)
{
    BbtSignaturePage::SignatureWrite(m_placement, page, m_page_sz_bytes, copy);
    page[m_t + 5] = 0xFF;
    const BB_TABLE_ENTRY* list = m_bb_table_p[d];
    for (u32 k = 0; list && k < m_bb_listed[d]; k++)
        BbtSignaturePage::BadBlockMark(m_placement, page, m_page_sz_bytes, list[k].bad_blk);
    // The page reaches a 16-bit device in the device's byte order.
    if (m_dev_word_size == 2)
        SwapEndianBuff(page, m_page_sz_bytes);
    // Both codes come after the marks and the byte swap, since they must cover the bytes as they
    // finally stand; the codes themselves are therefore stored unswapped. A later change to the
    // covered bytes would make them stale.
    ImxEccStore(make_ecc_512byte(page), page + m_t + CODE_512_AT, IMX_ECC_512_BYTES);
    ImxEccStore(make_ecc_3byte(page + m_t), page + m_t + CODE_3_AT, IMX_ECC_3_BYTES);
}

void GmpfImxBbtMgr::MapBlocks()
{
    DebugReread();
    MpfFrameMgr::MapBlocks();
}

void GmpfImxBbtMgr::MapsList()
{
    DebugReread();
    if (m_DebugLevel == 0)
        return;
    const u16 active = ActiveDUTMaskGet();
    // Testing before the decrement lets the unsigned counter run from the highest DUT down to 0
    // and stop there.
    for (u32 d = BB_MAX_DUTS; d-- > 0;)
        if (active & (1u << d))
            for (u32 j = 0; j < m_dwUsedPartitions; j++)
                PrintPartitionTable(d, j);
    if (MappedBlocksListed())
        for (u32 d = BB_MAX_DUTS; d-- > 0;)
            PrintMappedBlocks(d);
}

u32 GmpfImxBbtMgr::GetPreProgBlock(u32 index, u32* phys)
{
    if (index >= GetNumBlocksPreProg())
        return BadBlockMgr::GetPreProgBlock(index, phys);
    // Index 0 is the last block: with 1024 blocks, indexes 0 and 1 give 1023 and 1022. The caller
    // gets this logical number back, while the translated one goes out through phys.
    const u32 block = m_dev_blocks - 1 - index;
    BlockNumTranslate(block, phys);
    Post(0, "GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # %d ", static_cast<int>(block));
    return block;
}

bool GmpfImxBbtMgr::BB_TableAnalyzeResult(int index, u16** pages)
{
    if (index == 0)
        Post(0, "GMPF_NFC_IMX_ECC- Searching BBTABLE pageindex:#%d %x", index, static_cast<unsigned>(m_page_size));
    DebugReread();
    if (index < 0 || index >= static_cast<int>(TABLE_CANDIDATES) || !pages || !m_BBInfo_p)
        return false;
    // Candidates run upwards to the device's end: with four of them on 1024 blocks, index 0 is
    // block 1020 and index 3 is block 1023.
    const u32 block = m_dev_blocks - TABLE_CANDIDATES + static_cast<u32>(index);
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!(active & (1u << d)) || !pages[d])
            continue;
        const u8* buf = CandidateRead(d, pages[d]);
        // The main signature is tried first. The same buffer is tried as a mirror only if that
        // fails, the layout accepts mirrors and the DUT's table block is still 0, which stands for
        // no table yet.
        if (buf && !CandidateTake(d, buf, block, index, BbtSignaturePage::COPY_MAIN, 2) && MirrorTaken() &&
            m_TableBlock[d] == 0)
            CandidateTake(d, buf, block, index, BbtSignaturePage::COPY_MIRROR, 2);
    }
    return CandidatesGoOn();
}

void GmpfImxBbtMgr::OwnTableBlockMarked(u32 d, u32 block, int index, u32 /*offset*/)
{
    if (m_DebugLevel == 0)
        return;
    const bool enable = m_DebugLevel >= 2;
    if (enable)
        Post(0, "BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for BBTABLE block.",
             static_cast<int>(SocketLabel(d)), static_cast<int>(block), index);
    else
        Post(0, "BBmark found: s:%d b:%d i:%d, Disabling Erase & Program for BBTABLE block.",
             static_cast<int>(SocketLabel(d)), static_cast<int>(block), index);
    // The selection changed is that of the last block, whichever candidate block is named in the
    // message, and both settings precede the one commit.
    m_api_p->SectorSelectSet(SELECTION_ERASE, m_dev_blocks - 1, enable);
    m_api_p->SectorSelectSet(SELECTION_PROGRAM, m_dev_blocks - 1, enable);
    m_api_p->SectorSelectCommit();
}
