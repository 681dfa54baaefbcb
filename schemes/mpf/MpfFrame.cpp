// The relocating partition frame: settings, selection, maps, the table pages and the table
// search at power up.
#include "mpf/MpfFrame.h"

#include "LM_Phapi.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const char kMallocFailed[] = "Malloc is not successful.";
const char kFrameWidth[] = "device data width specified nither 16 nor 8!?";
const int SELECTION_ERASE = 0;
const int SELECTION_PROGRAM = 1;
const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;

// The table bytes in sectors of 512 data and 16 spare bytes, "Bbt0" and the version at the
// first spare bytes of sector 0, the byte after the version erased.
const BBT_PLACEMENT kSectorPlacement = {512, 16, 512, 516, 1};

const u32 kFreshAddress = 0x4242;
const int kCandidates = MpfFrameMgr::TABLE_CANDIDATES;

} // namespace

// A table partition without room for its table: the partition's bad blocks as the address.
const BadBlockMgr::SOCKET_REJECT MpfFrameMgr::REJECT_TABLE_ROOM = {AlgorithmTypes::DEV_OP_READ, 0x4444, false};
// A fresh device among devices that carry a table.
const BadBlockMgr::SOCKET_REJECT MpfFrameMgr::REJECT_FRESH = {AlgorithmTypes::DEV_OP_READ, 1, false};

MpfFrameMgr::MpfFrameMgr(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant, const PARTITION_MARKS& marks,
                         FRAME_TABLES_E tables)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, variant, marks)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_TablePage_p[d] = nullptr;
        m_TableBlock[d] = 0;
    }
    m_TableIndexFound = -1;
    m_BBInfo_p = nullptr;
    m_dwUsedPartitions = 0;
    m_DebugLevel = 1;
    m_MsgBuf[0] = '\0';
    m_tables = tables;
    m_mirrorAhead = false;
    m_linesToDebug = false;
}

MpfFrameMgr::~MpfFrameMgr()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_TablePage_p[d])
            m_api_p->MemFree(m_TablePage_p[d]);
        m_TablePage_p[d] = nullptr;
    }
    if (m_BBInfo_p)
        m_api_p->MemFree(m_BBInfo_p);
    m_BBInfo_p = nullptr;
}

// --- Initialize ------------------------------------------------------------------------------

void MpfFrameMgr::Initialize()
{
    FrameSettingsRead();
    BadBlockMgr::Initialize();
    TableBuffersGet();
    PartitionSettingsRead();
    TableLayoutCheck();
    FrameSelect();
    m_mirrorAhead = MirrorAheadGet();
    FrameMapsGet();
    FrameMarksBuild();
}

bool MpfFrameMgr::MirrorAheadGet()
{
    return m_tables != FRAME_NO_TABLES && TableSlot() != NO_SLOT && MirrorKept() && TablesAhead() &&
           m_dev_blocks >= 2 && m_api_p->SectorSelectedGet(SELECTION_PROGRAM, m_dev_blocks - 2);
}

void MpfFrameMgr::DebugLevelRead()
{
    m_DebugLevel = 1;
    m_api_p->SFValueGet("Debug Messages in Eventlog", &m_DebugLevel);
}

void* MpfFrameMgr::FrameMemGet(u32 bytes, u16 line)
{
    void* p = m_api_p->MemAlloc(bytes);
    if (!p)
        m_api_p->ExceptionRaise(ERR_SETTING, line, m_variant_p->file, kMallocFailed);
    return p;
}

void MpfFrameMgr::TableBuffersGet()
{
    // The pages are built and read back only by a member that keeps tables.
    if (m_tables == FRAME_NO_TABLES)
        return;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (!m_TablePage_p[d])
            m_TablePage_p[d] = static_cast<u8*>(FrameMemGet(m_page_sz_bytes, __LINE__));
    if (m_tables != FRAME_TABLES)
        return;
    if (!m_BBInfo_p)
        m_BBInfo_p = static_cast<u8*>(FrameMemGet(m_dev_blocks, __LINE__));
    std::memset(m_BBInfo_p, 0, m_dev_blocks);
}

