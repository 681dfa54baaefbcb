// Scheme 313: partitions with end-aligned placement and a pre-programmed table.
#include "bbt/BBMgr_NewSTO.h"

#include "LM_Phapi.h"
#include "bbt/ECC_Schneider_3BYTE.h"
#include "mpf/BbtSignaturePage.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_NewSTO.cpp";
const char kNoMemory[] = "No Enough memory allocated\n";

const PARTITION_VARIANT kVariant =
    PartitionSkipVariant("BBMgr_NewSTO", "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                         PARTITION_SHORT_SKT, kSrcFile, __LINE__);

// One code per spare byte, for main areas of 512 to 8192 bytes, filled by the mark settings;
// never offered to the algorithm.
const PARTITION_MARKS kMarks = {PARTITION_MARKS::MARKS_PER_SPARE_BYTE, 0, true, true, {}, {},
                                PARTITION_MARKS::OFFER_NEVER, __LINE__, __LINE__};

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;
const int SELECTION_PROGRAM = 1;
const u8 kBadPair = 0x2; // a bad block's two bits: the lower one cleared

const u32 kFreshAddress = 0x4242;

} // namespace

// A device without a table among devices with one.
const BadBlockMgr::SOCKET_REJECT BBMgr_NewSTO::REJECT_FRESH = {AlgorithmTypes::DEV_OP_READ, 1, false};

BadBlockMgr* BBMgr_NewSTO::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_NewSTO(BB_SCHEME_ARGS(p), 0);
}

BBMgr_NewSTO::BBMgr_NewSTO(BB_SCHEME_CTOR_PARAMS) : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks)
{
    m_dwVersionNumber = 1;
    m_BbtFound = false;
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++)
        m_dwPartitionAttribute[i] = NO_ATTRIBUTE;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_BbtPage_p[d] = nullptr;
        m_BbtReadPage_p[d] = nullptr;
    }
    m_BadBlockInfo_p = nullptr;
    m_TableDuts = 0;
    m_TableIndexLast = -1;
}

BBMgr_NewSTO::~BBMgr_NewSTO()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_BbtPage_p[d])
            m_api_p->MemFree(m_BbtPage_p[d]);
        if (m_BbtReadPage_p[d])
            m_api_p->MemFree(m_BbtReadPage_p[d]);
        m_BbtPage_p[d] = nullptr;
        m_BbtReadPage_p[d] = nullptr;
    }
    if (m_BadBlockInfo_p)
        m_api_p->MemFree(m_BadBlockInfo_p);
    m_BadBlockInfo_p = nullptr;
}

// --- Initialize ------------------------------------------------------------------------------

void BBMgr_NewSTO::Initialize()
{
    BadBlockMgr::Initialize();
    GeometryCheck();
    PartitionSettingsRead();
    SFValueGetPrivate("Version Number", &m_dwVersionNumber, __LINE__, kSrcFile);
    TableBlocksMappedCheck();
    Deselect();
    if (!m_BadBlockInfo_p)
        m_BadBlockInfo_p = static_cast<u8*>(m_api_p->MemAlloc(m_dev_blocks));
    if (!m_BadBlockInfo_p)
        ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, "assert failed: m_BadBlockInfo_p");
    std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_BlockMap_p[d])
            m_BlockMap_p[d] = static_cast<u32*>(m_api_p->MemAlloc(m_dev_blocks * sizeof(u32)));
        if (!m_BbtPage_p[d])
            m_BbtPage_p[d] = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
        if (!m_BbtReadPage_p[d])
            m_BbtReadPage_p[d] = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
        if (!m_BlockMap_p[d] || !m_BbtPage_p[d] || !m_BbtReadPage_p[d])
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, kNoMemory);
        BlockMapClear(m_BlockMap_p[d]);
        std::memset(m_BbtPage_p[d], 0xFF, m_page_sz_bytes);
    }
    SpecialBBmarkBuild();
}

