// The table pages of the controller-ECC schemes as a chip must hold them, worked out here from
// their layouts alone: the two bits of each of the socket's bad blocks cleared at table byte
// b / 4, the signature and version where the scheme puts them, and each sector code computed
// bit by bit from its definition (the Reed-Solomon parity from the shared encoder, whose own
// vectors are tested with the codes).
#ifndef TESTS_GMPF_GMPF_TABLE_PAGE_H
#define TESTS_GMPF_GMPF_TABLE_PAGE_H

#include "codes/ReedSolomon.h"
#include "platform/types.h"

#include <cstring>
#include <vector>

namespace gmpftable {

typedef std::vector<u8> Bytes;

const u32 PAGE_BYTES = 2112;

// Line parities L[0..2m-1] by address bit and column parities C[0..5] by bit position of
// `count` bytes.
struct Parities {
    u32 L[18] = {}, C[6] = {}, P = 0;
    Parities(const u8* d, u32 count, u32 addressBits)
    {
        for (u32 a = 0; a < count; a++)
            for (u32 bit = 0; bit < 8; bit++)
                if ((d[a] >> bit) & 1) {
                    P ^= 1;
                    for (u32 j = 0; j < addressBits; j++)
                        L[2 * j + ((a >> j) & 1)] ^= 1;
                    for (u32 k = 0; k < 3; k++)
                        C[2 * k + ((bit >> k) & 1)] ^= 1;
                }
    }
    // The bits named, most significant first, as a number.
    u32 Pack(std::initializer_list<u32> bits) const
    {
        u32 v = 0;
        for (u32 b : bits)
            v = v << 1 | b;
        return v;
    }
};

// MPC8313: ~(L7..L0), ~(L15..L8), ~(C5..C0 L17 L16).
inline Bytes Mpc8313(const u8* d)
{
    const Parities p(d, 512, 9);
    const u32* L = p.L;
    const u32* C = p.C;
    return {static_cast<u8>(~p.Pack({L[7], L[6], L[5], L[4], L[3], L[2], L[1], L[0]})),
            static_cast<u8>(~p.Pack({L[15], L[14], L[13], L[12], L[11], L[10], L[9], L[8]})),
            static_cast<u8>(~p.Pack({C[5], C[4], C[3], C[2], C[1], C[0], L[17], L[16]}))};
}

// Xilinx: the three bytes of O12 * 4096 + E12, complemented on even parity.
inline Bytes Xilinx(const u8* d)
{
    const Parities p(d, 512, 9);
    const u32* L = p.L;
    const u32* C = p.C;
    const u8 b0 = static_cast<u8>(p.Pack({L[8], L[6], L[4], L[2], L[0], C[4], C[2], C[0]}));
    const u8 b1 = static_cast<u8>(p.Pack({L[1], C[5], C[3], C[1], L[16], L[14], L[12], L[10]}));
    const u8 b2 = static_cast<u8>(p.Pack({L[17], L[15], L[13], L[11], L[9], L[7], L[5], L[3]}));
    const u8 m = p.P ? 0x00 : 0xFF;
    return {static_cast<u8>(b0 ^ m), static_cast<u8>(b1 ^ m), static_cast<u8>(b2 ^ m)};
}

// i.MX over 512 bytes, low byte first.
inline Bytes Imx512(const u8* d)
{
    const Parities p(d, 512, 9);
    const u32* L = p.L;
    const u32* C = p.C;
    return {static_cast<u8>(~p.Pack({L[9], L[8], L[7], L[6], L[5], L[4], L[3], L[2]})),
            static_cast<u8>(~p.Pack({L[17], L[16], L[15], L[14], L[13], L[12], L[11], L[10]})),
            static_cast<u8>(~p.Pack({L[1], L[0], C[5], C[4], C[3], C[2], C[1], C[0]}))};
}

// i.MX over 3 bytes, low byte first.
inline Bytes Imx3(const u8* d)
{
    const Parities p(d, 3, 2);
    const u32* L = p.L;
    const u32* C = p.C;
    return {static_cast<u8>(~p.Pack({C[5], C[4], C[3], C[2], C[1], C[0], L[3], L[2]})),
            static_cast<u8>(~p.Pack({L[1], L[0]}) & 0x03)};
}

inline void Put(Bytes& page, u32 at, const Bytes& bytes)
{
    for (size_t i = 0; i < bytes.size(); i++)
        page[at + i] = bytes[i];
}

// The bits of each bad block cleared at table byte b / 4.
inline void Mark(Bytes& page, const std::vector<u32>& bad)
{
    for (u32 b : bad)
        page[b / 4] = static_cast<u8>(page[b / 4] & ~(3u << (2 * (b % 4))));
}

inline const char* Signature(bool main) { return main ? "Bbt0" : "1tbB"; }

// Scheme 291, 289 or 304's page (main or mirror) on this device's 2112-byte page.
inline Bytes NfcPage(u32 id, bool main, const std::vector<u32>& bad)
{
    Bytes p(PAGE_BYTES, 0xFF);
    const u32 sig = id == 291 ? 523 : id == 289 ? 2056 : 2059;
    std::memcpy(&p[sig], Signature(main), 4);
    p[sig + 4] = 0x01;
    Mark(p, bad);
    if (id == 291)
        Put(p, 518, Mpc8313(&p[0]));
    if (id == 289)
        for (u32 j = 0; j < 4; j++)
            Put(p, 2100 + 3 * j, Xilinx(&p[512 * j]));
    return p;
}

// Scheme 318's page: the image's page with the bits cleared and the parity of every sector at
// 2054 + 16j.
inline Bytes DaVinciPage(Bytes p, const std::vector<u32>& bad)
{
    static const ReedSolomonECC rs;
    Mark(p, bad);
    for (u32 j = 0; j < 4; j++)
        rs.Encode(&p[512 * j], &p[2054 + 16 * j]);
    return p;
}

// Scheme 173's (from the image's placeholder page) or 270's (from erased bytes) page: the
// table bytes 0..511, the signature, version and 0xFF at 512, the codes at 518 and 521.
inline Bytes ImxPage(Bytes p, bool main, const std::vector<u32>& bad)
{
    for (u32 i = 0; i < 512; i++)
        p[i] = 0xFF;
    std::memcpy(&p[512], Signature(main), 4);
    p[516] = 0x01;
    p[517] = 0xFF;
    Mark(p, bad);
    Put(p, 518, Imx512(&p[0]));
    Put(p, 521, Imx3(&p[512]));
    return p;
}

} // namespace gmpftable

#endif
