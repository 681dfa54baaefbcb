// Scheme 26: settings-defined partitions, skipped per partition.
#include "BBMgr_QualcommMPF.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "platform/ose.h"

#include <cstdio>

namespace {

const char kSrcFile[] = "BBMgr_QualcommMPF.cpp";

// Source lines that the host sees with each error of this unit.
const u16 LINE_MISSING_START = 244;
const u16 LINE_MISSING_END = 245;
const u16 LINE_MISSING_LENGTH = 246;
const u16 LINE_END_PAST_DEVICE = 251;
const u16 LINE_PAGE_SIZE = 328;
const u16 LINE_BUS_WIDTH = 382;
const u16 LINE_ASSERT_END = 577;
const u16 LINE_ASSERT_START = 578;

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;

} // namespace

const char* const BBMgr_QualcommMPF::PartitionStartNames[MPF_MAX_PARTITIONS] = {
    "QMP Partition 1 Start",  "QMP Partition 2 Start",  "QMP Partition 3 Start",  "QMP Partition 4 Start",
    "QMP Partition 5 Start",  "QMP Partition 6 Start",  "QMP Partition 7 Start",  "QMP Partition 8 Start",
    "QMP Partition 9 Start",  "QMP Partition 10 Start", "QMP Partition 11 Start", "QMP Partition 12 Start",
    "QMP Partition 13 Start", "QMP Partition 14 Start", "QMP Partition 15 Start", "QMP Partition 16 Start",
};
const char* const BBMgr_QualcommMPF::PartitionEndNames[MPF_MAX_PARTITIONS] = {
    "QMP Partition 1 End",  "QMP Partition 2 End",  "QMP Partition 3 End",  "QMP Partition 4 End",
    "QMP Partition 5 End",  "QMP Partition 6 End",  "QMP Partition 7 End",  "QMP Partition 8 End",
    "QMP Partition 9 End",  "QMP Partition 10 End", "QMP Partition 11 End", "QMP Partition 12 End",
    "QMP Partition 13 End", "QMP Partition 14 End", "QMP Partition 15 End", "QMP Partition 16 End",
};
const char* const BBMgr_QualcommMPF::PartitionLengthNames[MPF_MAX_PARTITIONS] = {
    "QMP Partition 1 Length",  "QMP Partition 2 Length",  "QMP Partition 3 Length",  "QMP Partition 4 Length",
    "QMP Partition 5 Length",  "QMP Partition 6 Length",  "QMP Partition 7 Length",  "QMP Partition 8 Length",
    "QMP Partition 9 Length",  "QMP Partition 10 Length", "QMP Partition 11 Length", "QMP Partition 12 Length",
    "QMP Partition 13 Length", "QMP Partition 14 Length", "QMP Partition 15 Length", "QMP Partition 16 Length",
};

void BBMgr_QualcommMPF::PartitionNamesSet(const char** startStr, const char** endStr, const char** lengthStr)
{
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++) {
        startStr[i] = PartitionStartNames[i];
        endStr[i] = PartitionEndNames[i];
        lengthStr[i] = PartitionLengthNames[i];
    }
}

void BBMgr_QualcommMPF::PartitionTablesClear(u32* start, u32* end, u32* length, u32* size, u32* gap,
                                             u32 (*badBlocks)[MPF_MAX_PARTITIONS])
{
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++) {
        start[i] = kNoBlock;
        end[i] = 0;
        length[i] = 0;
        size[i] = 0;
        gap[i] = 0;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            badBlocks[d][i] = 0;
    }
}

BadBlockMgr* BBMgr_QualcommMPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QualcommMPF(BB_SCHEME_ARGS(p), 0);
}

BBMgr_QualcommMPF::BBMgr_QualcommMPF(BB_SCHEME_CTOR_PARAMS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS)
{
    // Pool memory is not cleared: every member that is tested later starts defined.
    PartitionTablesClear(m_dwPartitionStart, m_dwPartitionEnd, m_dwPartitionLength, m_dwPartitionSize,
                         m_dwPartitionGap, m_dwPartitionBadBlocks);
    PartitionNamesSet(m_part_start_str, m_part_end_str, m_part_length_str);
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_BlockMap_p[d] = nullptr;
    m_SpecialBBmark_p = nullptr;
    m_bMapReportRefused = false;
}

