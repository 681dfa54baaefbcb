// The partition rules shared by the settings-defined partition layouts.
#include "support/PartitionRules.h"

#include "ErrorCodes.h"
#include "LM_Phapi.h"

#include <cstdio>

namespace {

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;

// True when a partition of End - Start + 1 blocks, taken as signed, holding `length` image
// blocks lacks good blocks for them with `bad` bad blocks in it: a partition that ends before
// its start, or a Length above its size, is always short.
bool PartitionShort(u32 start, u32 end, u32 length, u32 bad)
{
    const s64 size = static_cast<s64>(end) - static_cast<s64>(start) + 1;
    return static_cast<s64>(bad) + static_cast<s64>(length) > size;
}

// Whether the inclusive ranges [a0, a1] and [b0, b1], each not empty, share a block.
bool RangesMeet(u64 a0, u64 a1, u64 b0, u64 b1)
{
    return a0 <= a1 && b0 <= b1 && (a0 > b0 ? a0 : b0) <= (a1 < b1 ? a1 : b1);
}

// Refuses the setting of partition i that `format` names.
void PartitionSettingRefuse(BadBlockMgr& scheme, const PARTITION_VARIANT& v, const char* format, u32 i, u16 line)
{
    char name[48];
    std::snprintf(name, sizeof name, format, static_cast<int>(i + v.firstNumber));
    SettingRefuse(scheme.m_api_p, name, line, v.file);
}

} // namespace

u32 PartitionRules::CountRead(BadBlockMgr& scheme, const PARTITION_VARIANT& v, u32 capacity, PartitionHooks* hooks)
{
    if (!v.countName)
        return capacity;
    u32 n = 0;
    scheme.SFValueGetPrivate(v.countName, &n, v.lines.missingCount, v.lookupFile);
    if (hooks)
        hooks->PartitionCountRead(n);
    if (n == 0 && v.zeroCountRefused)
        scheme.m_api_p->ExceptionRaise(ERR_SETTING, v.lines.zeroCount, v.file,
                                       "Image Error: Number of Partitions set to 0.");
    // Each used partition holds at least one device block of its own.
    if (n > scheme.m_dev_blocks || (capacity && n > capacity))
        SettingRefuse(scheme.m_api_p, v.countName, __LINE__, v.file);
    return n;
}

u32 PartitionRules::DataOffsetRead(BadBlockMgr& scheme, const PARTITION_VARIANT& v, u32* blocks,
                                   PartitionHooks* hooks)
{
    *blocks = 0;
    if (!v.dataOffsetName)
        return 0;
    u32 offset = 0;
    scheme.SFValueGetPrivate(v.dataOffsetName, &offset, v.lines.missingOffset, v.lookupFile);
    if (hooks)
        hooks->PartitionDataOffsetRead(offset);
    // A block of the image in bus words, spare area included.
    const u32 blockWords = (scheme.m_page_size + scheme.m_spare_sz) * scheme.m_pages_per_blk;
    if (blockWords == 0 || offset % blockWords != 0)
        scheme.m_api_p->ExceptionRaise(ERR_SETTING, v.lines.offsetNotBlock, v.file,
                                       "This algorithm only supports data beginning at a block offset.");
    if (offset / blockWords > scheme.m_dev_blocks)
        SettingRefuse(scheme.m_api_p, v.dataOffsetName, __LINE__, v.file);
    *blocks = offset / blockWords;
    scheme.BlockRangeDeselect(0, *blocks);
    return offset;
}

void PartitionRules::TablesClear(const PARTITION_TABLES& t)
{
    for (u32 i = 0; i < t.count; i++) {
        t.start[i] = kNoBlock;
        t.end[i] = 0;
        t.length[i] = 0;
        t.size[i] = 0;
        if (t.gap)
            t.gap[i] = 0;
        for (u32 d = 0; d < BadBlockMgr::BB_MAX_DUTS; d++)
            if (t.badBlocks[d])
                t.badBlocks[d][i] = 0;
    }
}

