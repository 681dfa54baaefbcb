// Scheme 313's table page as a chip must hold it, worked out here from the layout: every byte
// 0xFF but the lower bit of each of the socket's bad blocks' pair (block b: bit 2(b mod 4) of
// byte b / 4), each 512-byte sector's code at spare bytes 2 .. 4 of its 16 (the complemented
// line and column parities of the sector as it stands, low line parities first), "Bbt0" (main)
// or "1tbB" (mirror) at spare byte 8 and the version's low byte at spare byte 12.
#ifndef TESTS_BBT_NEWSTO_TABLE_PAGE_H
#define TESTS_BBT_NEWSTO_TABLE_PAGE_H

#include "codes/HammingParity.h"

#include <cstring>
#include <vector>

namespace newsto {

inline std::vector<u8> Expected(bool main, const std::vector<u32>& bad, u8 version = 0xA5)
{
    std::vector<u8> page(2112, 0xFF);
    for (u32 b : bad)
        page[b / 4] = static_cast<u8>(page[b / 4] & ~(1u << (2 * (b % 4))));
    u8* spare = page.data() + 2048;
    std::memcpy(spare + 8, main ? "Bbt0" : "1tbB", 4);
    spare[12] = version;
    for (u32 k = 0; k < 4; k++)
        EccGen_S(page.data() + 512 * k, spare + 16 * k + 2);
    return page;
}

} // namespace newsto

#endif