BBMgr_QualcommMPF::~BBMgr_QualcommMPF()
{
    ose::dbgprintf("BBMgr_QualcommMPF: dtor\n");
    BlockMapsFree(m_BlockMap_p);
    MarkPatternFree(&m_SpecialBBmark_p);
}

void BBMgr_QualcommMPF::Initialize()
{
    BadBlockMgr::Initialize();
    PartitionNamesSet(m_part_start_str, m_part_end_str, m_part_length_str);
    PartitionSettingsRead();
    GapsDeselect();
    BlockMapsAlloc(m_BlockMap_p, __LINE__, kSrcFile);
    const u32 mainBytes = m_page_size * m_dev_word_size;
    if (mainBytes != 512 && mainBytes != 2048 && mainBytes != 4096 && mainBytes != 8192)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_PAGE_SIZE, kSrcFile, "Page Size is not supported");
    SpecialBBmarkBuild();
}

void BBMgr_QualcommMPF::PartitionSettingsRead()
{
    static const PARTITION_LINES lines = {LINE_MISSING_START, LINE_MISSING_END, LINE_MISSING_LENGTH,
                                          LINE_END_PAST_DEVICE};
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++) {
        PartitionSettingsGet(this, m_part_start_str[i], m_part_end_str[i], m_part_length_str[i],
                             &m_dwPartitionStart[i], &m_dwPartitionEnd[i], &m_dwPartitionLength[i],
                             &m_dwPartitionSize[i], lines, kSrcFile, kSrcFile, 0, true);
        // The gaps are measured from the partition below; a used partition above an unused
        // one has nothing to measure from, and its data would be deselected with the space
        // after the last partition below it.
        if (i > 0 && IsPartitionUsed(i) && !IsPartitionUsed(i - 1))
            SettingRefuse(m_api_p, m_part_start_str[i], __LINE__, kSrcFile);
    }
}

void BBMgr_QualcommMPF::GapsDeselect()
{
    for (int i = MPF_MAX_PARTITIONS - 1; i >= 0; i--) {
        const u32 n = static_cast<u32>(i);
        m_dwPartitionGap[n] = 0;
        if (!IsPartitionUsed(n)) {
            // Everything after the last used partition's image data goes, on account of the
            // first unused partition above it.
            if (n > 0 && IsPartitionUsed(n - 1)) {
                const u32 dataEnd = m_dwPartitionStart[n - 1] + m_dwPartitionLength[n - 1];
                m_dwPartitionGap[n] = BlockRangeDeselect(dataEnd, m_dev_blocks, BLOCKS_DESCENDING);
            }
        } else {
            if (n == MPF_MAX_PARTITIONS - 1)
                BlockRangeDeselect(m_dwPartitionStart[n] + m_dwPartitionLength[n], m_dev_blocks, BLOCKS_DESCENDING);
            // The spare blocks of the partition below and the space up to this one. Image data
            // that runs past this partition's start leaves no gap.
            const u32 below = n > 0 ? m_dwPartitionStart[n - 1] + m_dwPartitionLength[n - 1] : 0;
            m_dwPartitionGap[n] = BlockRangeDeselect(below, m_dwPartitionStart[n], BLOCKS_DESCENDING);
        }
        m_api_p->SectorSelectCommit();
    }
}