bool PartitionRules::IsUsed(const PARTITION_TABLES& t, u32 partition)
{
    return t.start && partition < t.count && t.start[partition] != kNoBlock;
}

void PartitionRules::SettingsRead(BadBlockMgr& scheme, const PARTITION_VARIANT& v, const PARTITION_TABLES& t,
                                  u32 dataShift, PartitionHooks* hooks)
{
    FlashProgAPI* api = scheme.m_api_p;
    const u32 devBlocks = scheme.m_dev_blocks;
    for (u32 i = 0; i < t.count; i++) {
        char startName[48], endName[48], lengthName[48];
        const int number = static_cast<int>(i + v.firstNumber);
        std::snprintf(startName, sizeof startName, v.startName, number);
        std::snprintf(endName, sizeof endName, v.endName, number);
        std::snprintf(lengthName, sizeof lengthName, v.lengthName, number);
        scheme.SFValueGetPrivate(startName, &t.start[i], v.lines.missingStart, v.lookupFile);
        scheme.SFValueGetPrivate(endName, &t.end[i], v.lines.missingEnd, v.lookupFile);
        scheme.SFValueGetPrivate(lengthName, &t.length[i], v.lines.missingLength, v.lookupFile);
        if (v.unit == PARTITION_VARIANT::UNIT_PAGES) {
            const u32 pages = scheme.m_pages_per_blk ? scheme.m_pages_per_blk : 1;
            t.start[i] /= pages;
            t.end[i] /= pages;
            t.length[i] = static_cast<u32>((static_cast<u64>(t.length[i]) + pages - 1) / pages);
        }
        if (hooks)
            hooks->PartitionSettingsRead(i, number);
        t.size[i] = t.end[i] - t.start[i] + 1;
        const bool endOff = v.endRule == PARTITION_VARIANT::END_ON_DEVICE ? t.end[i] >= devBlocks : t.end[i] > devBlocks;
        if (endOff && t.end[i] != kNoBlock)
            api->ExceptionRaise(ERR_SETTING, v.lines.endPastDevice, v.file,
                                v.endPastDeviceText ? v.endPastDeviceText : "Partition End Address exceeds device size.");
        if (v.cutAtDeviceEnd && IsUsed(t, i)) {
            // A partition never begins past the device, and its image data ends at the
            // device end.
            if (t.start[i] >= devBlocks)
                SettingRefuse(api, startName, __LINE__, v.file);
            const u64 dataStart = static_cast<u64>(t.start[i]) + dataShift;
            const u32 room = dataStart >= devBlocks ? 0 : static_cast<u32>(devBlocks - dataStart);
            if (t.length[i] > room) {
                char text[100];
                std::snprintf(text, sizeof text, "%s runs past the device end, cut to %u blocks", lengthName,
                              static_cast<unsigned>(room));
                api->EvtLogPost(text);
                t.length[i] = room;
            }
        }
        // The gaps are measured from the partition below; a used partition above an unused
        // one has nothing to measure from, and its data would be deselected with the space
        // after the last partition below it.
        if (v.usedInOrder && i > 0 && IsUsed(t, i) && !IsUsed(t, i - 1))
            SettingRefuse(api, startName, __LINE__, v.file);
    }
    if (v.selectStyle == PARTITION_VARIANT::SELECT_EXACT)
        ExactBoundsCheck(scheme, v, t);
    LayoutCheck(scheme, v, t);
}

void PartitionRules::ExactBoundsCheck(BadBlockMgr& scheme, const PARTITION_VARIANT& v, const PARTITION_TABLES& t)
{
    FlashProgAPI* api = scheme.m_api_p;
    const u32 devBlocks = scheme.m_dev_blocks;
    for (u32 i = 0; i < t.count; i++) {
        if (!IsUsed(t, i))
            continue;
        const u32 start = t.start[i];
        if (static_cast<s32>(start) < 0 || start > devBlocks)
            api->ExceptionRaise(ERR_SETTING, v.lines.startInvalid, v.file, "Partition Start Address is invalid value.");
        // Summed wide, so that a Length that wraps the sum is refused too.
        if (static_cast<u64>(start) + t.length[i] > devBlocks)
            api->ExceptionRaise(ERR_SETTING, v.lines.lengthInvalid, v.file, "Partition Length is invalid value.");
    }
}

