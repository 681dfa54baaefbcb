// What many scheme families share: block selection, per-socket block maps, the skip walk over a
// socket's bad blocks, mark patterns and the rejection of a socket.
#include "support/SchemeSupport.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Turns each socket's bad-block list into a logical-to-physical map and carries setting errors and
// socket failures to the host. BlockMapsAlloc comes first and fills the maps with BB_NO_BLOCK,
// SkipWalk then writes one stretch per call, and BlockMapsLookup answers from the result. The walk
// and the count read m_bb_table_p and m_bb_listed, so they belong after the lists have been read.
// Maps and mark patterns are released through their own Free methods, which also null the caller's
// pointers.
const char kDataWidthMessage[] = "device data width specified niether 16 nor 8!?";
const int SELECTION_PROGRAM = 1; // the host's selection list of program, verify and read

} // namespace

// The two differ only in `once`: REJECT_EACH posts and reports on each call, REJECT_ONCE stays
// silent for a socket already in m_rejected_mask.
const BadBlockMgr::SOCKET_REJECT BadBlockMgr::REJECT_EACH = {AlgorithmTypes::DEV_OP_READ, 1, false};
const BadBlockMgr::SOCKET_REJECT BadBlockMgr::REJECT_ONCE = {AlgorithmTypes::DEV_OP_READ, 1, true};

u32 BadBlockMgr::BlockRangeSelect(u32 from, u32 to, BLOCK_ORDER_E order)
{
    return RangeSelectionSet(from, to, true, order);
}

u32 BadBlockMgr::BlockRangeDeselect(u32 from, u32 to, BLOCK_ORDER_E order)
{
    return RangeSelectionSet(from, to, false, order);
}

u32 BadBlockMgr::RangeSelectionSet(u32 from, u32 to, bool selected, BLOCK_ORDER_E order)
{
    // `to` is exclusive and cut to the device: on 1024 blocks, 1000 to 1100 touches 1000 to 1023
    // and returns 24.
    if (to > m_dev_blocks)
        to = m_dev_blocks;
    if (from >= to)
        return 0;
    if (order == BLOCKS_DESCENDING) {
        // Decrementing inside the call starts at to - 1 and ends at `from`, without the unsigned
        // counter wrapping when `from` is 0.
        for (u32 b = to; b > from;)
            m_api_p->SectorSelectSet(SELECTION_PROGRAM, --b, selected);
    } else {
        for (u32 b = from; b < to; b++)
            m_api_p->SectorSelectSet(SELECTION_PROGRAM, b, selected);
    }
    return to - from;
}

void BadBlockMgr::BlockMapsAlloc(u32** maps, u16 line, const char* file, const char* what)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        // A map that already exists keeps its contents; a repeated call neither leaks nor clears
        // it.
        if (maps[d])
            continue;
        maps[d] = static_cast<u32*>(HostMemAlloc(m_api_p, sizeof(u32) * m_dev_blocks, what, line, file));
        BlockMapClear(maps[d]);
    }
}

void BadBlockMgr::BlockMapClear(u32* map)
{
    for (u32 b = 0; map && b < m_dev_blocks; b++)
        map[b] = BB_NO_BLOCK;
}

void BadBlockMgr::BlockMapsFree(u32** maps)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (maps[d]) {
            m_api_p->MemFree(maps[d]);
            maps[d] = nullptr;
        }
    }
}

void BadBlockMgr::BlockMapsLookup(u32* const* maps, u32 logical, u32* phys)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        phys[d] = (maps[d] && logical < m_dev_blocks) ? maps[d][logical] : BB_NO_BLOCK;
}

u32 BadBlockMgr::LastBlocksPreProg(u32 index, u32 count, u32* phys)
{
    // The index counts back from the device's end: with 1024 blocks and a count of 4, indexes 0 to
    // 3 give 1023 to 1020. The qualified call reaches the base directly, so an override that uses
    // this helper does not call itself again.
    if (index >= count || index >= m_dev_blocks)
        return BadBlockMgr::GetPreProgBlock(index, phys);
    const u32 logical = m_dev_blocks - 1 - index;
    BlockNumTranslate(logical, phys);
    return logical;
}

u32 BadBlockMgr::SkipBlocksCount() const
{
    // Room is left for the most bad blocks allowed: 1024 blocks with 20 bad give 1004, so an image
    // of 1010 counts as 1004 and one of 500 as 500. The subtraction is unsigned and needs
    // m_blk_bad_max no larger than the device.
    const u32 room = m_dev_blocks - m_blk_bad_max;
    return m_img_blocks < room ? m_img_blocks : room;
}

u32 BadBlockMgr::ListedBadBlocksCount(u32 dut, u32 first, u32 last)
{
    const BB_TABLE_ENTRY* list = m_bb_table_p[dut];
    u32 count = 0;
    for (u32 k = 0; list && k < m_bb_listed[dut]; k++)
        if (list[k].bad_blk >= first && list[k].bad_blk <= last)
            count++;
    return count;
}

