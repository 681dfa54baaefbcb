// The six-byte Monahans code: its vectors, the byte-order rule of its two types, and a
// reading of its definition bit by bit over random sectors.
#include "bbt/ECC_Monahans_6BYTE.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

typedef std::vector<u8> Bytes;

Bytes Sector(u8 fill, int byte = -1, int bit = 0)
{
    Bytes s(512, fill);
    if (byte >= 0)
        s[static_cast<size_t>(byte)] = static_cast<u8>(s[static_cast<size_t>(byte)] ^ (1u << bit));
    return s;
}

Bytes Random(u32 seed)
{
    Bytes s(512);
    for (u8& b : s) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<u8>(seed >> 16);
    }
    return s;
}

Bytes Code(const Bytes& data, u8 type)
{
    Bytes ecc(6);
    ECC_Monahans_6BYTE(data.data(), ecc.data(), type);
    return ecc;
}

// The code as its definition reads: words, their even and odd halves, each parity as the XOR
// of the bits it names, the 22 bits of each set interleaved and stored low byte first.
Bytes Reference(const Bytes& data, u8 type)
{
    u32 half[2][256];
    for (u32 i = 0; i < 256; i++) {
        const u32 w = type == 2 ? 256u * data[2 * i] + data[2 * i + 1] : data[2 * i] + 256u * data[2 * i + 1];
        half[0][i] = half[1][i] = 0;
        for (u32 k = 0; k < 8; k++)
            for (u32 s = 0; s < 2; s++)
                half[s][i] |= ((w >> (2 * k + s)) & 1) << k;
    }
    u64 v = 0;
    for (u32 s = 0; s < 2; s++) {
        // bit index within the byte (cp) or byte index (lp) with bit k equal to want
        auto cp = [&](u32 k, u32 want) {
            u32 x = 0;
            for (u32 i = 0; i < 256; i++)
                for (u32 b = 0; b < 8; b++)
                    if (((b >> k) & 1) == want)
                        x ^= (half[s][i] >> b) & 1;
            return x;
        };
        auto lp = [&](u32 k, u32 want) {
            u32 x = 0;
            for (u32 i = 0; i < 256; i++)
                if (((i >> k) & 1) == want)
                    for (u32 b = 0; b < 8; b++)
                        x ^= (half[s][i] >> b) & 1;
            return x;
        };
        std::vector<u32> bits;
        for (u32 want = 0; want < 2; want++) {
            for (u32 k = 0; k < 3; k++)
                bits.push_back(cp(k, want));
            for (u32 k = 0; k < 8; k++)
                bits.push_back(lp(k, want));
        }
        for (u32 m = 0; m < bits.size(); m++)
            v |= static_cast<u64>(bits[m]) << (2 * m + s);
    }
    Bytes ecc(6);
    for (u32 b = 0; b < 6; b++)
        ecc[b] = static_cast<u8>(v >> (8 * b));
    return ecc;
}

TEST(MonahansEcc, Vectors)
{
    const struct {
        const char* what;
        Bytes data;
        u8 type;
        Bytes ecc;
    } cases[] = {
        {"zeros, x8", Sector(0x00), 1, {0, 0, 0, 0, 0, 0}},
        {"zeros, x16", Sector(0x00), 2, {0, 0, 0, 0, 0, 0}},
        {"erased, x8", Sector(0xFF), 1, {0, 0, 0, 0, 0, 0}},
        {"erased, x16", Sector(0xFF), 2, {0, 0, 0, 0, 0, 0}},
        // bit 0 of word 0, even set bit 0: CP0 CP2 CP4 and the even line parities
        {"bit 0 of byte 0, x8", Sector(0x00, 0, 0), 1, {0x55, 0x55, 0x15, 0x00, 0x00, 0x00}},
        // bit 8 of word 0, even set bit 4: CP0 CP2 CP5 and the even line parities
        {"bit 0 of byte 0, x16", Sector(0x00, 0, 0), 2, {0x45, 0x55, 0x15, 0x04, 0x00, 0x00}},
        // bit 1 of word 0 is bit 0 of the odd set: the same bits one place up
        {"bit 1 of byte 0, x8", Sector(0x00, 0, 1), 1, {0xAA, 0xAA, 0x2A, 0x00, 0x00, 0x00}},
        // word 255, bit 0: the odd line parities LP1 .. LP15 with CP0 CP2 CP4
        {"bit 0 of byte 510, x8", Sector(0x00, 510, 0), 1, {0x15, 0x00, 0x00, 0x50, 0x55, 0x05}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Code(c.data, c.type), c.ecc);
        EXPECT_EQ(Reference(c.data, c.type), c.ecc) << "the reference reading agrees";
    }
}

TEST(MonahansEcc, RandomSectorsFollowTheDefinitionAndTheTypesDifferByTheWordOrder)
{
    for (u32 seed = 1; seed <= 24; seed++) {
        SCOPED_TRACE(seed);
        const Bytes data = Random(seed);
        Bytes swapped = data;
        for (u32 i = 0; i < 512; i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        EXPECT_EQ(Code(data, 1), Reference(data, 1));
        EXPECT_EQ(Code(data, 2), Reference(data, 2));
        EXPECT_EQ(Code(data, 1), Code(swapped, 2));
        EXPECT_EQ(Code(data, 1)[5] & 0xF0, 0);
    }
}

TEST(MonahansEcc, WritesSixBytesAndLeavesTheSectorAlone)
{
    const Bytes data = Random(99);
    const Bytes kept = data;
    u8 out[8];
    for (u8 type : {1, 2}) {
        std::fill(out, out + 8, 0xA5);
        ECC_Monahans_6BYTE(data.data(), out, type);
        EXPECT_EQ(out[6], 0xA5);
        EXPECT_EQ(out[7], 0xA5);
        EXPECT_EQ(data, kept);
    }
}

} // namespace
