// The block-0 record pages of scheme 237 as a socket's bad blocks make them: the list page
// (magic, count and list big-endian, CRC low byte first) and the status page, each with the
// BCH-8 check bytes of its four sectors in the spare area; every other byte 0xFF.
#ifndef TESTS_BBT_RECORD_PAGES_H
#define TESTS_BBT_RECORD_PAGES_H

#include "bbt/Bch8Checks.h"
#include "bbt/RecordCrc16.h"

#include <vector>

namespace recordpages {

const unsigned PAGE_BYTES = 2112;

inline void Checks(std::vector<u8>& page)
{
    codeparams cp;
    decparams dp;
    initialize_BCH(&cp, &dp);
    for (unsigned s = 0; s < 4; s++)
        bch_compute_checks(&cp, &page[512 * s], &page[2048 + 4 + 14 * s]);
}

inline void Crc(std::vector<u8>& page, unsigned bytes)
{
    const u16 crc = RecordCrc16(page.data(), bytes);
    page[bytes] = static_cast<u8>(crc);
    page[bytes + 1] = static_cast<u8>(crc >> 8);
}

inline std::vector<u8> ListPage(const std::vector<u32>& bad)
{
    std::vector<u8> p(PAGE_BYTES, 0xFF);
    const unsigned n = static_cast<unsigned>(bad.size());
    const u8 head[] = {0xBA, 0xDD, 0xB1, 0x0C, static_cast<u8>(n >> 8), static_cast<u8>(n)};
    std::copy(head, head + 6, p.begin());
    for (unsigned k = 0; k < n; k++) {
        p[6 + 2 * k] = static_cast<u8>(bad[k] >> 8);
        p[7 + 2 * k] = static_cast<u8>(bad[k]);
    }
    Crc(p, 6 + 2 * n);
    Checks(p);
    return p;
}

inline std::vector<u8> StatusPage(unsigned n)
{
    std::vector<u8> p(PAGE_BYTES, 0xFF);
    const u8 head[] = {'S', 'T', 'A', 'T', static_cast<u8>(n >> 8), static_cast<u8>(n), 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    std::copy(head, head + sizeof head, p.begin());
    for (unsigned i = 1266; i < 1270; i++)
        p[i] = 0x00;
    Crc(p, 2020);
    Checks(p);
    return p;
}

} // namespace recordpages

#endif
