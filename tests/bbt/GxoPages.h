// Scheme 300's table page as a socket's tables make it: the header with its offsets, counts
// and byte sums, the bad-block table (0xFF good, 0x00 bad, 0x01 substituted), the substitute
// table (0xFFFF none), all little-endian, and the spare area's "BM", 0, 1052, sector codes and
// sum; every other byte 0xFF.
#ifndef TESTS_BBT_GXO_PAGES_H
#define TESTS_BBT_GXO_PAGES_H

#include "codes/HammingParity.h"

#include <map>
#include <vector>

namespace gxopages {

const unsigned PAGE_BYTES = 2112;
const unsigned MAIN_BYTES = 2048;
const unsigned SPARE_BYTES = 64;
const unsigned ENTRIES = 340;

inline void Le(std::vector<u8>& p, unsigned at, unsigned v, unsigned bytes)
{
    for (unsigned i = 0; i < bytes; i++)
        p[at + i] = static_cast<u8>(v >> (8 * i));
}

inline unsigned Sum(const std::vector<u8>& p, unsigned from, unsigned count)
{
    unsigned s = 0;
    for (unsigned i = from; i < from + count; i++)
        s += p[i];
    return s;
}

// The page of a socket whose tables differ from "all good, no substitute" in these entries.
inline std::vector<u8> TablePage(const std::map<unsigned, u8>& bbt, const std::map<unsigned, u16>& sbt)
{
    std::vector<u8> p(PAGE_BYTES, 0xFF);
    p[0] = 'B';
    p[1] = 'B';
    p[2] = 'M';
    p[3] = 0;
    Le(p, 4, 32, 4);
    Le(p, 8, 372, 4);
    Le(p, 12, 340, 2);
    Le(p, 14, 50, 2);
    Le(p, 16, 260, 2);
    Le(p, 18, 60, 2);
    for (const auto& e : bbt)
        p[32 + e.first] = e.second;
    for (const auto& e : sbt)
        Le(p, 372 + 2 * e.first, e.second, 2);
    Le(p, 20, Sum(p, 32, ENTRIES), 4);
    Le(p, 24, Sum(p, 372, 2 * ENTRIES), 4);
    Le(p, 28, Sum(p, 0, 28), 4);
    const unsigned spare = MAIN_BYTES;
    p[spare + 6] = 'B';
    p[spare + 7] = 'M';
    Le(p, spare + 8, 0, 2);
    Le(p, spare + 12, 1052, 4);
    for (unsigned s = 0; s < 4; s++)
        EccGen_S(&p[512 * s], &p[spare + 2 + 16 * s]);
    Le(p, spare + SPARE_BYTES - 2, Sum(p, spare, SPARE_BYTES - 2) & 0xFFFF, 2);
    return p;
}

} // namespace gxopages

#endif