void BBMgr_NewSTO::WidthRefuse(u16 line)
{
    ose::dbgprintf("16 bit width is not supported in BBMgr_NewSTO at this version!!!");
    m_api_p->ExceptionRaise(ERR_SETTING, line, kSrcFile, "16 bit width is not supported!");
}

void BBMgr_NewSTO::GeometryCheck()
{
    // The table page is built byte for byte for an x8 bus: a 16-bit device is refused before
    // anything is laid out.
    if (m_dev_word_size != 1)
        WidthRefuse(__LINE__);
    const u32 mainBytes = m_page_size * m_dev_word_size;
    if (mainBytes != 512 && mainBytes != 2048 && mainBytes != 4096 && mainBytes != 8192)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Page Size is not supported");
    // Four blocks to a main-area byte; the last sector's code and the signature and version in
    // the spare area.
    const u32 sectors = mainBytes / ECC_SCHNEIDER_SECTOR_BYTES;
    u32 spareNeeded = SECTOR_SPARE * (sectors - 1) + CODE_AT + ECC_SCHNEIDER_CODE_BYTES;
    if (spareNeeded < VERSION_AT + 1)
        spareNeeded = VERSION_AT + 1;
    if (m_dev_blocks > 4 * mainBytes || m_dev_blocks < 2 || m_spare_sz_bytes < spareNeeded)
        LayoutRefuse(__LINE__, kSrcFile,
                     "NewSTO MP With BBT needs 2 to %u blocks and %u spare bytes, not %u blocks and %u spare bytes",
                     static_cast<unsigned>(4 * mainBytes), static_cast<unsigned>(spareNeeded),
                     static_cast<unsigned>(m_dev_blocks), static_cast<unsigned>(m_spare_sz_bytes));
}

void BBMgr_NewSTO::PartitionSettingsRead()
{
    PartitionRules::SettingsRead(*this, *m_variant_p, Tables(), 0, this);
}

void BBMgr_NewSTO::PartitionSettingsRead(u32 partition, int number)
{
    char name[48];
    std::snprintf(name, sizeof name, "QMP Partition %d Attribute", number);
    SFValueGetPrivate(name, &m_dwPartitionAttribute[partition], __LINE__, kSrcFile);
}

bool BBMgr_NewSTO::PartitionCheck(u32 dut, u32 partition, u32 bad)
{
    return PartitionRules::ShortCheck(*this, *m_variant_p, Tables(), dut, partition, bad);
}

u32 BBMgr_NewSTO::DataStart(u32 slot) const
{
    return m_dwPartitionAttribute[slot] == NO_ATTRIBUTE ? m_dwPartitionStart[slot]
                                                        : m_dwPartitionEnd[slot] + 1 - m_dwPartitionLength[slot];
}

void BBMgr_NewSTO::TableBlocksMappedCheck()
{
    // The table blocks are placed by the maps, which cover each partition's blocks only: blocks
    // outside every partition would leave the tables unwritten.
    for (u32 t = m_dev_blocks - 2; t < m_dev_blocks; t++)
        if (!InUsedPartition(t))
            LayoutRefuse(__LINE__, kSrcFile, "The BB table blocks %u and %u lie outside every partition",
                         static_cast<unsigned>(m_dev_blocks - 2), static_cast<unsigned>(m_dev_blocks - 1));
}