void MpfFrameMgr::PartitionSettingsRead()
{
    PartitionRules::SettingsRead(*this, *m_variant_p, Tables(), 0, this);
    m_dwUsedPartitions = 0;
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++)
        if (IsPartitionUsed(i))
            m_dwUsedPartitions = i + 1;
}

void MpfFrameMgr::PartitionSettingsRead(u32 i, int number)
{
    const PARTITION_VARIANT& v = *m_variant_p;
    const u32 start = m_dwPartitionStart[i], end = m_dwPartitionEnd[i], length = m_dwPartitionLength[i];
    if (end == kNoBlock) {
        // A used partition needs an End on the device for its map.
        if (start != kNoBlock) {
            char name[48];
            std::snprintf(name, sizeof name, v.endName, number);
            SettingRefuse(m_api_p, name, __LINE__, v.file);
        }
        return;
    }
    if (end >= m_dev_blocks)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, v.file, "Partition End Address exceeds device size.");
    if (end < start)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, v.file, "Partition Start address exceeds end address.");
    if (end - start + 1 < length)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, v.file, LengthExceedsText());
    if (i > 0 && start <= m_dwPartitionEnd[i - 1])
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, v.file, "Partition overlap.");
}

const char* MpfFrameMgr::LengthExceedsText()
{
    return "Partition length exceeds partition size.";
}

u32 MpfFrameMgr::TableSelectCount(u32 slot)
{
    return m_dwPartitionLength[slot];
}

u32 MpfFrameMgr::TableSlot()
{
    return TableKept() && m_dwUsedPartitions ? m_dwUsedPartitions - 1 : static_cast<u32>(NO_SLOT);
}

void MpfFrameMgr::TableLayoutCheck()
{
    const u32 t = TableSlot();
    if (t == NO_SLOT)
        return;
    // The main table is logical block m_dev_blocks - 1, moved down inside the table
    // partition: a partition ending lower would put it into the partition's own last image
    // block.
    if (m_dwPartitionEnd[t] != m_dev_blocks - 1) {
        char name[48];
        std::snprintf(name, sizeof name, m_variant_p->endName, static_cast<int>(t + m_variant_p->firstNumber));
        SettingRefuse(m_api_p, name, __LINE__, m_variant_p->file);
    }
    TablePageFitCheck();
}

void MpfFrameMgr::FrameSelect()
{
    BlockRangeDeselect(0, m_dev_blocks);
    const u32 t = TableSlot();
    for (u32 i = 0; i < m_dwUsedPartitions; i++) {
        if (!IsPartitionUsed(i))
            continue;
        const u32 start = m_dwPartitionStart[i], end = m_dwPartitionEnd[i], length = m_dwPartitionLength[i];
        if (i == t && TableImageAtEnd()) {
            // The table partition's image data stands at its end, from the End down, never
            // below its Start.
            const u32 count = TableSelectCount(i);
            BlockRangeSelect(end + 1 - (count < end - start + 1 ? count : end - start + 1), end + 1, BLOCKS_DESCENDING);
        }
        else
            BlockRangeSelect(start, start + length);
    }
    ReservedBlocksSelect();
    m_api_p->SectorSelectCommit();
}

void MpfFrameMgr::FrameMapsGet()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_BlockMap_p[d])
            continue;
        m_BlockMap_p[d] = static_cast<u32*>(FrameMemGet(sizeof(u32) * m_dev_blocks, __LINE__));
        BlockMapClear(m_BlockMap_p[d]);
    }
}

