// Scheme 160: settings-defined partitions with a bad-block table page in the last used one.
#include "gmpf/BBMgr_NFC_GMPF_LinBBT.h"

#include "mpf/BbtSignaturePage.h"
#include "mpf/NfcRsEcc.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_NFC_GMPF_LinBBT.cpp";

const PARTITION_VARIANT kVariant = {
    "BBMgr_NFC_GMPF_LinBBT",
    "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 1,
    nullptr, false,                 // all sixteen partitions
    nullptr,                        // no data offset
    PARTITION_VARIANT::END_NOT_PAST_DEVICE,
    false,                          // Start and Length are checked when the blocks are selected
    false,                          // the partitions come in any order
    PARTITION_VARIANT::SELECT_EXACT,
    PARTITION_SHORT_DUT,
    kSrcFile, kSrcFile,
    {0, 0, 0, 0, __LINE__, __LINE__, __LINE__, __LINE__, __LINE__, __LINE__, __LINE__, __LINE__},
};

// Marks in the first spare unit and in the 54th (x8) or the sixth (x16).
const PARTITION_MARKS kMarks = {
    PARTITION_MARKS::MARKS_FIXED, 64, false, false, {{0, 53}, 2, 54}, {{0, 5}, 2, 6},
    PARTITION_MARKS::OFFER_ALWAYS, 0, __LINE__,
};

// The tag and version as an 8-bit and as a 16-bit device stores them.
const u8 kTag8[7] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF};
const u8 kTag16[7] = {0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xFF};
const BBT_PLACEMENT kPlacement = {0, 0, 512, 516, 2};

} // namespace

BadBlockMgr* BBMgr_NFC_GMPF_LinBBT::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_NFC_GMPF_LinBBT(BB_SCHEME_ARGS(p), 0);
}

BBMgr_NFC_GMPF_LinBBT::BBMgr_NFC_GMPF_LinBBT(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks)
{
    m_bbt_first_blk = 0;
    m_bbt_last_slot = 0;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_bbt_page_p[d] = nullptr;
}

BBMgr_NFC_GMPF_LinBBT::~BBMgr_NFC_GMPF_LinBBT()
{
    ose::dbgprintf("BBMgr_NFC_GMPF_LinBBT: dtor\n");
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_bbt_page_p[d])
            m_api_p->MemFree(m_bbt_page_p[d]);
        m_bbt_page_p[d] = nullptr;
    }
}

void BBMgr_NFC_GMPF_LinBBT::Initialize()
{
    BadBlockMgr::Initialize();
    PartitionsInitialize();
    // The table goes to the last used partition in slot order; with only the first used, to
    // none.
    m_bbt_first_blk = m_dev_blocks;
    u32 first = BB_NO_BLOCK;
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++) {
        if (!IsPartitionUsed(i))
            continue;
        if (first == BB_NO_BLOCK)
            first = i;
        m_bbt_first_blk = m_dwPartitionStart[i];
        m_bbt_last_slot = i;
    }
    if (first == BB_NO_BLOCK || m_bbt_last_slot == first || m_bbt_first_blk == m_dwPartitionStart[first])
        m_bbt_first_blk = m_dev_blocks;
    if (m_bbt_first_blk < m_dev_blocks) {
        // Two bits per block in 512 bytes: a larger device's fields would run into the tag and
        // the parity.
        if (m_dev_blocks > TABLE_BLOCKS_MAX)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "The BB table page holds at most 2048 blocks");
        if (m_page_sz_bytes < TABLE_PAGE_BYTES_MIN)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "The BB table page needs pages of 528 bytes or more");
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_bbt_page_p[d])
            continue;
        m_bbt_page_p[d] = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
        if (!m_bbt_page_p[d])
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "No Enough memory allocated\n");
        std::memset(m_bbt_page_p[d], 0xFF, m_page_sz_bytes);
    }
}

bool BBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify()
{
    ose::dbgprintf("\nBBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify()\n");
    m_bUnplacedChecked = false;
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    ose::dbgprintf("\nBBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify(); Build BBT\n");
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_bb_listed[d] > m_blk_bad_max) {
            if (!SocketReject(d, REJECT_EACH, 0, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                              static_cast<int>(m_bb_listed[d]), static_cast<int>(SocketLabel(d)),
                              static_cast<int>(m_blk_bad_max)))
                return true;
            continue;
        }
        TablePageBuild(d);
    }
    ose::dbgprintf("\nCall:  BBMgr_NFC_GMPF_LinBBT::MapBlocks()\n");
    MapBlocks();
    return m_bMapReportRefused;
}

void BBMgr_NFC_GMPF_LinBBT::TablePageBuild(u32 d)
{
    u8* page = m_bbt_page_p[d];
    if (!page || m_page_sz_bytes < TABLE_PAGE_BYTES_MIN)
        return;
    std::memset(page, 0xFF, m_page_sz_bytes);
    if (m_dev_word_size == 1 || m_dev_word_size == 2)
        std::memcpy(page + 512, m_dev_word_size == 1 ? kTag8 : kTag16, sizeof kTag8);
    else
        ose::dbgprintf("Not Supportted !!! \n");
    const BB_TABLE_ENTRY* list = m_bb_table_p[d];
    for (u32 k = 0; list && k < m_bb_listed[d]; k++)
        if (list[k].bad_blk < TABLE_BLOCKS_MAX)
            BbtSignaturePage::BadBlockMark(kPlacement, page, m_page_sz_bytes, list[k].bad_blk);
    u8* parity = page + NFC_RS_PARITY_AT;
    NfcRsParity(page, parity, 0);
    char line[80];
    int n = std::snprintf(line, sizeof line, "\n ECC for Socket# %d: ", static_cast<int>(SocketLabel(d)));
    for (u32 j = 0; j < NFC_RS_PARITY_BYTES && n > 0 && static_cast<size_t>(n) < sizeof line; j++)
        n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02X ", parity[j]);
    ose::dbgprintf("%s\n", line);
}

void BBMgr_NFC_GMPF_LinBBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (block >= NumBlocksProgGet() || page >= m_pages_per_blk)
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile, nullptr);
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    // Only the last used partition's own image blocks carry the table: a partition of a lower
    // slot placed above it keeps its image.
    if (page != 0 || block < m_bbt_first_blk || block - m_bbt_first_blk >= m_dwPartitionLength[m_bbt_last_slot])
        return;
    ose::dbgprintf("\n Location of BBT is Block# %d; page %d\n", static_cast<int>(block), static_cast<int>(page));
    mode = DATA_MODE_PER_SOCKET;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        data[d] = m_bbt_page_p[d];
}

void BBMgr_NFC_GMPF_LinBBT::PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGetRead(block, page, data, info);
}

BB_SCHEME_REGISTER(160, "Multi-Partition w NFC an BBT", BBMgr_NFC_GMPF_LinBBT, BBMgr_NFC_GMPF_LinBBT);