void BBMgr_NewSTO::Deselect()
{
    // From the last slot down, the blocks between one partition's image data and the next's,
    // below the first and after the last, as the image data's ranges lie.
    for (u32 i = MPF_MAX_PARTITIONS; i-- > 0;) {
        u32 gap = 0;
        const bool below = i > 0 && IsPartitionUsed(i - 1);
        const u32 belowEnd = below ? DataStart(i - 1) + m_dwPartitionLength[i - 1] : 0;
        if (!IsPartitionUsed(i)) {
            if (below)
                gap = BlockRangeDeselect(belowEnd, m_dev_blocks, BLOCKS_DESCENDING);
        } else {
            const u32 s = DataStart(i);
            if (i == MPF_MAX_PARTITIONS - 1)
                BlockRangeDeselect(s + m_dwPartitionLength[i], m_dev_blocks, BLOCKS_DESCENDING);
            gap = BlockRangeDeselect(below ? belowEnd : 0, s, BLOCKS_DESCENDING);
        }
        m_dwPartitionGap[i] = gap;
        m_api_p->SectorSelectCommit();
    }
    // The table blocks stay selected: a deselected block that the image reaches is not
    // pre-programmed, and its table would not be written.
    m_api_p->SectorSelectSet(SELECTION_PROGRAM, m_dev_blocks - 2, true);
    m_api_p->SectorSelectSet(SELECTION_PROGRAM, m_dev_blocks - 1, true);
    m_api_p->SectorSelectCommit();
}

// --- Maps and tables --------------------------------------------------------------------------

bool BBMgr_NewSTO::BadBlocksReadNotify()
{
    m_bUnplacedChecked = false;
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    MapBlocks();
    CreateBBT();
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (!TableBlocksCheck(d))
            m_bMapReportRefused = true;
    return m_bMapReportRefused;
}

void BBMgr_NewSTO::MapBlocks()
{
    m_bMapReportRefused = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u32* map = m_BlockMap_p[d];
        if (!map)
            continue;
        BlockMapClear(map);
        for (u32 j = 0; j < MPF_MAX_PARTITIONS; j++)
            m_dwPartitionBadBlocks[d][j] = 0;
        for (u32 j = 0; j < MPF_MAX_PARTITIONS; j++) {
            if (!IsPartitionUsed(j))
                continue;
            const u32 start = m_dwPartitionStart[j], end = m_dwPartitionEnd[j];
            const u32 bad = ListedBadBlocksCount(d, start, end);
            m_dwPartitionBadBlocks[d][j] = bad;
            // The socket is dropped and the partition is mapped all the same.
            if (!PartitionCheck(d, j, bad))
                m_bMapReportRefused = true;
            if (m_dwPartitionAttribute[j] != NO_ATTRIBUTE) {
                EndAlignedMap(d, j);
                continue;
            }
            if (end >= m_dev_blocks)
                ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, "assert failed: endBlock < m_dev_blocks");
            if (static_cast<s32>(start) < 0)
                ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, "assert failed: logBlock >= 0");
            SkipWalk(d, start, end, start, map);
        }
    }
}

void BBMgr_NewSTO::EndAlignedMap(u32 d, u32 j)
{
    const u32 start = m_dwPartitionStart[j], end = m_dwPartitionEnd[j];
    if (static_cast<s32>(start) < 0)
        ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, "assert failed: startBlock >= 0");
    if (end >= m_dev_blocks)
        ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, "assert failed: logBlock < m_dev_blocks");
    u32* map = m_BlockMap_p[d];
    const BB_TABLE_ENTRY* list = m_bb_table_p[d];
    u32 k = list ? m_bb_listed[d] : 0; // one past the next lower listed block
    s64 p = end;
    for (s64 l = end; l >= static_cast<s64>(start); l--) {
        // Down past the listed blocks above p, then past a run of bad blocks as a whole.
        while (k > 0 && static_cast<s64>(list[k - 1].bad_blk) > p)
            k--;
        while (k > 0 && p >= 0 && static_cast<s64>(list[k - 1].bad_blk) == p) {
            p--;
            k--;
        }
        map[l] = p >= 0 ? static_cast<u32>(p) : kNoBlock;
        p--;
    }
}