u16* MpfFrameMgr::FrameMarksGet()
{
    u16* pattern = static_cast<u16*>(FrameMemGet(sizeof(u16) * MARK_ENTRIES, __LINE__));
    m_SpecialBBmark_p = pattern;
    for (u32 e = 0; e + 1 < MARK_ENTRIES; e++)
        pattern[e] = MARK_NOT_EXAMINED;
    pattern[MARK_ENTRIES - 1] = MARK_PATTERN_END;
    return pattern;
}

void MpfFrameMgr::FrameMarksBuild()
{
    if (m_SpecialBBmark_p)
        return;
    u16* pattern = FrameMarksGet();
    u32 valid = 0, offset = 0, masks = 0;
    m_api_p->SFValueGet("Special BB Mark Valid", &valid);
    m_api_p->SFValueGet("Bad Block Marker Offset", &offset);
    m_api_p->SFValueGet("Bad Block Mark Masks", &masks);
    // The last entry ends the pattern: the offset names a position before it.
    if (valid && offset >= MARK_ENTRIES - 1)
        SettingRefuse(m_api_p, "Bad Block Marker Offset", __LINE__, m_variant_p->file);
    if (m_dev_word_size == 1) {
        // Small pages carry the maker's mark in the sixth spare byte, large pages in the first.
        pattern[m_page_size == 512 ? 5 : 0] = MARK_LOW_BYTE_AND;
        if (valid)
            pattern[offset] = MARK_LOW_BYTE_AND;
    } else if (m_dev_word_size == 2) {
        const bool small = m_page_size == 256;
        u16 code = MARK_WORD_AND;
        if (valid && (masks == 1 || masks == 2))
            code = masks == 1 ? MARK_LOW_BYTE_AND : MARK_HIGH_BYTE_AND;
        pattern[0] = code;
        if (small)
            pattern[5] = code;
        if (valid)
            pattern[offset] = code;
    } else {
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, m_variant_p->file, kFrameWidth);
    }
}

// --- Maps -------------------------------------------------------------------------------------

void MpfFrameMgr::BlockNumTranslate(u32 logical, u32* phys)
{
    if (logical > m_dev_blocks - 1)
        m_api_p->ExceptionRaise(ERR_DATA, __LINE__, m_variant_p->file, "Wrong Block # Passed In");
    BlockMapsLookup(m_BlockMap_p, logical, phys);
}

bool MpfFrameMgr::PartitionInPlace(u32 slot)
{
    return slot == TableSlot();
}

bool MpfFrameMgr::PartitionSkipped(u32 partition)
{
    return !PartitionInPlace(partition);
}

bool MpfFrameMgr::PartitionCheck(u32 dut, u32 partition, u32 bad)
{
    return PartitionRules::ShortCheck(*this, *m_variant_p, Tables(), dut, partition, bad);
}

bool MpfFrameMgr::PartitionInPlaceCheck(u32 dut, u32 partition, u32 bad)
{
    return InPlaceCheck(dut, partition, bad);
}

bool MpfFrameMgr::InPlaceCheck(u32 dut, u32 slot, u32 bad)
{
    bool socketsLeft = PartitionRules::ShortCheck(*this, *m_variant_p, Tables(), dut, slot, bad);
    // One block cannot take both tables.
    if (m_dwPartitionEnd[slot] <= m_dwPartitionStart[slot] &&
        !SocketReject(dut, REJECT_TABLE_ROOM, bad, "Too many bad (%d) blocks in partition %d on DUT%d",
                      static_cast<int>(bad), static_cast<int>(slot), static_cast<int>(SocketLabel(dut))))
        socketsLeft = false;
    return socketsLeft;
}

void MpfFrameMgr::MapBlocks()
{
    m_bMapReportRefused = !PartitionRules::Map(*this, *m_variant_p, Tables(), 0, m_BlockMap_p, this);
    if (TableSlot() == NO_SLOT)
        return;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (!TableRelocate(d))
            m_bMapReportRefused = true;
}

