// The shared Hamming generators against known vectors, and the parity set against a
// bit-by-bit reading of its definition.
#include "codes/HammingParity.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the three-byte Hamming generators and the HammingParity set they can be understood
// through, with fixed vectors, a bit-by-bit reference and single flipped bits. Most inputs are a
// uniform block with at most one bit changed, so the expected parities can be read off that bit's
// address. EccGen3 and make_ecc_512 leave their result in the shared ecc_gen, which the next call
// overwrites, so a result must be compared or copied out before another generator runs.
std::vector<u8> Block(u8 fill, int byte = -1, int bit = 0, u32 size = 512)
{
    std::vector<u8> b(size, fill);
    // The default of -1 leaves the fill untouched. Otherwise the bit is flipped, so on a 0xFF fill
    // it would be cleared.
    if (byte >= 0)
        b[static_cast<size_t>(byte)] = static_cast<u8>(b[static_cast<size_t>(byte)] ^ (1u << bit));
    return b;
}

std::vector<u8> Out(const u8* p) { return std::vector<u8>(p, p + 3); }

TEST(Hamming, GeneratorVectors)
{
    // In the plain code a lone set bit sets one parity of each pair: the even one where its
    // address bit is 0, the odd one where it is 1. Byte 0, bit 0 therefore gives 0x55 throughout.
    // Byte 256 changes only address bit 8, which moves the third byte from 0x55 to 0x56. Even
    // counts cancel, so erased and zeroed blocks both give 0.
    const struct {
        const char* what;
        std::vector<u8> data;
        std::vector<u8> plain, inverted, samsungS, words;
    } cases[] = {
        {"erased", Block(0xFF), {0, 0, 0}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}, {0, 0, 0}},
        {"zeros", Block(0x00), {0, 0, 0}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}, {0, 0, 0}},
        {"bit 0 of byte 0", Block(0, 0, 0), {0x55, 0x55, 0x55}, {0xAA, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA}, {0x5A, 0x55, 0x55}},
        {"bit 0 of byte 3", Block(0, 3, 0), {0x5A, 0x55, 0x55}, {0xA5, 0xAA, 0xAA}, {0xA5, 0xAA, 0xAA}, {0x55, 0x55, 0x55}},
        {"bit 0 of byte 255", Block(0, 255, 0), {0xAA, 0xAA, 0x55}, {0x55, 0x55, 0xAA}, {0x55, 0x55, 0xAA}, {0xA5, 0xAA, 0x55}},
        {"bit 0 of byte 256", Block(0, 256, 0), {0x55, 0x55, 0x56}, {0xAA, 0xAA, 0xA9}, {0xAA, 0xAA, 0xA9}, {0x5A, 0x55, 0x56}},
        {"bit 7 of byte 0", Block(0, 0, 7), {0x55, 0x55, 0xA9}, {0xAA, 0xAA, 0x56}, {0xAA, 0xAA, 0x56}, {0x5A, 0x55, 0xA9}},
        {"bit 1 of byte 0", Block(0, 0, 1), {0x55, 0x55, 0x59}, {0xAA, 0xAA, 0xA6}, {0xAA, 0xAA, 0xA6}, {0x5A, 0x55, 0x59}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EccGen3(c.data.data(), false);
        EXPECT_EQ(Out(ecc_gen), c.plain);
        EccGen3(c.data.data(), true);
        EXPECT_EQ(Out(ecc_gen), c.inverted);
        u8 out[3] = {};
        // Taken before EccGen_S runs, so that a write to ecc_gen shows up; at this point it holds
        // the inverted code.
        const u8 kept[3] = {ecc_gen[0], ecc_gen[1], ecc_gen[2]};
        EccGen_S(c.data.data(), out);
        EXPECT_EQ(Out(out), c.samsungS);
        EXPECT_EQ(Out(ecc_gen), Out(kept)) << "EccGen_S leaves ecc_gen alone";
        make_ecc_512(c.data.data());
        EXPECT_EQ(Out(ecc_gen), c.words);
    }
}

