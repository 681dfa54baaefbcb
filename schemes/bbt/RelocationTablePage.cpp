// The relocation table: replacement choice, the page's bytes and the translation.
#include "RelocationTablePage.h"

#include <cstring>

namespace {

// Listed blocks b with lo <= b < hi.
u32 ListedIn(const BadBlockMgr::BadBlkTable* list, u32 n, u32 lo, u32 hi)
{
    u32 k = 0;
    for (u32 i = 0; i < n; i++)
        if (list[i].bad_blk >= lo && list[i].bad_blk < hi)
            k++;
    return k;
}

void Put16(u8* at, u32 value, u32 wordSize)
{
    const u8 lo = static_cast<u8>(value), hi = static_cast<u8>(value >> 8);
    at[0] = wordSize == 2 ? hi : lo;
    at[1] = wordSize == 2 ? lo : hi;
}

} // namespace

void RelocationTablePage::ReplacementsChoose(const BadBlockMgr::BadBlkTable* list, u32 n, u32 top, u32* repl)
{
    for (u32 j = 0; j < n; j++) {
        u32 r = 0;
        for (u32 i = 0; i < n; i++)
            if (list[i].bad_blk <= list[j].bad_blk)
                r++;
        // c = top - r - (listed blocks in [c, top)) has its answer where it stands still. The
        // candidates only ever move down, so the search ends; one that would pass below block
        // 0 has no answer.
        u32 c = r <= top ? top - r : BadBlockMgr::BB_NO_BLOCK;
        while (c != BadBlockMgr::BB_NO_BLOCK) {
            const u32 k = ListedIn(list, n, c, top);
            const u32 next = static_cast<u64>(r) + k <= top ? top - r - k : BadBlockMgr::BB_NO_BLOCK;
            if (next == c)
                break;
            c = next;
        }
        repl[j] = c;
    }
}

bool RelocationTablePage::PageBuild(u8* page, u32 pageBytes, const BadBlockMgr::BadBlkTable* list, u32 n,
                                    const u32* repl, u32 top, u32 reservedBlocks, u32 wordSize)
{
    std::memset(page, 0xFF, pageBytes);
    if ((wordSize != 1 && wordSize != 2) || pageBytes < 4)
        return false;
    Put16(page, SIGNATURE, wordSize);
    Put16(page + 2, n, wordSize);
    const u32 areaStart = top >= reservedBlocks ? top - reservedBlocks : 0;
    for (u32 j = 0; j < n && 8 + 4 * static_cast<u64>(j) <= pageBytes; j++) {
        const u32 bad = list[j].bad_blk;
        Put16(page + 4 + 4 * j, bad, wordSize);
        Put16(page + 6 + 4 * j, bad >= areaStart ? static_cast<u32>(NO_REPLACEMENT) : repl[j], wordSize);
    }
    return true;
}

u32 RelocationTablePage::Translate(u32 logical, const BadBlockMgr::BadBlkTable* list, u32 n, const u32* repl)
{
    for (u32 j = 0; j < n; j++)
        if (list[j].bad_blk == logical)
            return repl[j];
    return logical;
}
