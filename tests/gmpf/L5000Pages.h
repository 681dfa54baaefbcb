// Scheme 117's table pages as they must land, built from their layout: 0xFF but the
// signature (byte 3 zero and BB BB AC AC at 28) or the bad-block page's spare signature at
// 2084 and its 0x3F status bytes, then the seven-byte code behind each 519-byte chunk and
// the one over spare bytes 2076 .. 2104 at 2105.
#ifndef TESTS_GMPF_L5000_PAGES_H
#define TESTS_GMPF_L5000_PAGES_H

#include "bbt/SevenByteEcc.h"

#include <set>
#include <vector>

namespace l5000 {

typedef std::vector<u8> Bytes;

inline void Codes(Bytes& p)
{
    for (u32 c = 0; c < 4; c++)
        SevenByteEcc(&p[519 * c], 512, &p[519 * c + 512]);
    SevenByteEcc(&p[2076], 29, &p[2105]);
}

inline Bytes SignaturePage()
{
    Bytes p(2112, 0xFF);
    p[3] = 0x00;
    const u8 sig[4] = {0xBB, 0xBB, 0xAC, 0xAC};
    std::copy(sig, sig + 4, p.begin() + 28);
    Codes(p);
    return p;
}

template <class List>
Bytes BadBlockPage(const List& bad)
{
    Bytes p(2112, 0xFF);
    const u8 sig[4] = {0xBB, 0xBB, 0xAC, 0xAC};
    std::copy(sig, sig + 4, p.begin() + 2084);
    for (u32 b : bad)
        p[519 * (b / 256) + 2 * (b % 256) + 1] = 0x3F;
    Codes(p);
    return p;
}

// The bytes of each 16-bit pair exchanged, as the pages stand on x16 devices.
inline Bytes Swapped(Bytes p)
{
    for (size_t i = 0; i + 1 < p.size(); i += 2)
        std::swap(p[i], p[i + 1]);
    return p;
}

} // namespace l5000

#endif