void PartitionRules::LayoutCheck(BadBlockMgr& scheme, const PARTITION_VARIANT& v, const PARTITION_TABLES& t)
{
    const u32 devBlocks = scheme.m_dev_blocks;
    u32 used = 0;
    for (u32 i = 0; i < t.count; i++) {
        if (!IsUsed(t, i))
            continue;
        used++;
        // A partition without an end on the device is the map's assertion to report.
        if (t.end[i] >= devBlocks)
            continue;
        // Image blocks past the partition's own blocks would be mapped into the next
        // partition's window, or not at all.
        const s64 size = static_cast<s64>(t.end[i]) - static_cast<s64>(t.start[i]) + 1;
        if (t.length[i] > 0 && static_cast<s64>(t.length[i]) > size)
            PartitionSettingRefuse(scheme, v, v.lengthName, i, __LINE__);
        for (u32 j = 0; j < i; j++) {
            if (!IsUsed(t, j) || t.end[j] >= devBlocks)
                continue;
            // Two partitions whose blocks meet would map two image blocks onto one block,
            // whatever their lengths: each partition's map covers its blocks Start to End.
            if (RangesMeet(t.start[i], t.end[i], t.start[j], t.end[j]))
                PartitionSettingRefuse(scheme, v, v.startName, i, __LINE__);
            // The gaps are measured from the partition below: one that lies lower would
            // have its image data deselected.
            if (v.usedInOrder && t.start[i] < t.start[j])
                PartitionSettingRefuse(scheme, v, v.startName, i, __LINE__);
        }
    }
    // A layout without a used partition programs nothing and would pass.
    if (used == 0 && t.count == 0 && v.countName)
        SettingRefuse(scheme.m_api_p, v.countName, __LINE__, v.file);
    else if (used == 0)
        PartitionSettingRefuse(scheme, v, v.startName, 0, __LINE__);
}

void PartitionRules::Select(BadBlockMgr& scheme, const PARTITION_VARIANT& v, const PARTITION_TABLES& t,
                            u32 dataShift)
{
    switch (v.selectStyle) {
    case PARTITION_VARIANT::SELECT_GAPS:
        GapsDeselect(scheme, t, true);
        return;
    case PARTITION_VARIANT::SELECT_GAPS_UNCOMMITTED:
        GapsDeselect(scheme, t, false);
        return;
    case PARTITION_VARIANT::SELECT_WINDOWS:
        WindowsSelect(scheme, t, dataShift);
        break;
    case PARTITION_VARIANT::SELECT_EXACT:
        ExactSelect(scheme, t);
        break;
    case PARTITION_VARIANT::SELECT_TAILS:
        TailsDeselect(scheme, t, 0, true);
        break;
    case PARTITION_VARIANT::SELECT_TAILS_ABOVE_FIRST:
        TailsDeselect(scheme, t, 1, false);
        break;
    }
    scheme.m_api_p->SectorSelectCommit();
}

void PartitionRules::GapsDeselect(BadBlockMgr& scheme, const PARTITION_TABLES& t, bool tailAndCommits)
{
    const u32 devBlocks = scheme.m_dev_blocks;
    for (u32 n = t.count; n-- > 0;) {
        u32 gap = 0;
        if (!IsUsed(t, n)) {
            // Everything after the last used partition's image data goes, on account of the
            // first unused partition above it.
            if (n > 0 && IsUsed(t, n - 1))
                gap = scheme.BlockRangeDeselect(t.start[n - 1] + t.length[n - 1], devBlocks,
                                                BadBlockMgr::BLOCKS_DESCENDING);
        } else {
            if (n == t.count - 1 && tailAndCommits)
                scheme.BlockRangeDeselect(t.start[n] + t.length[n], devBlocks, BadBlockMgr::BLOCKS_DESCENDING);
            // The spare blocks of the partition below and the space up to this one. Image data
            // that runs past this partition's start leaves no gap.
            const u32 below = n > 0 ? t.start[n - 1] + t.length[n - 1] : 0;
            gap = scheme.BlockRangeDeselect(below, t.start[n], BadBlockMgr::BLOCKS_DESCENDING);
        }
        if (t.gap)
            t.gap[n] = gap;
        if (tailAndCommits)
            scheme.m_api_p->SectorSelectCommit();
    }
}