bool MpfFrameMgr::TableRelocate(u32 d)
{
    const u32 t = TableSlot();
    const u32 start = m_dwPartitionStart[t], end = m_dwPartitionEnd[t];
    u32* map = m_BlockMap_p[d];
    if (!map || end <= start)
        return true;
    // Down from the End past the bad blocks at the end of the list (it is in ascending order).
    u32 candidate = end;
    const BB_TABLE_ENTRY* list = m_bb_table_p[d];
    for (u32 k = list ? m_bb_listed[d] : 0; k > 0 && list[k - 1].bad_blk == candidate && candidate > 0; k--)
        candidate--;
    const u32 mainBlock = m_dev_blocks - 1;
    map[mainBlock] = candidate;
    const u32 socket = SocketLabel(d);
    if (candidate != mainBlock)
        Post(0, "Mapped socket: %d  BB/PP-table blocks to: %d ", static_cast<int>(socket), static_cast<int>(candidate));

    if (!(ActiveDUTMaskGet() & (1u << d)))
        return true;
    // The main table never shares a block with an image block, and the mirror, when it is
    // written, never goes to a bad block.
    bool socketsLeft = true;
    if (TableBlockShared(d, candidate, mainBlock, socketsLeft))
        return socketsLeft;
    // The mirror is written ahead of the image, or else with its block's image data when the
    // image reaches it.
    const u32 mirror = mainBlock - 1;
    const u64 mirrorOffset = static_cast<u64>(mirror) * m_pages_per_blk * m_page_sz_bytes;
    if (MirrorKept() && mirror >= start && map[mirror] == kNoBlock &&
        m_api_p->SectorSelectedGet(SELECTION_PROGRAM, mirror) &&
        (m_mirrorAhead || ImageContent::ImageSizeGet(m_api_p) > mirrorOffset))
        return SocketReject(d, REJECT_ONCE, 0, "Skt%d: BB mirror table block %d is bad", static_cast<int>(socket),
                            static_cast<int>(mirror));
    return true;
}

bool MpfFrameMgr::TableBlockShared(u32 d, u32 block, u32 below, bool& socketsLeft)
{
    for (u32 l = 0; l < below; l++) {
        if (m_BlockMap_p[d][l] != block || !m_api_p->SectorSelectedGet(SELECTION_PROGRAM, l))
            continue;
        socketsLeft = SocketReject(d, REJECT_ONCE, 0, "Skt%d: BB table block %d also holds image block %d",
                                   static_cast<int>(SocketLabel(d)), static_cast<int>(block), static_cast<int>(l));
        return true;
    }
    return false;
}

bool MpfFrameMgr::BadBlocksReadNotify()
{
    m_bUnplacedChecked = false;
    // A socket the base fails ends the power up before any map is built.
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    MapBlocks();
    MapsList();
    return m_bMapReportRefused;
}

void MpfFrameMgr::MapsList()
{
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = BB_MAX_DUTS; d-- > 0;)
        if (active & (1u << d))
            for (u32 j = 0; j < m_dwUsedPartitions; j++)
                PrintPartitionTable(d, j);
    for (u32 d = BB_MAX_DUTS; d-- > 0;)
        PrintMappedBlocks(d);
}

void MpfFrameMgr::PrintPartitionTable(u32 d, u32 j)
{
    if (j == 0)
        Post(0, "Skt P StartB EndB Size BB");
    if (IsPartitionUsed(j))
        Post(0, "%3X %1X %4d %4d %4d %4d", static_cast<unsigned>(SocketLabel(d)), static_cast<unsigned>(j),
             static_cast<int>(m_dwPartitionStart[j]), static_cast<int>(m_dwPartitionEnd[j]),
             static_cast<int>(m_dwPartitionLength[j]), static_cast<int>(m_dwPartitionBadBlocks[d][j]));
}

void MpfFrameMgr::PrintMappedBlocks(u32 d)
{
    const BB_TABLE_ENTRY* list = m_bb_table_p[d];
    for (u32 k = 0; list && k < m_bb_listed[d]; k++) {
        const u32 b = list[k].bad_blk;
        u32 phys[BB_MAX_DUTS];
        BlockMapsLookup(m_BlockMap_p, b, phys);
        MappedBlockPrint(d, b, phys[d]);
    }
}

