// The pages the table skips write, as the target reads them, built here bit by bit and byte
// by byte on their own (not through the module's code): the Mode4 and Mode5 table page, the
// PalmOne record and the HCC EFFS list page, each for a socket's listed bad blocks; the
// Windows CE BBFI and the emFile storage layer's spare area; the DPS page.
#ifndef TESTS_SKIP_EXPECTED_PAGES_H
#define TESTS_SKIP_EXPECTED_PAGES_H

#include "platform/types.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace skiptest {

typedef std::vector<u8> Bytes;
typedef std::vector<u32> Blocks;

const u32 LAYOUT_PAGE_BYTES = 2112; // a page with its spare area

inline void Le32(Bytes& p, size_t at, u32 v)
{
    for (int i = 0; i < 4; i++)
        p[at + i] = static_cast<u8>(v >> (8 * i));
}

// The table page of scheme 53 (countBytes 1) or 72 (countBytes 2).
inline Bytes TablePage(const char* signature, u32 countBytes, const Blocks& bad)
{
    Bytes p(LAYOUT_PAGE_BYTES, 0xFF);
    std::memcpy(p.data(), signature, 13);
    p[13] = 0x00;
    const u32 count = static_cast<u32>(bad.size()) + 1;
    p[16] = static_cast<u8>(count);
    u32 at = 17;
    if (countBytes == 2)
        p[at++] = static_cast<u8>(count >> 8);
    p[at++] = 0x00;
    p[at++] = 0x00;
    for (u32 b : bad) {
        p[at++] = static_cast<u8>(b);
        p[at++] = static_cast<u8>(b >> 8);
    }
    return p;
}
inline Bytes Mode4Table(const Blocks& bad) { return TablePage("NAND128MMODE4", 1, bad); }
inline Bytes Mode5Table(const Blocks& bad) { return TablePage("NAND002GMODE5", 2, bad); }

// CRC-32/MPEG-2 of the first n bytes: the record's CRC of a main area whose last four bytes
// are 0xFF.
inline u32 Mpeg2Crc(const Bytes& bytes, size_t n)
{
    u32 r = 0xFFFFFFFF;
    for (size_t i = 0; i < n; i++) {
        r ^= u32(bytes[i]) << 24;
        for (int k = 0; k < 8; k++)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    }
    return r;
}

// Scheme 39's record page (a main area of `main` bytes; the CRC at spare bytes 1-4 of a
// 2048-byte main area, at the spare's start otherwise).
inline Bytes RecordPage(const Blocks& bad, u32 main = 2048, u32 pageBytes = LAYOUT_PAGE_BYTES)
{
    Bytes p(pageBytes, 0xFF);
    const u8 head[4] = {0xCE, 0xFA, 0xAD, 0xBA};
    std::copy(head, head + 4, p.begin());
    Le32(p, 4, static_cast<u32>(bad.size()));
    size_t at = 8;
    for (u32 b : bad) {
        Le32(p, at, b & 0xFFFF);
        at += 4;
    }
    const u8 tail[4] = {0xAF, 0xDE, 0xFE, 0xCA};
    std::copy(tail, tail + 4, p.begin() + at);
    Le32(p, main == 2048 ? main + 1 : main, Mpeg2Crc(p, main - 4));
    return p;
}

// Scheme 166's CRC (reflected 0x00011021, register 1, no final XOR) of bytes [from, to).
inline u32 HccCrc(const Bytes& p, size_t from, size_t to)
{
    u32 r = 1;
    for (size_t i = from; i < to; i++)
        for (int k = 0; k < 8; k++)
            r = ((r ^ (p[i] >> k)) & 1) ? (r >> 1) ^ 0x84088000u : r >> 1;
    return r;
}

// The XOR of (k + 1) x 0xFFFF over the set bits k of the first n bytes.
inline u32 PositionCode(const Bytes& p, size_t n)
{
    u32 code = 0;
    for (u32 k = 0; k < 8 * n; k++)
        if ((p[k / 8] >> (k % 8)) & 1)
            code ^= (k + 1) * 0xFFFFu;
    return code;
}

// Scheme 166's list page.
inline Bytes ListPage(const Blocks& bad)
{
    Bytes p(LAYOUT_PAGE_BYTES, 0xFF);
    const u8 sig[4] = {0x42, 0x23, 0x1A, 0xBB};
    std::copy(sig, sig + 4, p.begin());
    p[8] = static_cast<u8>(bad.size());
    p[9] = static_cast<u8>(bad.size() >> 8);
    for (size_t j = 0; j < bad.size(); j++) {
        p[10 + 2 * j] = static_cast<u8>(bad[j]);
        p[11 + 2 * j] = static_cast<u8>(bad[j] >> 8);
    }
    Le32(p, 4, HccCrc(p, 8, 2048));
    Le32(p, 2052, PositionCode(p, 2048));
    const u8 spare[4] = {0x53, 0x74, 0x98, 0x78};
    std::copy(spare, spare + 4, p.begin() + 2056);
    return p;
}

// Scheme 16's BBFI pages 1-63 of this device (P = 2048 words: block b's entry at bytes 2 + 2b,
// block 1023's in the first page's spare bytes 0-1): the count (0xFFFF: not written) and the
// entries other than FF FF.
inline Bytes BbfiBytes(u32 count, const std::map<u32, u32>& entries)
{
    Bytes p(63 * LAYOUT_PAGE_BYTES, 0xFF);
    p[0] = static_cast<u8>(count);
    p[1] = static_cast<u8>(count >> 8);
    for (const auto& e : entries) {
        p[2 + 2 * e.first] = static_cast<u8>(e.second);
        p[3 + 2 * e.first] = static_cast<u8>(e.second >> 8);
    }
    return p;
}