// Maps first..last onto good blocks from physStart and returns how many blocks were passed within
// a window of the same length. Logical 0 to 3 from block 10, with 11 and 14 bad, land on 10, 12,
// 13 and 15; the result is 1, since 14 lies beyond the window 10 to 13. A null map only counts.
u32 BadBlockMgr::SkipWalk(u32 dut, u32 first, u32 last, u32 physStart, u32* map, const SKIP_PAIRS* pairs,
                          u32 placeLast)
{
    if (first > last)
        return 0;
    const BB_TABLE_ENTRY* list = m_bb_table_p[dut];
    const u32 listed = list ? m_bb_listed[dut] : 0;
    // The blocks the walk is measured against, and the last one a place may take.
    const u64 windowLast = static_cast<u64>(physStart) + (last - first);
    const u64 limit = placeLast < m_dev_blocks ? placeLast : static_cast<u64>(m_dev_blocks) - 1;
    u32 k = 0;
    while (k < listed && list[k].bad_blk < physStart)
        k++;
    u64 p = physStart;
    u32 passed = 0;
    // Block p is passed over.
    auto pass = [&](u64 b) {
        if (b <= windowLast)
            passed++;
    };
    auto place = [&](u64 l, u64 b) {
        // A place past the limit becomes BB_NO_BLOCK while the walk goes on, so the remaining
        // logical blocks are marked too and keep no stale entry.
        if (map && l < m_dev_blocks)
            map[l] = b <= limit ? static_cast<u32>(b) : BB_NO_BLOCK;
    };
    for (u64 l = first; l <= last && l < m_dev_blocks;) {
        // Both blocks must lie in the pair range and in the walk; a single one left at the end
        // takes the ordinary path below.
        if (pairs && l >= pairs->first && l + 1 <= pairs->last && l + 1 <= last) {
            // A pair with a bad block in it is left out whole, both its blocks passed.
            for (;;) {
                while (k < listed && list[k].bad_blk < p)
                    k++;
                if (k >= listed || list[k].bad_blk > p + 1)
                    break;
                // Entries for both blocks are consumed together, so a pair with two bad blocks is
                // passed once. With 11 bad, the pair at 10 moves to 12 and 13, and both 10 and 11
                // count as passed.
                while (k < listed && list[k].bad_blk <= p + 1)
                    k++;
                pass(p);
                pass(p + 1);
                p += 2;
            }
            place(l, p);
            place(l + 1, p + 1);
            l += 2;
            p += 2;
            continue;
        }
        // The lists are in ascending block order: a run of bad blocks is passed in one step.
        while (k < listed && list[k].bad_blk <= p) {
            if (list[k].bad_blk == p) {
                pass(p);
                p++;
            }
            // An entry below p, such as a duplicate, is dropped without moving p.
            k++;
        }
        place(l, p);
        l++;
        p++;
    }
    return passed;
}

u16* BadBlockMgr::MarkPatternAlloc(u32 entries, u16 line, const char* file)
{
    u16* pattern =
        static_cast<u16*>(HostMemAlloc(m_api_p, sizeof(u16) * entries, "special bad block mark", line, file));
    // `entries` includes the end mark and must be at least 1: 4 entries give three unexamined
    // words and the end.
    for (u32 e = 0; e + 1 < entries; e++)
        pattern[e] = MARK_NOT_EXAMINED;
    pattern[entries - 1] = MARK_PATTERN_END;
    return pattern;
}

void BadBlockMgr::MarkPatternFree(u16** pattern)
{
    if (*pattern) {
        m_api_p->MemFree(*pattern);
        *pattern = nullptr;
    }
}

u16 BadBlockMgr::MarkCodeForBus(u16 line, const char* file)
{
    if (m_dev_word_size == 1)
        return MARK_LOW_BYTE_AND;
    if (m_dev_word_size == 2)
        return MARK_WORD_AND;
    m_api_p->ExceptionRaise(ERR_SETTING, line, file, kDataWidthMessage);
    return MARK_NOT_EXAMINED;
}

void BadBlockMgr::MarkOffsetSettingApply(u32 value, u32 offset, u32 pageWords, u16 line, const char* file)
{
    u32 setting = 0;
    // An absent or different setting leaves the offset alone, so a scheme can call this once for
    // each value it knows.
    if (!m_api_p->SFValueGet("Bad Block Marker Offset", &setting) || setting != value)
        return;
    if (m_page_size != pageWords)
        m_api_p->ExceptionRaise(ERR_SETTING, line, file, "Invalid setting for \"BB Marker Offset\"");
    m_bb_mark_offset = offset;
}

u32 BadBlockMgr::SocketLabel(u32 dut, SOCKET_LABEL_E style)
{
    switch (style) {
    case LABEL_DUT_NUMBER: return dut + 1;
    case LABEL_DUT_INDEX: return dut;
    case LABEL_SOCKET: break;
    }
    return SocketNumChange(dut + 1);
}

bool BadBlockMgr::SocketReject(u32 dut, const SOCKET_REJECT& how, u32 address, const char* format, ...)
{
    const u8 bit = static_cast<u8>(1u << dut);
    // True here means only that the socket was rejected before; no line is posted and the host is
    // not told again.
    if (how.once && (m_rejected_mask & bit))
        return true;
    va_list args;
    va_start(args, format);
    EventLineVPost(format, args);
    va_end(args);
    m_rejected_mask |= bit;
    return m_api_p->SocketFailReport(how.op, bit, address, how.data);
}

void BadBlockMgr::EventLinePost(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EventLineVPost(format, args);
    va_end(args);
}

void BadBlockMgr::EventLineVPost(const char* format, va_list args)
{
    char text[200];
    std::vsnprintf(text, sizeof text, format, args);
    // A line longer than the event log takes is cut after its commas.
    MgrLogMsg(text, static_cast<int>(sizeof text));
}

void BadBlockMgr::LayoutRefuse(u16 line, const char* file, const char* format, ...)
{
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    // The list is closed before the raise, so va_end has run even if that call does not return.
    va_end(args);
    m_api_p->ExceptionRaise(ERR_SETTING, line, file, text);
}