void PartitionRules::WindowsSelect(BadBlockMgr& scheme, const PARTITION_TABLES& t, u32 dataShift)
{
    // Only the used partitions' image blocks, behind the data offset, keep the host's
    // selection.
    for (u32 b = 0; b < scheme.m_dev_blocks; b++) {
        bool covered = false;
        for (u32 j = 0; b >= dataShift && j < t.count && !covered; j++) {
            if (!IsUsed(t, j))
                continue;
            const u64 first = static_cast<u64>(t.start[j]) + dataShift;
            covered = b >= first && b < first + t.length[j];
        }
        if (!covered)
            scheme.BlockRangeDeselect(b, b + 1);
    }
}

void PartitionRules::ExactSelect(BadBlockMgr& scheme, const PARTITION_TABLES& t)
{
    // Start and Start + Length were checked against the device with the settings.
    scheme.BlockRangeDeselect(0, scheme.m_dev_blocks);
    for (u32 i = 0; i < t.count; i++)
        if (IsUsed(t, i))
            scheme.BlockRangeSelect(t.start[i], t.start[i] + t.length[i]);
}

void PartitionRules::TailsDeselect(BadBlockMgr& scheme, const PARTITION_TABLES& t, u32 lowest, bool outside)
{
    const u32 devBlocks = scheme.m_dev_blocks;
    // The partitions' spare blocks after their image data, from the last partition down.
    for (u32 i = t.count; i-- > lowest;) {
        if (!IsUsed(t, i))
            continue;
        const u64 dataEnd = static_cast<u64>(t.start[i]) + t.length[i];
        const u32 afterEnd = t.end[i] < devBlocks ? t.end[i] + 1 : devBlocks;
        const u32 gap = dataEnd >= afterEnd ? 0
                                            : scheme.BlockRangeDeselect(static_cast<u32>(dataEnd), afterEnd,
                                                                        BadBlockMgr::BLOCKS_DESCENDING);
        if (t.gap)
            t.gap[i] = gap;
    }
    if (!outside)
        return;
    // Then, in ascending order, every block before, between and after the partitions.
    u32 from = 0;
    for (u32 i = 0; i < t.count; i++) {
        if (!IsUsed(t, i))
            continue;
        scheme.BlockRangeDeselect(from, t.start[i]);
        const u32 afterEnd = t.end[i] < devBlocks ? t.end[i] + 1 : devBlocks;
        if (afterEnd > from)
            from = afterEnd;
    }
    scheme.BlockRangeDeselect(from, devBlocks);
}

bool PartitionRules::ShortCheck(BadBlockMgr& scheme, const PARTITION_VARIANT& v, const PARTITION_TABLES& t,
                                u32 dut, u32 partition, u32 bad)
{
    if (!PartitionShort(t.start[partition], t.end[partition], t.length[partition], bad))
        return true;
    return scheme.SocketReject(dut, BadBlockMgr::REJECT_EACH, 0, v.shortFormat, static_cast<int>(partition),
                               static_cast<int>(BadBlockMgr::SocketLabel(dut)));
}

void PartitionRules::InPlacePlace(BadBlockMgr& scheme, u32 dut, u32 first, u32 last, u32 physStart, u32* map)
{
    for (u64 l = first, p = physStart; l <= last && l < scheme.m_dev_blocks && p < scheme.m_dev_blocks; l++, p++) {
        const u32 block = static_cast<u32>(p);
        map[l] = scheme.ListedBadBlocksCount(dut, block, block) ? BadBlockMgr::BB_NO_BLOCK : block;
    }
}