void BBMgr_NewSTO::CreateBBT()
{
    const u32 mainBytes = m_page_size * m_dev_word_size;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* page = m_BbtPage_p[d];
        if (!page)
            continue;
        std::memset(page, 0xFF, m_page_sz_bytes);
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        for (u32 k = 0; list && k < m_bb_listed[d]; k++) {
            if (m_dev_word_size == 2)
                WidthRefuse(__LINE__);
            const u32 b = list[k].bad_blk;
            if (b / 4 < mainBytes)
                page[b / 4] = static_cast<u8>(page[b / 4] & ~(1u << (2 * (b % 4))));
        }
    }
}

bool BBMgr_NewSTO::TableBlocksCheck(u32 d)
{
    const u32* map = m_BlockMap_p[d];
    if (!map || !(ActiveDUTMaskGet() & (1u << d)) || SocketRejected(d))
        return true;
    const u32 socket = SocketLabel(d);
    for (u32 t = m_dev_blocks - 2; t < m_dev_blocks; t++) {
        const u32 p = map[t];
        if (p >= m_dev_blocks)
            return SocketReject(d, REJECT_ONCE, 0, "Skt%d: no good block left for BB table block %d",
                                static_cast<int>(socket), static_cast<int>(t));
        // A table block never shares its block with an image block.
        for (u32 l = 0; l < m_dev_blocks - 2; l++)
            if (map[l] == p && m_api_p->SectorSelectedGet(SELECTION_PROGRAM, l))
                return SocketReject(d, REJECT_ONCE, 0, "Skt%d: BB table block %d also holds image block %d",
                                    static_cast<int>(socket), static_cast<int>(p), static_cast<int>(l));
    }
    return true;
}

// --- Pages ------------------------------------------------------------------------------------

void BBMgr_NewSTO::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (block >= NumBlocksProgGet() || page >= m_pages_per_blk)
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile, nullptr);
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block + 2 < m_dev_blocks)
        return;
    // The table pages take the image's place in these blocks: image data there would be lost.
    if (!ImageContent::TableBlockPage(m_api_p, data, m_page_sz_bytes, block, page, __LINE__, kSrcFile))
        return;
    mode = DATA_MODE_PER_SOCKET;
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        // A DUT out of the job keeps the image's page.
        if (!(active & (1u << d)) || !m_BbtPage_p[d])
            continue;
        if (m_dev_word_size == 2)
            WidthRefuse(__LINE__);
        TablePageFinish(d, block);
        data[d] = m_BbtPage_p[d];
    }
}

void BBMgr_NewSTO::TablePageFinish(u32 d, u32 block)
{
    u8* page = m_BbtPage_p[d];
    const u32 mainBytes = m_page_size * m_dev_word_size;
    const BBT_PLACEMENT at = {0, 0, mainBytes + SIGNATURE_AT, mainBytes + VERSION_AT, 0};
    BbtSignaturePage::SignatureWrite(at, page, m_page_sz_bytes,
                                     block == m_dev_blocks - 1 ? BbtSignaturePage::COPY_MAIN
                                                               : BbtSignaturePage::COPY_MIRROR);
    page[mainBytes + VERSION_AT] = static_cast<u8>(m_dwVersionNumber);
    // Each sector's code is taken over a copy with every four bytes reversed.
    u8* copy = static_cast<u8*>(m_api_p->MemAlloc(m_page_size));
    if (!copy)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, kNoMemory);
    for (u32 k = 0; k < mainBytes / ECC_SCHNEIDER_SECTOR_BYTES; k++)
        SchneiderSectorCode(page + ECC_SCHNEIDER_SECTOR_BYTES * k, copy, page + mainBytes + SECTOR_SPARE * k + CODE_AT);
    m_api_p->MemFree(copy);
}

void BBMgr_NewSTO::PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGetRead(block, page, data, info);
}

u16* BBMgr_NewSTO::GetSpecialBBmark()
{
    return m_SpecialBBmark_p;
}

// --- Pre-programmed blocks ---------------------------------------------------------------------