void MpfFrameMgr::MappedBlockPrint(u32 d, u32 block, u32 place)
{
    // A block left where it is, or out of the layout, is listed as mapped to itself.
    Post(0, "SKT:%d, Blocks mapped %d --> %d", static_cast<int>(SocketLabel(d)), static_cast<int>(block),
         static_cast<int>(place == kNoBlock ? block : place));
}

// --- Pages ------------------------------------------------------------------------------------

const BBT_PLACEMENT& MpfFrameMgr::TablePlacement()
{
    return kSectorPlacement;
}

void MpfFrameMgr::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    UnplacedImageCheckOnce("bad blocks kept in place");
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_GANG;
    if (TableSlot() == NO_SLOT || block + 2 < m_dev_blocks || page != 0)
        return;
    TablePagesBuild(block, page, mode, data);
}

void MpfFrameMgr::TablePagesBuild(u32 block, u32 page, DATA_MODE_E& mode, u8** data)
{
    Post(0, "PageDataGet Blk:%d P:%d S:%d BBT-enabled? %X", static_cast<int>(block), static_cast<int>(page),
         static_cast<int>(m_page_sz_bytes), 0u);
    mode = DATA_MODE_PER_SOCKET;
    const BBT_PLACEMENT& p = TablePlacement();
    const BbtSignaturePage::COPY_E copy =
        block == m_dev_blocks - 1 ? BbtSignaturePage::COPY_MAIN : BbtSignaturePage::COPY_MIRROR;
    const u16 active = ActiveDUTMaskGet();
    const u8* image = data[0];
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* buf = m_TablePage_p[d];
        // A DUT out of the job keeps the image's page.
        if (!(active & (1u << d)) || !buf)
            continue;
        TablePageStart(d, buf, image, copy);
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        for (u32 k = 0; list && k < m_bb_listed[d]; k++) {
            const u32 b = list[k].bad_blk;
            const u32 at = BbtSignaturePage::BadBlockMark(p, buf, m_page_sz_bytes, b);
            Post(2, "Dut: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x", static_cast<unsigned>(SocketLabel(d)),
                 static_cast<unsigned>(m_dev_blocks - block), static_cast<int>(b), static_cast<unsigned>(at),
                 at == BbtSignaturePage::NO_BYTE ? 0xFFu : static_cast<unsigned>(buf[at]),
                 static_cast<unsigned>(b % 4));
        }
        // The page reaches a 16-bit device in the device's byte order.
        if (m_dev_word_size == 2)
            SwapEndianBuff(buf, m_page_sz_bytes);
        TableCodeStore(d, buf);
        data[d] = buf;
    }
    const u8* first = data[0];
    if (first && m_page_sz_bytes > 513)
        Post(1, "Added BB-TABLE in image.bin %d %d %x %x", static_cast<int>(block), static_cast<int>(page),
             static_cast<unsigned>(first[512]), static_cast<unsigned>(first[513]));
}

void MpfFrameMgr::TablePageStart(u32 /*dut*/, u8* page, const u8* /*image*/, BbtSignaturePage::COPY_E copy)
{
    std::memset(page, 0xFF, m_page_sz_bytes);
    BbtSignaturePage::SignatureWrite(TablePlacement(), page, m_page_sz_bytes, copy);
}

void MpfFrameMgr::UnplacedDataReject(u32 logical, u32* phys)
{
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (phys[d] != kNoBlock || !(active & (1u << d)) || SocketRejected(d))
            continue;
        if (!SocketReject(d, REJECT_ONCE, logical << 12, "Skt%d: image block %d holds data, but its block is bad",
                          static_cast<int>(SocketLabel(d)), static_cast<int>(logical)))
            m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, m_variant_p->file, nullptr);
    }
}

