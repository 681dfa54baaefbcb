// The two-bit table page that the ST layouts and the SG STM table share: two bits a block in
// block order (00: bad, 11: good), the rest erased, coded in the 1 KB-sector layout.
#ifndef TESTS_BBT_TWO_BIT_TABLE_PAGE_H
#define TESTS_BBT_TWO_BIT_TABLE_PAGE_H

#include "bbt/Bch1kPageLayout.h"
#include "platform/types.h"

#include <vector>

namespace bbt {

// `Blocks`: any list of block numbers (the unit tests' lists, the job tests' sets).
template <class Blocks>
std::vector<u8> TwoBitTablePage(const Blocks& bad)
{
    std::vector<u8> p(2112, 0xFF);
    for (u32 b : bad)
        p[b / 4] = static_cast<u8>(p[b / 4] & ~(3u << (2 * (b % 4))));
    GenEccReConstruct(p.data());
    return p;
}

} // namespace bbt

#endif