bool PartitionRules::Map(BadBlockMgr& scheme, const PARTITION_VARIANT& v, const PARTITION_TABLES& t, u32 dataShift,
                         u32* const* maps, PartitionHooks* hooks)
{
    const u32 devBlocks = scheme.m_dev_blocks;
    bool socketsLeft = true;
    for (u32 d = 0; d < BadBlockMgr::BB_MAX_DUTS; d++) {
        u32* map = maps[d];
        if (!map || !t.start || (hooks && !hooks->PartitionDutMapped(d)))
            continue;
        scheme.BlockMapClear(map);
        for (u32 i = 0; t.badBlocks[d] && i < t.count; i++)
            t.badBlocks[d][i] = 0;
        for (u32 i = 0; i < t.count; i++) {
            if (!IsUsed(t, i))
                continue;
            const u32 start = t.start[i], end = t.end[i];
            // Image block Start + dataShift holds the partition's first block, written to
            // device block Start (or the partition's own first logical block); the window ends
            // at the device's last logical block. A table from the image lays its partitions one
            // after another: only a partition's Length image blocks are its own.
            const u64 first = t.logical ? t.logical[i] : static_cast<u64>(start) + dataShift;
            const u64 last = v.lengthOnly ? first + t.length[i] - 1 : static_cast<u64>(end) + dataShift;
            const u32 lastOnDevice = last < devBlocks ? static_cast<u32>(last) : devBlocks - 1;
            if (hooks && !hooks->PartitionSkipped(i)) {
                const u32 bad = scheme.ListedBadBlocksCount(d, start, end);
                if (t.badBlocks[d])
                    t.badBlocks[d][i] = bad;
                if (!hooks->PartitionInPlaceCheck(d, i, bad))
                    socketsLeft = false;
                if (start <= end && end < devBlocks && first < devBlocks)
                    InPlacePlace(scheme, d, static_cast<u32>(first), lastOnDevice, start, map);
                continue;
            }
            const u32 bad = scheme.ListedBadBlocksCount(d, start, end);
            if (t.badBlocks[d])
                t.badBlocks[d][i] = bad;
            const PARTITION_PAIRS* pairs = hooks ? hooks->PartitionPairs(i) : nullptr;
            // A pair with a bad block loses both its blocks; elsewhere each bad block costs one.
            const u32 lost = pairs && first < devBlocks
                                 ? scheme.SkipWalk(d, static_cast<u32>(first), lastOnDevice, start, nullptr, pairs)
                                 : bad;
            // The socket is dropped and the partition is mapped all the same.
            if (!(hooks ? hooks->PartitionCheck(d, i, lost) : ShortCheck(scheme, v, t, d, i, lost)))
                socketsLeft = false;
            // A table from the image has its device blocks checked: its assertion is on the
            // image blocks' end.
            if (v.lengthOnly ? last + 1 >= devBlocks : end >= devBlocks) {
                ExcErrorMsg(ERR_ASSERT, v.lines.assertEnd, v.lookupFile,
                            v.assertEndText ? v.assertEndText : "assert failed: endPart<m_dev_blocks");
                continue;
            }
            const u32 logicalStart = t.logical ? t.logical[i] : start;
            if (static_cast<s32>(logicalStart) < 0) {
                ExcErrorMsg(ERR_ASSERT, v.lines.assertStart, v.lookupFile,
                            v.assertStartText ? v.assertStartText : "assert failed: logBlock>=0");
                continue;
            }
            if (start > end || first >= devBlocks)
                continue;
            scheme.SkipWalk(d, static_cast<u32>(first), lastOnDevice, start, map, pairs,
                            v.placesInPartition ? end : BadBlockMgr::BB_NO_BLOCK);
        }
    }
    return socketsLeft;
}