TEST(Hamming, WordWiseCodeIsThePlainCodeOfTheWordReversedData)
{
    std::vector<u8> data(512), reversed(512);
    u32 x = 12345;
    for (u32 i = 0; i < 512; i++) {
        x = x * 1103515245u + 12345u;
        data[i] = static_cast<u8>(x >> 16);
    }
    // Mirrors the bytes within each group of four: for i = 5 the source is 4 | (3 - 1) = 6.
    for (u32 i = 0; i < 512; i++)
        reversed[i] = data[(i & ~3u) | (3 - (i & 3))];
    make_ecc_512(data.data());
    // Must be copied here, because EccGen3 below replaces ecc_gen.
    const std::vector<u8> words = Out(ecc_gen);
    EccGen3(reversed.data(), false);
    EXPECT_EQ(words, Out(ecc_gen));
}

// The parity set read straight from its definition, one bit at a time.
HammingParity Reference(const std::vector<u8>& data, int m)
{
    HammingParity h = {};
    for (u32 a = 0; a < data.size(); a++) {
        for (int bit = 0; bit < 8; bit++) {
            if (!((data[a] >> bit) & 1))
                continue;
            // Each set bit toggles the overall parity and one member of each pair. Byte address 5
            // (binary 101) toggles lp bits 1, 2 and 5 for j = 0 to 2; bit number 6 (binary 110)
            // toggles cp bits 0, 3 and 5.
            h.p ^= 1;
            for (int j = 0; j < m; j++)
                h.lp ^= 1u << (2 * j + ((a >> j) & 1));
            for (int k = 0; k < 3; k++)
                h.cp = static_cast<u8>(h.cp ^ (1u << (2 * k + ((bit >> k) & 1))));
        }
    }
    return h;
}

TEST(Hamming, ParitySetMatchesItsDefinition)
{
    // m is the base-2 logarithm of size; a smaller m would make Reference ignore the upper address
    // bits.
    const struct {
        u32 size;
        int m;
    } sizes[] = {{512, 9}, {256, 8}, {128, 7}, {4, 2}};
    u32 x = 99;
    for (const auto& s : sizes) {
        for (int round = 0; round < 20; round++) {
            std::vector<u8> data(s.size);
            for (u8& b : data) {
                x = x * 1664525u + 1013904223u;
                b = static_cast<u8>(x >> 24);
            }
            HammingParity h;
            h.Compute(data.data(), s.size);
            const HammingParity r = Reference(data, s.m);
            ASSERT_EQ(h.lp, r.lp) << s.size << " bytes, round " << round;
            ASSERT_EQ(h.cp, r.cp);
            ASSERT_EQ(h.p, r.p);
            EXPECT_EQ(h.addressBits, s.m);
        }
    }
}

TEST(Hamming, ASingleBitErrorFlipsOneParityOfEachPair)
{
    std::vector<u8> data(512);
    for (u32 i = 0; i < 512; i++)
        data[i] = static_cast<u8>(i * 37 + 11);
    HammingParity base;
    base.Compute(data.data(), 512);
    // Parity is linear, so XOR with the base set leaves the parity set of the flipped bit alone,
    // whatever the data. 255 and 256 differ in all nine address bits.
    for (u32 a : {0u, 1u, 170u, 255u, 256u, 511u}) {
        for (int bit : {0, 3, 7}) {
            std::vector<u8> flipped = data;
            flipped[a] = static_cast<u8>(flipped[a] ^ (1u << bit));
            HammingParity h;
            h.Compute(flipped.data(), 512);
            // For a = 256 this builds 0x25555: the even parity for address bits 0 to 7 and LP17
            // for bit 8.
            u32 lpExpected = 0;
            for (int j = 0; j < 9; j++)
                lpExpected |= 1u << (2 * j + ((a >> j) & 1));
            u32 cpExpected = 0;
            for (int k = 0; k < 3; k++)
                cpExpected |= 1u << (2 * k + ((bit >> k) & 1));
            EXPECT_EQ(h.lp ^ base.lp, lpExpected) << a << "." << bit;
            EXPECT_EQ(static_cast<u32>(h.cp ^ base.cp), cpExpected) << a << "." << bit;
        }
    }
}