void BBMgr_QualcommMPF::SpecialBBmarkBuild()
{
    if (m_SpecialBBmark_p)
        return;
    const u32 n = m_spare_sz * m_dev_word_size;
    // Too small a spare area to hold a mark and the end of the pattern.
    if (n < 2) {
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_PAGE_SIZE, kSrcFile, "Page Size is not supported");
        return;
    }
    u16* pattern = MarkPatternAlloc(n, __LINE__, kSrcFile);
    if (!pattern)
        return;
    m_SpecialBBmark_p = pattern;

    u32 valid = 0, offset = 0, masks = 0;
    m_api_p->SFValueGet("Special BB Mark Valid", &valid);
    m_api_p->SFValueGet("Bad Block Marker Offset", &offset);
    m_api_p->SFValueGet("Bad Block Mark Masks", &masks);
    // The last entry ends the pattern: the offset may name any position before it.
    if (valid && offset >= n - 1)
        SettingRefuse(m_api_p, "Bad Block Marker Offset", __LINE__, kSrcFile);

    u16 mark = MarkCodeForBus(LINE_BUS_WIDTH, kSrcFile);
    // Marks in the first spare unit, and in the sixth on small pages (512 bytes).
    const bool small = m_page_size * m_dev_word_size == 512 && n > 6;
    if (valid && offset < n - 1 && m_dev_word_size == 2)
        // On x16 the mask setting says which byte of the word every mark compares.
        mark = masks == 1 ? MARK_LOW_BYTE_AND : masks == 2 ? MARK_HIGH_BYTE_AND : MARK_WORD_AND;
    pattern[0] = mark;
    if (small)
        pattern[5] = mark;
    if (valid && offset < n - 1)
        pattern[offset] = mark;
}

bool BBMgr_QualcommMPF::IsPartitionUsed(u32 partition)
{
    return partition < MPF_MAX_PARTITIONS && m_dwPartitionStart[partition] != kNoBlock;
}

void BBMgr_QualcommMPF::MapBlocks()
{
    u32* counts[BB_MAX_DUTS];
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        counts[d] = m_dwPartitionBadBlocks[d];
    static const MAP_ERRORS errors = {"Not enough blocks in partition %d on SKT %d \n", LINE_ASSERT_END,
                                      LINE_ASSERT_START, kSrcFile};
    m_bMapReportRefused = !PartitionsMap(this, MPF_MAX_PARTITIONS, m_dwPartitionStart, m_dwPartitionEnd,
                                         m_dwPartitionLength, 0, m_BlockMap_p, counts, errors);
}

bool BBMgr_QualcommMPF::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    MapBlocks();
    return m_bMapReportRefused;
}

void BBMgr_QualcommMPF::BlockNumTranslate(u32 logical, u32* phys)
{
    BlockMapsLookup(m_BlockMap_p, logical, phys);
}

u32 BBMgr_QualcommMPF::NumBlocksProgGet()
{
    return m_dev_blocks;
}

bool BBMgr_QualcommMPF::HasSpecialBBmark()
{
    return true;
}

u16* BBMgr_QualcommMPF::GetSpecialBBmark()
{
    return m_SpecialBBmark_p;
}

// --- Shared partition helpers ---------------------------------------------------------------

void BBMgr_QualcommMPF::PartitionSettingsGet(BadBlockMgr* mgr, const char* startName, const char* endName,
                                             const char* lengthName, u32* start, u32* end, u32* length, u32* size,
                                             const PARTITION_LINES& lines, const char* file,
                                             const char* missingFile, u32 dataShift, bool cutAtDevice)
{
    FlashProgAPI* api_p = mgr->m_api_p;
    const u32 devBlocks = mgr->m_dev_blocks;
    mgr->SFValueGetPrivate(startName, start, lines.start, missingFile);
    mgr->SFValueGetPrivate(endName, end, lines.end, missingFile);
    mgr->SFValueGetPrivate(lengthName, length, lines.length, missingFile);
    *size = *end - *start + 1;
    if (*end >= devBlocks && *end != kNoBlock)
        api_p->ExceptionRaise(ERR_SETTING, lines.endCheck, file, "Partition End Address exceeds device size.");
    if (!cutAtDevice || *start == kNoBlock)
        return;
    // A partition never begins past the device, and its image data ends at the device end.
    if (*start >= devBlocks)
        SettingRefuse(api_p, startName, __LINE__, file);
    const u64 dataStart = static_cast<u64>(*start) + dataShift;
    const u32 room = dataStart >= devBlocks ? 0 : static_cast<u32>(devBlocks - dataStart);
    if (*length > room) {
        char text[100];
        std::snprintf(text, sizeof text, "%s runs past the device end, cut to %u blocks", lengthName,
                      static_cast<unsigned>(room));
        api_p->EvtLogPost(text);
        *length = room;
    }
}

