// Scheme 308's table page as a chip must hold it, worked out here from the layout: every byte
// 0xFF but the two bits of each of the socket's bad blocks (in chunks of 540 bytes, 2048
// blocks each), the chunk codes, and each copy's fixed bytes 522 .. 539 as their values stand
// written out; on a 16-bit bus each pair of bytes exchanged.
#ifndef TESTS_BBT_SONY_TABLE_PAGE_H
#define TESTS_BBT_SONY_TABLE_PAGE_H

#include "bbt/RsTenByteCode.h"
#include "codes/CodeTestData.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace sonytable {

inline std::vector<u8> Expected(bool main, const std::vector<u32>& bad, u32 devBlocks = 1024, u32 pageBytes = 2112,
                                bool x16 = false)
{
    std::vector<u8> page(pageBytes, 0xFF);
    for (u32 b : bad) {
        const u32 at = 540 * (b / 2048) + (b % 2048) / 4;
        page[at] = static_cast<u8>(page[at] & ~(3u << (2 * (b % 4))));
    }
    const std::vector<u8> fixed = main ? codetest::Hex("01 42 62 74 30 FF FF FF 75 C9 E0 4D CA B4 EB 39 17 93")
                                       : codetest::Hex("01 31 74 62 42 FF FF FF 1A BA 08 2F E9 8E 15 84 5E BD");
    std::copy(fixed.begin(), fixed.end(), page.begin() + 522);
    RsTenByteCode rs;
    const u32 chunks = devBlocks > 2048 ? devBlocks / 2048 : 1;
    for (u32 c = 0; c < chunks; c++) {
        const std::vector<u8> table(page.begin() + 540 * c, page.begin() + 540 * c + 512);
        // One chunk of an erased table keeps its erased code bytes.
        if (devBlocks <= 2048 && std::all_of(table.begin(), table.end(), [](u8 v) { return v == 0xFF; }))
            continue;
        rs.CalculateECC(&page[540 * c + 512], table.data(), 512);
    }
    if (x16)
        for (u32 i = 0; i + 1 < pageBytes; i += 2)
            std::swap(page[i], page[i + 1]);
    return page;
}

} // namespace sonytable

#endif
