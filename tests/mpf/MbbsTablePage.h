// Scheme 249's table page as a chip must hold it, worked out here from the layout alone: two
// bits per block from page byte 0 (block b in byte b / 4, bits 2 (b % 4) and up, 00 for a bad
// block), each 512 table bytes followed by their eight code bytes, then the spare bytes with
// "Bbt0" (the copy of the last block) or "1tbB" at 2104 and the version at 2108, every other
// byte 0xFF. The code is the BCH-4 layer, whose own vectors are tested apart.
#ifndef TESTS_MPF_MBBS_TABLE_PAGE_H
#define TESTS_MPF_MBBS_TABLE_PAGE_H

#include "mpf/Bch4BitsM13.h"

#include <cstring>
#include <set>
#include <vector>

namespace mbbstable {

const u32 PAGE_BYTES = 2112;

// The page of the copy in the last block (main) or the one before, physical order.
inline std::vector<u8> Expected(bool main, const std::set<u32>& bad, u8 version)
{
    std::vector<u8> table(2048, 0xFF);
    for (u32 b : bad)
        table[b / 4] = static_cast<u8>(table[b / 4] & ~(3u << (2 * (b % 4))));
    std::vector<u8> p(PAGE_BYTES, 0xFF);
    for (u32 c = 0; c < 4; c++) {
        std::memcpy(&p[520 * c], &table[512 * c], 512);
        BCH_4bits_m13(&table[512 * c], &p[520 * c + 512], 512, 8);
    }
    std::memcpy(&p[2104], main ? "Bbt0" : "1tbB", 4);
    p[2108] = version;
    return p;
}

} // namespace mbbstable

#endif