void PartitionRules::ImageTableCheck(BadBlockMgr& scheme, const PARTITION_TABLES& t, u32 firstImage,
                                     u32 imageBlocks, const char* table, const char* file)
{
    FlashProgAPI* api = scheme.m_api_p;
    char text[160];
    u64 filled = firstImage; // one past the blocks the used partitions' image blocks fill
    for (u32 i = 0; i < t.count; i++)
        if (IsUsed(t, i))
            filled += t.length[i];
    for (u32 i = 0; i < t.count; i++) {
        if (!IsUsed(t, i))
            continue;
        const u64 first = t.logical[i], last = first + t.length[i] - 1;
        const u64 end = static_cast<u64>(t.start[i]) + t.size[i];
        if (t.length[i] > t.size[i]) {
            std::snprintf(text, sizeof text, "%s: partition %d holds %u image blocks in %u blocks", table,
                          static_cast<int>(i), static_cast<unsigned>(t.length[i]), static_cast<unsigned>(t.size[i]));
            api->ExceptionRaise(ERR_DATA, __LINE__, file, text);
        }
        if (last >= imageBlocks) {
            std::snprintf(text, sizeof text, "%s: partition %d's image blocks %llu to %llu lie past the image's %u blocks",
                          table, static_cast<int>(i), static_cast<unsigned long long>(first),
                          static_cast<unsigned long long>(last), static_cast<unsigned>(imageBlocks));
            api->ExceptionRaise(ERR_DATA, __LINE__, file, text);
        }
        if (end > scheme.m_dev_blocks) {
            std::snprintf(text, sizeof text, "%s: partition %d's blocks %u to %llu lie past the device's %u blocks", table,
                          static_cast<int>(i), static_cast<unsigned>(t.start[i]),
                          static_cast<unsigned long long>(end - 1), static_cast<unsigned>(scheme.m_dev_blocks));
            api->ExceptionRaise(ERR_DATA, __LINE__, file, text);
        }
        for (u32 j = 0; j < i; j++) {
            if (!IsUsed(t, j))
                continue;
            const char* shared = nullptr;
            if (RangesMeet(t.start[i], end - 1, t.start[j], static_cast<u64>(t.start[j]) + t.size[j] - 1))
                shared = "device";
            else if (RangesMeet(first, last, t.logical[j], static_cast<u64>(t.logical[j]) + t.length[j] - 1))
                shared = "image";
            if (shared) {
                std::snprintf(text, sizeof text, "%s: partitions %d and %d share %s blocks", table, static_cast<int>(j),
                              static_cast<int>(i), shared);
                api->ExceptionRaise(ERR_DATA, __LINE__, file, text);
            }
        }
        // Disjoint and all below the blocks they fill together: they fill them without a gap.
        if (first < firstImage || last >= filled) {
            std::snprintf(text, sizeof text, "%s: partition %d's image blocks %llu to %llu lie outside blocks %u to %llu",
                          table, static_cast<int>(i), static_cast<unsigned long long>(first),
                          static_cast<unsigned long long>(last), static_cast<unsigned>(firstImage),
                          static_cast<unsigned long long>(filled - 1));
            api->ExceptionRaise(ERR_DATA, __LINE__, file, text);
        }
    }
}

void PartitionRules::MarkCodesFromSettings(BadBlockMgr& scheme, u16* pattern, u32 entries, u16 lineBusWidth,
                                           const char* file)
{
    FlashProgAPI* api = scheme.m_api_p;
    u32 valid = 0, offset = 0, masks = 0;
    api->SFValueGet("Special BB Mark Valid", &valid);
    api->SFValueGet("Bad Block Marker Offset", &offset);
    api->SFValueGet("Bad Block Mark Masks", &masks);
    // The last entry ends the pattern: the offset may name any position before it.
    if (valid && offset >= entries - 1)
        SettingRefuse(api, "Bad Block Marker Offset", __LINE__, file);

    u16 mark = scheme.MarkCodeForBus(lineBusWidth, file);
    // Marks in the first spare unit, and in the sixth on small pages (512 bytes).
    const bool small = scheme.m_page_size * scheme.m_dev_word_size == 512 && entries > 6;
    const bool extra = valid && offset < entries - 1;
    if (extra && scheme.m_dev_word_size == 2)
        // On x16 the mask setting says which byte of the word every mark compares.
        mark = masks == 1   ? BadBlockMgr::MARK_LOW_BYTE_AND
               : masks == 2 ? BadBlockMgr::MARK_HIGH_BYTE_AND
                            : BadBlockMgr::MARK_WORD_AND;
    pattern[0] = mark;
    if (small)
        pattern[5] = mark;
    if (extra)
        pattern[offset] = mark;
}