void MpfFrameMgr::SwapEndianBuff(u8* buffer, u32 bytes)
{
    BBMgr_SwapEndian(buffer, bytes, nullptr, 16);
}

void MpfFrameMgr::Flexmemcpy(u8* dst, u8* src, u32 count, u8 width)
{
    if (width == 0)
        width = static_cast<u8>(m_dev_word_size * 8);
    if (width != 8 && width != 16)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, m_variant_p->file, "Flexmemcpy Error\n");
    BBTable_Flexmemcpy(dst, src, count, width);
}

// --- Pre-programmed block --------------------------------------------------------------------

u32 MpfFrameMgr::GetNumBlocksPreProg()
{
    // The host's range reaches the device's end only with an image that long: the table
    // blocks go first. A member that searches for its table pre-programs its main block also
    // while it keeps no table partition (the block then takes the image's own pages).
    if (m_tables == FRAME_NO_TABLES)
        return 0;
    if (m_tables == FRAME_TABLES_WRITTEN && (TableSlot() == NO_SLOT || !TablesAhead()))
        return 0;
    return m_mirrorAhead ? 2 : 1;
}

u32 MpfFrameMgr::GetPreProgBlock(u32 index, u32* phys)
{
    const u32 block = LastBlocksPreProg(index, GetNumBlocksPreProg(), phys);
    if (block != NO_PRE_PROG_BLOCK)
        Post(0, "PreProgram (BB-table) Block # %d ", static_cast<int>(block));
    return block;
}

// --- Table search -----------------------------------------------------------------------------

int MpfFrameMgr::BB_QueryStyle()
{
    return BBMARK_TABLE;
}

int MpfFrameMgr::BB_InitialHandleBBMark()
{
    m_TableIndexFound = -1;
    if (m_BBInfo_p)
        std::memset(m_BBInfo_p, 0, m_dev_blocks);
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_TableBlock[d] = 0;
    return 1;
}

int MpfFrameMgr::BB_TableGetNumPages()
{
    // A member that only writes its tables still names the candidates; it takes none of them.
    return m_tables != FRAME_NO_TABLES ? kCandidates : 0;
}

bool MpfFrameMgr::BB_TableQueryPage(int index, int& block, int& page)
{
    if (index < 0 || index >= kCandidates || m_dev_blocks < TABLE_CANDIDATES)
        return false;
    block = static_cast<int>(m_dev_blocks - TABLE_CANDIDATES + static_cast<u32>(index));
    page = 0;
    return true;
}

bool MpfFrameMgr::BB_TableAnalyzeResult(int index, u16** pages)
{
    if (m_tables != FRAME_TABLES || !m_BBInfo_p || !pages)
        return BadBlockMgr::BB_TableAnalyzeResult(index, pages);
    const u32 block = m_dev_blocks - TABLE_CANDIDATES + static_cast<u32>(index);
    const char* name = SearchName();
    if (index == 0)
        Post(1, "%s- Searching BB-tbl pageindex:#%d Blk#:%x Psize:%X", name, index, static_cast<unsigned>(block),
             static_cast<unsigned>(m_page_size));
    if (index >= 0 && index < 10)
        Post(3, "%s- Searching BB-tbl pageindex:#%d Blk#:%x Psize:%X", name, index, static_cast<unsigned>(block),
             static_cast<unsigned>(m_page_size));
    if (index < 0 || index >= kCandidates)
        return false;
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!(active & (1u << d)) || !pages[d])
            continue;
        const u8* buf = CandidateRead(d, pages[d]);
        if (!buf)
            continue;
        Post(2, "%s- Hello=>Dut:%d Page:%x indx:%d p_size:%x A_dut:%x dut:%x,%X %x", name, static_cast<int>(d),
             static_cast<unsigned>(block), index, static_cast<unsigned>(m_page_size), static_cast<unsigned>(active),
             static_cast<unsigned>(d), m_page_sz_bytes > 513 ? static_cast<unsigned>(buf[512]) : 0u,
             m_page_sz_bytes > 513 ? static_cast<unsigned>(buf[513]) : 0u);
        CandidateTake(d, buf, block, index, BbtSignaturePage::COPY_MAIN, 1);
    }
    return true;
}