u32 BBMgr_NewSTO::GetNumBlocksPreProg()
{
    return 2;
}

u32 BBMgr_NewSTO::GetPreProgBlock(u32 index, u32* phys)
{
    const u32 block = LastBlocksPreProg(index, GetNumBlocksPreProg(), phys);
    if (block != NO_PRE_PROG_BLOCK)
        EventLinePost("PreProgram (BB-table) Block # %d ", static_cast<int>(block));
    return block;
}

// --- Table search -----------------------------------------------------------------------------

int BBMgr_NewSTO::BB_QueryStyle()
{
    return BBMARK_TABLE;
}

int BBMgr_NewSTO::BB_InitialHandleBBMark()
{
    m_BbtFound = false;
    m_TableDuts = 0;
    m_TableIndexLast = -1;
    if (m_BadBlockInfo_p)
        std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
    return 1;
}

int BBMgr_NewSTO::BB_TableGetNumPages()
{
    return static_cast<int>(m_blk_bad_max);
}

bool BBMgr_NewSTO::BB_TableQueryPage(int index, int& block, int& page)
{
    if (index < 0 || static_cast<u32>(index) >= m_blk_bad_max || static_cast<u32>(index) >= m_dev_blocks)
        return false;
    block = static_cast<int>(m_dev_blocks - 1 - static_cast<u32>(index));
    page = 0;
    return true;
}

bool BBMgr_NewSTO::BB_TableAnalyzeResult(int index, u16** pages)
{
    if (index < 0 || static_cast<u32>(index) >= m_blk_bad_max)
        return false;
    if (!pages || !m_BadBlockInfo_p)
        return true;
    const u32 mainBytes = m_page_size * m_dev_word_size;
    const u32 bytes = mainBytes < m_dev_blocks / 4 ? mainBytes : m_dev_blocks / 4;
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* buf = m_BbtReadPage_p[d];
        if (!(active & (1u << d)) || !pages[d] || !buf)
            continue;
        BBTable_Flexmemcpy(buf, reinterpret_cast<u8*>(pages[d]), m_page_size + m_spare_sz, 0);
        BBMgr_SwapEndian(buf, m_page_sz_bytes, nullptr, 0);
        const u8* signature = buf + mainBytes + SIGNATURE_AT;
        if (std::memcmp(signature, BbtSignaturePage::SIGNATURE_MAIN, BbtSignaturePage::SIGNATURE_BYTES) != 0 &&
            std::memcmp(signature, BbtSignaturePage::SIGNATURE_MIRROR, BbtSignaturePage::SIGNATURE_BYTES) != 0)
            continue;
        for (u32 q = 0; q < bytes; q++) {
            if (buf[q] == 0xFF)
                continue;
            for (u32 j = 0; j < 4; j++)
                if (((buf[q] >> (2 * j)) & 0x3) == kBadPair)
                    m_BadBlockInfo_p[4 * q + j] = static_cast<u8>(m_BadBlockInfo_p[4 * q + j] | (1u << d));
        }
        m_BbtFound = true;
        m_TableDuts = static_cast<u8>(m_TableDuts | (1u << d));
        m_TableIndexLast = index;
    }
    return true;
}

bool BBMgr_NewSTO::BB_GetBadBlockInfo(u8* info)
{
    if (!info || !m_BbtFound || !m_BadBlockInfo_p)
        return false;
    // A socket without a table among sockets with one would be taken as free of bad blocks.
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if ((active & (1u << d)) && !(m_TableDuts & (1u << d)))
            SocketReject(d, REJECT_FRESH, kFreshAddress, "Fresh and Reprogram devices are mixed %x",
                         static_cast<unsigned>(m_TableIndexLast));
    std::memcpy(info, m_BadBlockInfo_p, m_dev_blocks);
    return true;
}

BB_SCHEME_REGISTER(313, "NewSTO MP With BBT", BBMgr_NewSTO, BBMgr_NewSTO);