// The emFile storage layer's code of a 256-byte sector, parity by parity: bits 23-18 the
// complemented column parities CP5..CP0, bits 15-0 the complemented line parities LP15..LP8,
// LP7 LP6 LP5 LP4 LP2 LP3 LP0 LP1.
inline u32 SeggerSectorCode(const u8* sector)
{
    u32 lp[16] = {}, cp[6] = {};
    for (u32 a = 0; a < 256; a++) {
        for (u32 bit = 0; bit < 8; bit++) {
            const u32 v = (sector[a] >> bit) & 1;
            for (u32 j = 0; j < 8; j++)
                lp[2 * j + ((a >> j) & 1)] ^= v;
            for (u32 k = 0; k < 3; k++)
                cp[2 * k + ((bit >> k) & 1)] ^= v;
        }
    }
    const int low[8] = {7, 6, 5, 4, 2, 3, 0, 1};
    u32 code = 0;
    for (int k = 5; k >= 0; k--)
        code = (code << 1) | (cp[k] ^ 1);
    code <<= 2;
    for (int i = 15; i >= 8; i--)
        code = (code << 1) | (lp[i] ^ 1);
    for (int i : low)
        code = (code << 1) | (lp[i] ^ 1);
    return code;
}

// A block-0 page of scheme 310: the image's page with the eight sector codes in its spare area
// (group g: image bytes 0-7, F0 F1, image byte 11, F2, E1, image byte 12, E2, E0; E the code of
// sector 2g, F of 2g + 1, byte 2 of each with bits 1 and 0 set).
inline Bytes SeggerPage(const u8* image)
{
    Bytes p(image, image + LAYOUT_PAGE_BYTES);
    u8* spare = p.data() + 2048;
    const u8* in = image + 2048;
    for (u32 g = 0; g < 4; g++) {
        const u32 e = SeggerSectorCode(image + 512 * g), f = SeggerSectorCode(image + 512 * g + 256);
        u8* s = spare + 16 * g;
        const u8* i = in + 16 * g;
        const u8 group[8] = {u8(f), u8(f >> 8), i[11], u8((f >> 16) | 3), u8(e >> 8), i[12], u8((e >> 16) | 3), u8(e)};
        std::copy(group, group + 8, s + 8);
    }
    return p;
}

inline u32 GetLe32At(const Bytes& p, size_t at)
{
    return u32(p[at]) | u32(p[at + 1]) << 8 | u32(p[at + 2]) << 16 | u32(p[at + 3]) << 24;
}

// The DPS sector code, parity by parity over 512 bytes: the complement of LP1 LP0 CP5..CP0 |
// LP17..LP10 | LP9..LP2.
inline u32 DpsSectorCode(const u8* sector)
{
    u32 lp[18] = {}, cp[6] = {};
    for (u32 a = 0; a < 512; a++)
        for (u32 bit = 0; bit < 8; bit++) {
            const u32 v = (sector[a] >> bit) & 1;
            for (u32 j = 0; j < 9; j++)
                lp[2 * j + ((a >> j) & 1)] ^= v;
            for (u32 k = 0; k < 3; k++)
                cp[2 * k + ((bit >> k) & 1)] ^= v;
        }
    u32 code = (lp[1] << 1) | lp[0];
    for (int k = 5; k >= 0; k--)
        code = (code << 1) | cp[k];
    for (int i = 17; i >= 2; i--)
        code = (code << 1) | lp[i];
    return ~code & 0xFFFFFF;
}

// Page offset of DPS block entry j (0-15).
inline size_t DpsEntryAt(u32 j) { return j < 9 ? 104 + 48 * j : j < 15 ? 120 + 48 * j : 840; }

// Scheme 84's DPS page for a socket with these bad blocks (ascending), from the image's page:
// the block number at 52 counted past them, their count at 68, the leading increasing run of
// entries 0-13 counted past them, entry 15 counted down past them, each sector's code made
// again.
inline Bytes DpsPage(const u8* image, const Blocks& bad)
{
    Bytes p(image, image + LAYOUT_PAGE_BYTES);
    u32 v = GetLe32At(p, 52);
    for (u32 b : bad)
        if (b <= v)
            v++;
        else
            break;
    Le32(p, 52, v);
    Le32(p, 68, static_cast<u32>(bad.size()));
    u32 e[16];
    for (u32 j = 0; j < 16; j++)
        e[j] = GetLe32At(p, DpsEntryAt(j));
    u32 run = 1;
    while (run < 14 && e[run] > e[run - 1])
        run++;
    for (u32 b : bad)
        for (u32 j = 0; j < run; j++)
            if (b <= e[j])
                e[j]++;
    for (size_t i = bad.size(); i > 0; i--)
        if (bad[i - 1] >= e[15])
            e[15]--;
    for (u32 j = 0; j < run; j++)
        Le32(p, DpsEntryAt(j), e[j]);
    Le32(p, DpsEntryAt(15), e[15]);
    for (u32 s = 0; s < 4; s++) {
        const u32 code = DpsSectorCode(&p[528 * s]);
        p[528 * s + 518] = static_cast<u8>(code);
        p[528 * s + 519] = static_cast<u8>(code >> 8);
        p[528 * s + 520] = static_cast<u8>(code >> 16);
    }
    return p;
}

// At most the 20 bad blocks a list keeps.
inline Blocks Listed(const Blocks& bad) { return Blocks(bad.begin(), bad.begin() + std::min<size_t>(bad.size(), 20)); }

} // namespace skiptest

#endif