u32 BBMgr_QualcommMPF::PartitionBadBlocksCount(const BB_TABLE_ENTRY* list, u32 listed, u32 first, u32 last)
{
    u32 count = 0;
    for (u32 k = 0; list && k < listed; k++)
        if (list[k].bad_blk >= first && list[k].bad_blk <= last)
            count++;
    return count;
}

bool BBMgr_QualcommMPF::PartitionShort(u32 start, u32 end, u32 length, u32 bad)
{
    const s64 size = static_cast<s64>(end) - static_cast<s64>(start) + 1;
    return static_cast<s64>(bad) + static_cast<s64>(length) > size;
}

void BBMgr_QualcommMPF::PartitionWalk(const BB_TABLE_ENTRY* list, u32 listed, u32 first, u32 last, u32 physStart,
                                      u32 devBlocks, u32* map)
{
    if (first > last)
        return;
    u32 k = 0;
    while (list && k < listed && list[k].bad_blk < physStart)
        k++;
    u64 p = physStart;
    for (u64 l = first; l <= last && l < devBlocks; l++) {
        // The lists are in ascending block order: a run of bad blocks is passed in one step.
        while (list && k < listed && list[k].bad_blk <= p) {
            if (list[k].bad_blk == p)
                p++;
            k++;
        }
        map[l] = p < devBlocks ? static_cast<u32>(p) : kNoBlock;
        p++;
    }
}

bool BBMgr_QualcommMPF::PartitionsMap(BadBlockMgr* mgr, u32 count, const u32* start, const u32* end,
                                      const u32* length, u32 dataShift, u32* const* maps, u32* const* badCounts,
                                      const MAP_ERRORS& errors)
{
    const u32 devBlocks = mgr->m_dev_blocks;
    bool socketsLeft = true;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u32* map = maps[d];
        if (!map || !start)
            continue;
        for (u32 b = 0; b < devBlocks; b++)
            map[b] = kNoBlock;
        for (u32 i = 0; badCounts[d] && i < count; i++)
            badCounts[d][i] = 0;
        const BB_TABLE_ENTRY* list = mgr->m_bb_table_p[d];
        const u32 listed = list ? mgr->m_bb_listed[d] : 0;
        for (u32 i = 0; i < count; i++) {
            if (start[i] == kNoBlock)
                continue;
            const u32 bad = PartitionBadBlocksCount(list, listed, start[i], end[i]);
            if (badCounts[d])
                badCounts[d][i] = bad;
            // The socket is dropped and the partition is mapped all the same.
            if (PartitionShort(start[i], end[i], length[i], bad) &&
                !PartitionShortReport(mgr->m_api_p, errors.shortFormat, i, d))
                socketsLeft = false;
            if (end[i] >= devBlocks) {
                ExcErrorMsg(ERR_ASSERT, errors.lineEnd, errors.file, "assert failed: endPart<m_dev_blocks");
                continue;
            }
            if (static_cast<s32>(start[i]) < 0) {
                ExcErrorMsg(ERR_ASSERT, errors.lineStart, errors.file, "assert failed: logBlock>=0");
                continue;
            }
            if (start[i] > end[i])
                continue;
            // Image block Start + dataShift holds the partition's first block, written to
            // device block Start; the window ends at the device's last logical block.
            const u64 first = static_cast<u64>(start[i]) + dataShift;
            const u64 last = static_cast<u64>(end[i]) + dataShift;
            if (first >= devBlocks)
                continue;
            PartitionWalk(list, listed, static_cast<u32>(first),
                          last < devBlocks ? static_cast<u32>(last) : devBlocks - 1, start[i], devBlocks, map);
        }
    }
    return socketsLeft;
}

bool BBMgr_QualcommMPF::PartitionShortReport(FlashProgAPI* api_p, const char* format, u32 partition, u32 dut)
{
    char text[100];
    std::snprintf(text, sizeof text, format, static_cast<int>(partition), static_cast<int>(SocketNumChange(dut + 1)));
    api_p->EvtLogPost(text);
    return api_p->SocketFailReport(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << dut), 0, 1);
}

BB_SCHEME_REGISTER(26, "Qualcomm Multiple Partition style", BBMgr_QualcommMPF, BBMgr_QualcommMPF);
