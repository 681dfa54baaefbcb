// Scheme 261's boot page as the loader reads it, for the scheme's tests and its whole job.
#ifndef TESTS_MPF_ECC_BL_BOOT_PAGE_H
#define TESTS_MPF_ECC_BL_BOOT_PAGE_H

#include "codes/HammingParity.h"

#include <algorithm>
#include <vector>

namespace mpf {

// The image's page 0 of 2048 + 64 bytes with `blockMap` (32 bytes) at byte 8, the spare area
// 0xFF but for the SmartMedia code of each 256 bytes, stored at spare byte 4q as ecc2, ecc1,
// ecc3.
inline std::vector<u8> EccBlBootPage(const u8* imagePage, const std::vector<u8>& blockMap)
{
    const u32 main = 2048, page = 2048 + 64;
    std::vector<u8> out(imagePage, imagePage + page);
    std::copy(blockMap.begin(), blockMap.end(), out.begin() + 8);
    std::fill(out.begin() + main, out.end(), 0xFF);
    for (u32 q = 0; q < 8; q++) {
        u8 ecc1, ecc2, ecc3;
        SmartMediaEcc21(&out[q * 256], &ecc1, &ecc2, &ecc3);
        out[main + 4 * q] = ecc2;
        out[main + 4 * q + 1] = ecc1;
        out[main + 4 * q + 2] = ecc3;
    }
    return out;
}

} // namespace mpf

#endif