u32 PartitionRules::MarkEntriesForPage(const BadBlockMgr& scheme, const PARTITION_MARKS& m)
{
    const u32 mainBytes = scheme.m_page_size * scheme.m_dev_word_size;
    const bool defined = mainBytes == 512 || mainBytes == 2048 || mainBytes == 4096 || (m.upTo8192 && mainBytes == 8192);
    if (!defined)
        return 0;
    if (m.length == PARTITION_MARKS::MARKS_BY_PAGE_SIZE)
        return mainBytes == 512 ? 16 : mainBytes == 2048 ? 64 : 224;
    return scheme.m_spare_sz * scheme.m_dev_word_size;
}

void PartitionRules::MarksBuild(BadBlockMgr& scheme, const PARTITION_MARKS& m, u16** pattern, const char* file)
{
    FlashProgAPI* api = scheme.m_api_p;
    u32 entries = m.entries;
    if (m.length == PARTITION_MARKS::MARKS_NONE)
        return;
    if (m.length == PARTITION_MARKS::MARKS_BY_PAGE_SIZE || m.length == PARTITION_MARKS::MARKS_PER_SPARE_BYTE) {
        entries = MarkEntriesForPage(scheme, m);
        // A spare area too small to hold a mark and the end of the pattern has no pattern either.
        if (entries < 2)
            api->ExceptionRaise(ERR_SETTING, m.pageSizeLine, file, "Page Size is not supported");
    }
    if (*pattern)
        return;
    if (m.length == PARTITION_MARKS::MARKS_FIXED) {
        const u16 mark = scheme.MarkCodeForBus(m.busWidthLine, file);
        const PARTITION_MARKS::FIXED_CODES& f = scheme.m_dev_word_size == 2 ? m.x16 : m.x8;
        u16* codes = scheme.MarkPatternAlloc(entries, __LINE__, file);
        *pattern = codes;
        for (u32 e = 0; e < entries; e++)
            codes[e] = BadBlockMgr::MARK_NOT_EXAMINED;
        for (u32 k = 0; k < f.count && k < PARTITION_MARKS::FIXED_MARKS_MAX; k++)
            if (f.marks[k] < f.end)
                codes[f.marks[k]] = mark;
        if (f.end < entries)
            codes[f.end] = BadBlockMgr::MARK_PATTERN_END;
        return;
    }
    *pattern = scheme.MarkPatternAlloc(entries, __LINE__, file);
    if (m.fromSettings)
        MarkCodesFromSettings(scheme, *pattern, entries, m.busWidthLine, file);
    else
        (*pattern)[0] = scheme.MarkCodeForBus(m.busWidthLine, file);
}

bool PartitionRules::MarksOffered(const BadBlockMgr& scheme, const PARTITION_MARKS& m)
{
    if (m.length == PARTITION_MARKS::MARKS_NONE)
        return false;
    switch (m.offer) {
    case PARTITION_MARKS::OFFER_ALWAYS: return true;
    case PARTITION_MARKS::OFFER_NEVER: return false;
    case PARTITION_MARKS::OFFER_ABOVE_512_WORDS: return scheme.m_page_size > 512;
    case PARTITION_MARKS::OFFER_UP_TO_512_WORDS: return scheme.m_page_size <= 512;
    }
    return false;
}