TEST(Hamming, EvenAndOddTwelveBitWords)
{
    HammingParity h;
    std::vector<u8> data = Block(0, 0, 0);
    h.Compute(data.data(), 512);
    EXPECT_EQ(h.E12(), 0xFFFu);
    EXPECT_EQ(h.O12(), 0x000u);
    data = Block(0, 511, 7);
    // The same object is used again, so Compute has to start afresh: parities kept from the first
    // block would leave E12 non-zero.
    h.Compute(data.data(), 512);
    EXPECT_EQ(h.E12(), 0x000u);
    EXPECT_EQ(h.O12(), 0xFFFu);
    // A 256-byte block has no LP16 or LP17.
    data = Block(0, 0, 0, 256);
    h.Compute(data.data(), 256);
    // Eight line pairs and three column pairs fill 11 bits, so bit 11 stays clear.
    EXPECT_EQ(h.E12(), 0x7FFu);
    EXPECT_EQ(h.LP(16), 0u);
}

// The SmartMedia code of 256 bytes: known vectors, and a flipped bit changes one parity of
// each of the eleven pairs.
TEST(Hamming, SmartMediaEcc21Vectors)
{
    std::vector<u8> abc(256, 0);
    abc[0] = 'a';
    abc[1] = 'b';
    abc[2] = 'c';
    // Clearing one bit of an all-ones block gives the same code as setting that bit in a zeroed
    // block, because the full block adds nothing to any parity.
    std::vector<u8> lastFE(256, 0xFF);
    lastFE[255] = 0xFE;
    const struct {
        const char* what;
        std::vector<u8> data;
        std::vector<u8> ecc; // ecc1, ecc2, ecc3
    } cases[] = {
        {"erased", Block(0xFF, -1, 0, 256), {0xFF, 0xFF, 0xFF}},
        {"zeros", Block(0x00, -1, 0, 256), {0xFF, 0xFF, 0xFF}},
        {"bit 0 of byte 0", Block(0x00, 0, 0, 256), {0xAA, 0xAA, 0xAB}},
        {"abc", abc, {0xFF, 0xFC, 0xC3}},
        {"bit 0 of the last byte clear", lastFE, {0x55, 0x55, 0xAB}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> out(3, 0);
        SmartMediaEcc21(c.data.data(), &out[0], &out[1], &out[2]);
        EXPECT_EQ(out, c.ecc);
    }
    const std::vector<u8> base = abc;
    u8 e1, e2, e3;
    SmartMediaEcc21(base.data(), &e1, &e2, &e3);
    for (const int byte : {0, 77, 255}) {
        for (const int bit : {0, 3, 7}) {
            SCOPED_TRACE("byte " + std::to_string(byte) + " bit " + std::to_string(bit));
            std::vector<u8> d = base;
            d[static_cast<size_t>(byte)] = static_cast<u8>(d[static_cast<size_t>(byte)] ^ (1u << bit));
            u8 f1, f2, f3;
            SmartMediaEcc21(d.data(), &f1, &f2, &f3);
            // Joins the three differences into 24 bits so one population count covers them: eight
            // line pairs and three column pairs make 11 changes.
            const u32 diff = (static_cast<u32>(e1 ^ f1) << 16) | (static_cast<u32>(e2 ^ f2) << 8) | (e3 ^ f3);
            EXPECT_EQ(__builtin_popcount(diff), 11);
            // The low two bits of the third byte carry no parity, so no data change may reach
            // them.
            EXPECT_EQ((e3 ^ f3) & 0x03, 0);
        }
    }
}

} // namespace
