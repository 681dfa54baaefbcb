// The pages of the re-mark block.
#include "RemarkBlock.h"

#include <cstring>

// Forty characters and the closing zero fill the array exactly.
const char RemarkBlock::MARK[MARK_BYTES] = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";

// With 64 pages, 0, 1, 60 and 62 are markers, 63 is the list and 61 stays erased.
RemarkBlock::PAGE_E RemarkBlock::PageKind(u32 page, u32 pagesPerBlock)
{
    // Adding to page rather than subtracting from pagesPerBlock keeps small blocks from wrapping
    // below zero.
    if (page == 0 || page == 1 || page + 4 == pagesPerBlock || page + 2 == pagesPerBlock)
        return PAGE_MARKER;
    if (page + 1 == pagesPerBlock)
        return PAGE_LIST;
    return PAGE_ERASED;
}

void RemarkBlock::MarkerPageBuild(u8* buf, u32 pageBytes, u32 zeroAt)
{
    std::memset(buf, 0xFF, pageBytes);
    std::memcpy(buf, MARK, pageBytes < MARK_BYTES ? pageBytes : static_cast<u32>(MARK_BYTES));
    // Written last, so the zero wins over any fill or text byte at that position.
    if (zeroAt < pageBytes)
        buf[zeroAt] = 0x00;
}

void RemarkBlock::ListPageBuild(u8* buf, u32 pageBytes, const BadBlockMgr::BadBlkTable* list, u32 n)
{
    std::memset(buf, 0x00, pageBytes);
    // The 64-bit sum cannot wrap, and only whole entries are written. Block 0x0123 becomes 00 00
    // 01 23.
    for (u32 i = 0; i < n && 4 * static_cast<u64>(i) + 4 <= pageBytes; i++) {
        const u32 b = list[i].bad_blk;
        buf[4 * i] = static_cast<u8>(b >> 24);
        buf[4 * i + 1] = static_cast<u8>(b >> 16);
        buf[4 * i + 2] = static_cast<u8>(b >> 8);
        buf[4 * i + 3] = static_cast<u8>(b);
    }
}
