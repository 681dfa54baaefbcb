// Scheme 281's raw pages as they must stand, built from their layout: 10 metadata bytes, then
// per 512-byte chunk its data and 13 code bytes; the FCB's complemented byte sum and its
// parity byte per FCB byte; the DBBT header page (a template with the count, the page count
// and the checksum) and the list page (the count and the entries, 0xFF at the mark byte).
#ifndef TESTS_GMPF_IMX28_PAGES_H
#define TESTS_GMPF_IMX28_PAGES_H

#include "gmpf/Imx28Bch8.h"

#include <algorithm>
#include <vector>

namespace imx28 {

typedef std::vector<u8> Bytes;

inline void PutLe32(Bytes& p, u32 at, u32 v)
{
    for (u32 k = 0; k < 4; k++)
        p[at + k] = static_cast<u8>(v >> (8 * k));
}

// The four chunk codes of a raw page; chunk 0's covers the metadata too.
inline void ChunkCodes(Bytes& p)
{
    for (u32 c = 0; c < 4; c++)
        Imx28Bch8Chunk(&p[10 + 525 * c], &p[522 + 525 * c], 512 * c);
}

inline u32 ComplementedSum(const Bytes& p, u32 first, u32 count)
{
    u32 sum = 0;
    for (u32 i = first; i < first + count; i++)
        sum += p[i];
    return ~sum;
}

// The parity byte the FCB keeps for each of its bytes.
inline u8 Parity(u8 d)
{
    auto b = [d](int k) { return (d >> k) & 1; };
    return static_cast<u8>((b(6) ^ b(5) ^ b(3) ^ b(2)) | (b(7) ^ b(5) ^ b(4) ^ b(2) ^ b(1)) << 1 |
                           (b(7) ^ b(6) ^ b(5) ^ b(1) ^ b(0)) << 2 | (b(7) ^ b(4) ^ b(3) ^ b(0)) << 3 |
                           (b(6) ^ b(4) ^ b(3) ^ b(2) ^ b(1) ^ b(0)) << 4);
}

// Block 0 page 0 made an FCB that passes its checksum and parity check: the sum of bytes
// 16 .. 523 at 12, then the parity of each of bytes 12 .. 523 from 524 on.
inline void FcbSeal(Bytes& p)
{
    PutLe32(p, 12, ComplementedSum(p, 16, 508));
    for (u32 i = 0; i < 512; i++)
        p[524 + i] = Parity(p[12 + i]);
}

// The DBBT header page of `count` bad blocks from the image's template.
inline Bytes HeaderPage(Bytes p, u32 count)
{
    PutLe32(p, 22, count);
    PutLe32(p, 26, 4 * count / 2048 + 1);
    PutLe32(p, 10, ComplementedSum(p, 14, 508));
    ChunkCodes(p);
    return p;
}

// markAt: the erased byte at the main area's size in bus words (1024 on x16).
inline Bytes ListPage(const std::vector<u32>& bad, u32 markAt = 2048)
{
    Bytes p(2112, 0x00);
    std::fill(p.begin() + 1, p.begin() + 10, 0xFF);
    PutLe32(p, 14, static_cast<u32>(bad.size()));
    for (u32 i = 0; i < bad.size(); i++)
        PutLe32(p, 18 + 4 * i, bad[i]);
    p[markAt] = 0xFF;
    ChunkCodes(p);
    return p;
}

} // namespace imx28

#endif