u8* MpfFrameMgr::CandidateRead(u32 d, u16* page)
{
    u8* buf = m_TablePage_p[d];
    if (!buf)
        return nullptr;
    Flexmemcpy(buf, reinterpret_cast<u8*>(page), m_page_size + m_spare_sz, 0);
    BBMgr_SwapEndian(buf, m_page_sz_bytes, nullptr, 0);
    return buf;
}

bool MpfFrameMgr::CandidateTake(u32 d, const u8* buf, u32 block, int index, BbtSignaturePage::COPY_E copy,
                                u32 foundLevel)
{
    const BBT_PLACEMENT& p = TablePlacement();
    if (!BbtSignaturePage::IsCopy(p, buf, m_page_sz_bytes, copy))
        return false;
    // The fields a table can hold: one per block, in the main area's bytes at most.
    const u64 fields = 4 * static_cast<u64>(m_mainarea_sz_bytes);
    const u32 blocks = fields < m_dev_blocks ? static_cast<u32>(fields) : m_dev_blocks;
    Post(foundLevel, "BB-Signature found in device: %d  block: %d  index: %d", static_cast<int>(SocketLabel(d)),
         static_cast<int>(block), index);
    for (u32 k = 0; BbtSignaturePage::NextBadBlock(p, buf, m_page_sz_bytes, blocks, &k); k++) {
        if (k != block) {
            m_BBInfo_p[k] = static_cast<u8>(m_BBInfo_p[k] | (1u << d));
            continue;
        }
        const u32 at = BbtSignaturePage::TableByteAt(p, k / 4, m_page_sz_bytes);
        OwnTableBlockMarked(d, k, index, at == BbtSignaturePage::NO_BYTE ? 0 : at - k / 4);
    }
    m_TableBlock[d] = block;
    m_TableIndexFound = index;
    return true;
}

const char* MpfFrameMgr::SearchName()
{
    return m_variant_p->className;
}

void MpfFrameMgr::OwnTableBlockMarked(u32 d, u32 block, int index, u32 /*offset*/)
{
    // The table's own block listed bad: it is taken as good, and erased and programmed.
    Post(1, "BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for BBTABLE block.",
         static_cast<int>(SocketLabel(d)), static_cast<int>(block), index);
    m_api_p->SectorSelectSet(SELECTION_ERASE, m_dev_blocks - 1, true);
    m_api_p->SectorSelectSet(SELECTION_PROGRAM, m_dev_blocks - 1, true);
    m_api_p->SectorSelectCommit();
}

bool MpfFrameMgr::BB_GetBadBlockInfo(u8* info)
{
    if (m_tables != FRAME_TABLES || !info || !m_BBInfo_p || m_TableIndexFound < 0)
        return BadBlockMgr::BB_GetBadBlockInfo(info);
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if ((active & (1u << d)) && m_TableBlock[d] == 0)
            SocketReject(d, REJECT_FRESH, kFreshAddress, "Fresh and Reprogram devices are mixed %x",
                         static_cast<unsigned>(m_TableIndexFound));
    std::memcpy(info, m_BBInfo_p, m_dev_blocks);
    return true;
}

// --- Lines ------------------------------------------------------------------------------------

void MpfFrameMgr::Post(u32 level, const char* format, ...)
{
    if (level > 0 && m_DebugLevel < level)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_MsgBuf, sizeof m_MsgBuf, format, args);
    va_end(args);
    if (m_linesToDebug)
        ose::dbgprintf("%s\n", m_MsgBuf);
    else
        MgrLogMsg(m_MsgBuf, static_cast<int>(sizeof m_MsgBuf));
}
