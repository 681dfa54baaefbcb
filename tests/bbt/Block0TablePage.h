// Page 0 of block 0 as scheme 307 writes it on a socket: the image's page with the socket's
// bad-block count and a status byte a block in its data area (four 512-byte chunks, the first
// after 12 bytes, each 525 bytes on), and each chunk's 13-byte BCH code after it.
#ifndef TESTS_BBT_BLOCK0_TABLE_PAGE_H
#define TESTS_BBT_BLOCK0_TABLE_PAGE_H

#include "FlashProgAPI.h"
#include "bbt/Bch8m3Ecc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace bbt {

// `Blocks`: any sorted list of block numbers (the unit tests' lists, the job tests' sets);
// `api` takes the code's argument errors.
template <class Blocks>
std::vector<u8> Block0TablePage(FlashProgAPI* api, std::vector<u8> page, const Blocks& bad)
{
    std::vector<u8> area(2048);
    for (u32 c = 0; c < 4; c++)
        std::memcpy(&area[512 * c], &page[12 + 525 * c], 512);
    const u32 count = static_cast<u32>(bad.size());
    for (u32 i = 0; i < 4; i++)
        area[24 + i] = static_cast<u8>(count >> (8 * i));
    std::fill(area.begin() + 28, area.begin() + 28 + 1024, 0xFF);
    for (u32 b : bad)
        area[28 + b] = 0xA5;
    for (u32 c = 0; c < 4; c++)
        std::memcpy(&page[12 + 525 * c], &area[512 * c], 512);
    u8 ecc[16];
    for (u32 c = 0; c < 4; c++) {
        CalcBCH8m3ECC(api, 8, c == 0 ? 8 * 524 : 8 * 512, 0, c == 0 ? page.data() : &page[12 + 525 * c], ecc);
        std::memcpy(&page[524 + 525 * c], ecc, 13);
    }
    return page;
}

} // namespace bbt

#endif
