// Scheme 156's map page as a chip must hold it, worked out here from the layout alone: the
// image page with, in each 528-byte section, the data bytes at 0xFF but for the socket's bad
// blocks (two bits each, cleared), the signature in section 0, 0x01 at byte 1040 and the ten
// parity bytes at the end of each section; every other spare byte as the image has it.
#ifndef TESTS_MPF_MIXED_MAP_PAGE_H
#define TESTS_MPF_MIXED_MAP_PAGE_H

#include "codes/ReedSolomon.h"

#include <cstring>
#include <vector>

namespace mixedmap {

const u32 PAGE_BYTES = 2112;
const u32 SECTIONS = 4;
const u32 SECTION = 528;

// Page `page` of a map copy at device block `devBlock`, on a device of `devBlocks` blocks
// with 2048-byte main areas (8192 entries a page).
inline std::vector<u8> Expected(const u8* image, const std::vector<u32>& bad, u32 devBlock, u32 devBlocks = 1024,
                                u32 page = 0)
{
    static const ReedSolomonECC rs;
    std::vector<u8> p(image, image + PAGE_BYTES);
    std::memcpy(&p[514], devBlock == devBlocks - 1 ? "Bbt0" : "1tbB", 4);
    for (u32 s = 0; s < SECTIONS; s++) {
        u8* section = &p[s * SECTION];
        std::memset(section, 0xFF, 512);
        if (s == 1)
            section[512] = 0x01;
        const u32 first = page * 8192 + s * 2048;
        for (u32 b : bad) {
            if (first <= devBlocks && b >= first && b < first + 2048)
                section[(b - first) / 4] = static_cast<u8>(section[(b - first) / 4] & ~(3u << (2 * ((b - first) % 4))));
        }
        rs.Encode(section, section + 518);
    }
    return p;
}

// The spare bytes of a page that a map page leaves as the image has them: 512 and 513 of
// section 0, 512 to 517 of the others but byte 1040.
inline bool SpareKept(u32 i)
{
    const u32 s = i / SECTION, o = i % SECTION;
    if (s == 0)
        return o == 512 || o == 513;
    return o >= 512 && o < 518 && i != 1040;
}

// The page as the table scan hands it to the scheme: one 16-bit word per byte of an x8 bus.
inline std::vector<u16> AsBusWords(const std::vector<u8>& page) { return std::vector<u16>(page.begin(), page.end()); }

} // namespace mixedmap

#endif
