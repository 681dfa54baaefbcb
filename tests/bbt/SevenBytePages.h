// Scheme 305's boot and table pages as a chip must hold them, worked out here from the layout
// alone: the image's page with the places of logical blocks 1 to 3 (boot pages) or the other
// table block and the socket's bad blocks (table pages), and the seven-byte codes.
#ifndef TESTS_BBT_SEVEN_BYTE_PAGES_H
#define TESTS_BBT_SEVEN_BYTE_PAGES_H

#include "bbt/SevenByteEcc.h"

#include <algorithm>
#include <vector>

namespace sevenbyte {

typedef std::vector<u8> Bytes;
typedef std::vector<u32> BlockList;

inline void Code(Bytes& page, u32 from, u32 len, u32 at)
{
    SevenByteEcc(&page[from], static_cast<int>(len), &page[at]);
}

// The n-th block (from 0) that is not in the list.
inline u32 Skip(const BlockList& bad, u32 n)
{
    for (u32 b = 0;; b++)
        if (std::count(bad.begin(), bad.end(), b) == 0 && n-- == 0)
            return b;
}

// Page `page` of a boot block (logical 0 or 1) of a socket with these bad blocks.
inline Bytes BootPage(const Bytes& image, const BlockList& bad, u32 page)
{
    Bytes p = image;
    if (page < 8) {
        const u32 row = Skip(bad, 1) << 6;
        p[514] = static_cast<u8>(row);
        p[515] = static_cast<u8>(row >> 8);
        p[516] = static_cast<u8>(row >> 16);
    }
    p[517] = static_cast<u8>(Skip(bad, 2));
    p[518] = static_cast<u8>(Skip(bad, 3));
    if (!std::equal(p.begin() + 514, p.begin() + 519, image.begin() + 514))
        Code(p, 0, 520, 520);
    return p;
}

// Page 0 of table block `block` (logical 2 or 3).
inline Bytes TablePage(const Bytes& image, const BlockList& bad, u32 block)
{
    Bytes p = image;
    const u32 other = Skip(bad, block == 2 ? 3 : 2);
    p[514] = static_cast<u8>(other);
    p[515] = static_cast<u8>(other >> 8);
    BlockList sorted = bad;
    std::sort(sorted.begin(), sorted.end());
    u32 pos = 0, entries = 0;
    for (u32 b : sorted) {
        if (b == 0 || entries == 512)
            continue;
        p[pos] = static_cast<u8>(b);
        p[pos + 1] = static_cast<u8>(b >> 8);
        pos += 2;
        entries++;
        if (pos == 512)
            pos = 528;
    }
    if (pos > 0 || !std::equal(p.begin() + 514, p.begin() + 516, image.begin() + 514))
        Code(p, 0, 520, 520);
    if (pos > 512)
        Code(p, 528, 512, 1041);
    return p;
}

} // namespace sevenbyte

#endif
