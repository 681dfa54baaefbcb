// The pages of the BCH-protected layouts as the target reads them, built here on their own
// (not through the module's code), their codes by the plain division of codes/PlainBch.h:
// scheme 267's partition-header page for a socket's bad blocks and scheme 269's page with its
// sectors' spare bytes regenerated.
#ifndef TESTS_SKIP_BCH_LAYOUT_PAGES_H
#define TESTS_SKIP_BCH_LAYOUT_PAGES_H

#include "codes/PlainBch.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <set>
#include <vector>

namespace skiptest {

typedef std::vector<u8> Bytes;

const u32 LAYOUT_MAIN = 2048;
const u32 LAYOUT_PAGES = 64;
const u32 AVAYA_BLOCK_BYTES = LAYOUT_PAGES * LAYOUT_MAIN; // main-area bytes of a block

struct AvayaPart {
    u32 start, end, length; // blocks
};

// The (n+1)-th block that is not bad.
inline u32 GoodBlock(const std::set<u32>& bad, u32 n)
{
    for (u32 b = 0;; ++b)
        if (!bad.count(b) && n-- == 0)
            return b;
}

inline void PutLe(Bytes& p, size_t at, u32 v)
{
    for (int i = 0; i < 4; i++)
        p[at + i] = static_cast<u8>(v >> (8 * i));
}

// One entry of the header: start, image length and span in bytes.
struct AvayaEntry {
    u32 start, length, span;
};

// The nine entries for partitions 1 to 9 on a socket with these bad blocks: each used
// partition from its physical start (the first from its own, each later one where the one
// before it ends) to its last block's place; an undefined one starts where the one before it
// ends, with nothing in it.
inline std::vector<AvayaEntry> AvayaEntries(const std::vector<AvayaPart>& parts, const std::set<u32>& bad)
{
    std::vector<AvayaEntry> out;
    u32 next = 0;
    for (u32 j = 0; j < 9; j++) {
        AvayaEntry e = {next, 0, 0};
        if (j < parts.size()) {
            if (j == 0)
                e.start = GoodBlock(bad, parts[0].start) * AVAYA_BLOCK_BYTES;
            e.length = parts[j].length * AVAYA_BLOCK_BYTES;
            e.span = (GoodBlock(bad, parts[j].end) + 1) * AVAYA_BLOCK_BYTES - e.start;
        }
        next = e.start + e.span;
        out.push_back(e);
    }
    return out;
}

// The header page of 2112 bytes: magic, count and entries little-endian in the first 428
// bytes, 0xFF after them; spare bytes 1-2 85 19 and each 512-byte quarter's 13 BCH bytes
// (GF(2^13), t = 8, most significant bit first) at spare bytes 16s + 3.
inline Bytes AvayaHeaderPage(const std::vector<AvayaEntry>& entries)
{
    static const char* const names[9] = {"boot1", "boot2", "ctrl", "nvdata", "k0", "k1", "root0", "root1", "AvayaFS"};
    Bytes p(LAYOUT_MAIN + 64, 0xFF);
    std::fill(p.begin(), p.begin() + 428, 0);
    PutLe(p, 0, 0xB005F1AD);
    PutLe(p, 4, 9);
    for (u32 j = 0; j < 9; j++) {
        const size_t at = 8 + 28 * j;
        PutLe(p, at, entries[j].start);
        PutLe(p, at + 4, entries[j].length);
        PutLe(p, at + 8, entries[j].span);
        std::memcpy(&p[at + 12], names[j], std::strlen(names[j]));
    }
    p[LAYOUT_MAIN + 1] = 0x85;
    p[LAYOUT_MAIN + 2] = 0x19;
    static const std::vector<int> g = codetest::PlainGenerator(13, 0x201B, 8);
    for (u32 s = 0; s < 4; s++) {
        const Bytes sector(p.begin() + 512 * s, p.begin() + 512 * (s + 1));
        const Bytes parity = codetest::PlainPack(codetest::PlainRemainder(g, codetest::PlainBits(sector, true)), true, true);
        std::copy(parity.begin(), parity.end(), p.begin() + LAYOUT_MAIN + 16 * s + 3);
    }
    return p;
}

// A page of two sectors of 1024 data and 32 spare bytes with its code regenerated: spare bytes
// 0-8 and 30-31 0xFF, 9-29 the 21 BCH bytes (GF(2^14), t = 12) of the data and spare bytes
// 0-8, least significant bit first. An all-0xFF page stays as it is.
inline Bytes SnsPage(Bytes page)
{
    if (std::count(page.begin(), page.end(), 0xFF) == static_cast<long>(page.size()))
        return page;
    static const std::vector<int> g = codetest::PlainGenerator(14, 0x4443, 12);
    for (u32 s = 0; s < 2; s++) {
        const size_t at = 1056 * s;
        std::fill(page.begin() + at + 1024, page.begin() + at + 1056, 0xFF);
        const Bytes message(page.begin() + at, page.begin() + at + 1033);
        const Bytes parity =
            codetest::PlainPack(codetest::PlainRemainder(g, codetest::PlainBits(message, false)), true, false);
        std::copy(parity.begin(), parity.end(), page.begin() + at + 1033);
    }
    return page;
}

// The 13 bytes scheme 183 writes for a sector and its three spare bytes: each 16-bit pair of
// the sector exchanged and the spare bytes reversed, then least significant bit first (GF(2^13),
// t = 8); output byte i bit j is the coefficient of x^(8i + j).
inline Bytes TableEcc(Bytes message)
{
    for (size_t i = 0; i + 1 < 512; i += 2)
        std::swap(message[i], message[i + 1]);
    std::swap(message[512], message[514]);
    static const std::vector<int> g = codetest::PlainGenerator(13, 0x201B, 8);
    return codetest::PlainPack(codetest::PlainRemainder(g, codetest::PlainBits(message, false)), false, false);
}

} // namespace skiptest

#endif
