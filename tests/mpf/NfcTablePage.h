// The table pages of schemes 220, 252, 160 and 184 as a chip must hold them. 220 and 252: worked out from the layout:
// every byte 0xFF but the two bits of each of the socket's bad blocks (table byte t at page
// byte t + 16 (t / 512)), "Bbt0" (main) or "1tbB" (mirror) at 512 with the version 0x01 at
// 516, and the Reed-Solomon parity of each chunk the scheme codes at 528 c + 519.
#ifndef TESTS_MPF_NFC_TABLE_PAGE_H
#define TESTS_MPF_NFC_TABLE_PAGE_H

#include "mpf/NfcRsEcc.h"

#include <cstring>
#include <vector>

namespace nfctable {

const u32 PAGE_BYTES = 2112;

// `chunks`: how many chunks carry their parity (220 all four, 252 those its table reaches).
inline std::vector<u8> Expected(bool main, const std::vector<u32>& bad, u32 chunks = 4)
{
    std::vector<u8> p(PAGE_BYTES, 0xFF);
    std::memcpy(&p[512], main ? "Bbt0" : "1tbB", 4);
    p[516] = 0x01;
    for (u32 b : bad) {
        const u32 t = b / 4;
        const u32 at = t + 16 * (t / 512);
        if (at < PAGE_BYTES)
            p[at] = static_cast<u8>(p[at] & ~(3u << (2 * (b % 4))));
    }
    for (u32 c = 0; c < chunks; c++) {
        u8 spare[16];
        calc_ecc(&p[528 * c], spare);
        std::memcpy(&p[528 * c + 519], spare + 7, 9);
    }
    return p;
}

// Scheme 160's table page: the table bytes from 0 on, "Bbt0" and the version at 512 (on a 16-bit
// device the tag and the version exchanged in pairs: 62 42 30 74 FF 01 FF), the parity of bytes
// 0..518 at 519.
template <class Blocks>
std::vector<u8> LinTable(const Blocks& bad, bool wide = false)
{
    std::vector<u8> p(PAGE_BYTES, 0xFF);
    static const u8 tag8[7] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF};
    static const u8 tag16[7] = {0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xFF};
    std::memcpy(&p[512], wide ? tag16 : tag8, 7);
    for (u32 b : bad)
        p[b / 4] = static_cast<u8>(p[b / 4] & ~(3u << (2 * (b % 4))));
    u8 spare[16];
    calc_ecc(p.data(), spare);
    std::memcpy(&p[519], spare + 7, 9);
    return p;
}

// Scheme 184's table page as programmed: two bits a block in the main area, the signature and
// a zero at the spare area's start, each sub-page's parity, then the four 528-byte chunks.
template <class Blocks>
std::vector<u8> UbootTable(bool main, const Blocks& bad)
{
    std::vector<u8> linear(PAGE_BYTES, 0xFF);
    std::memcpy(&linear[2048], main ? "Bbt0" : "1tbB", 4);
    linear[2052] = 0x00;
    for (u32 b : bad)
        linear[b / 4] = static_cast<u8>(linear[b / 4] & ~(3u << (2 * (b % 4))));
    std::vector<u8> out(PAGE_BYTES, 0xFF);
    for (u32 i = 0; i < 4; i++) {
        u8* chunk = &out[528 * i];
        std::memcpy(chunk, &linear[512 * i], 512);
        std::memcpy(chunk + 512, &linear[2048 + 16 * i], 7);
        u8 spare[16];
        calc_ecc(chunk, spare);
        std::memcpy(chunk + 519, spare + 7, 9);
    }
    return out;
}

} // namespace nfctable

#endif
