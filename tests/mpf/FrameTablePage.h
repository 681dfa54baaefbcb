// Scheme 234's table page as a chip must hold it, worked out here from the layout alone: every
// byte 0xFF but the two bits of each of the socket's bad blocks (table byte t at page byte t,
// or t + 16 from 512 on), "Bbt0" (main) or "1tbB" (mirror) at 512 with the version 0x01 at
// 516, and the four-byte code of page bytes 0..511 at 519 and of 528..1039 at 1047, each
// computed bit by bit from the code's definition.
#ifndef TESTS_MPF_FRAME_TABLE_PAGE_H
#define TESTS_MPF_FRAME_TABLE_PAGE_H

#include "platform/types.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace frametable {

const u32 PAGE_BYTES = 2112;

// The line parities by address bit and the column parities by bit position of 512 bytes, the
// odd ones first, each set complemented and sent most significant byte first.
inline std::vector<u8> Code(const u8* d)
{
    u32 L[18] = {}, C[6] = {};
    for (u32 a = 0; a < 512; a++)
        for (u32 bit = 0; bit < 8; bit++)
            if ((d[a] >> bit) & 1) {
                for (u32 j = 0; j < 9; j++)
                    L[2 * j + ((a >> j) & 1)] ^= 1;
                for (u32 k = 0; k < 3; k++)
                    C[2 * k + ((bit >> k) & 1)] ^= 1;
            }
    u32 e = 0, o = 0;
    for (int j = 8; j >= 0; j--) {
        e = e << 1 | L[2 * j];
        o = o << 1 | L[2 * j + 1];
    }
    e = (~(e << 3 | C[4] << 2 | C[2] << 1 | C[0])) & 0xFFFF;
    o = (~(o << 3 | C[5] << 2 | C[3] << 1 | C[1])) & 0xFFFF;
    return {static_cast<u8>(o >> 8), static_cast<u8>(o), static_cast<u8>(e >> 8), static_cast<u8>(e)};
}

// The main (or mirror) page of a socket with these bad blocks, on an 8-bit bus.
inline std::vector<u8> Expected(bool main, const std::vector<u32>& bad)
{
    std::vector<u8> p(PAGE_BYTES, 0xFF);
    std::memcpy(&p[512], main ? "Bbt0" : "1tbB", 4);
    p[516] = 0x01;
    for (u32 b : bad) {
        const u32 at = b / 4 < 512 ? b / 4 : b / 4 + 16;
        if (at < PAGE_BYTES)
            p[at] = static_cast<u8>(p[at] & ~(3u << (2 * (b % 4))));
    }
    const std::vector<u8> code0 = Code(&p[0]), code1 = Code(&p[528]);
    std::copy(code0.begin(), code0.end(), p.begin() + 519);
    std::copy(code1.begin(), code1.end(), p.begin() + 1047);
    return p;
}

} // namespace frametable

#endif
