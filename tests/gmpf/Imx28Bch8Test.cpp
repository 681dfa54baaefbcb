// The i.MX28 chunk code: its vectors, single-bit messages against the remainders of x^k, chunk
// 0 with its metadata, and random chunks against the plain division.
#include "gmpf/Imx28Bch8.h"
#include "codes/CodeTestData.h"
#include "codes/PlainBch.h"

#include <gtest/gtest.h>

namespace {

using codetest::Bytes;
using codetest::Hex;

// A chunk as the page holds it: for chunk 0, 10 metadata bytes and then the data.
struct Chunk {
    Bytes bytes;   // metadata (chunk 0 only) and data
    u32 offset;    // the chunk's offset in the main area
};

Chunk Make(u32 offset, u8 data, u8 metadata = 0)
{
    Chunk c{Bytes(IMX28_CHUNK_DATA_BYTES, data), offset};
    if (offset == 0)
        c.bytes.insert(c.bytes.begin(), IMX28_METADATA_BYTES, metadata);
    return c;
}

Bytes Ecc(const Chunk& c)
{
    Bytes out(IMX28_BCH8_ECC_BYTES + 2, 0xAA);
    const u8* data = c.bytes.data() + (c.offset == 0 ? IMX28_METADATA_BYTES : 0);
    Imx28Bch8Chunk(data, out.data() + 1, c.offset);
    EXPECT_EQ(out.front(), 0xAA);
    EXPECT_EQ(out.back(), 0xAA) << "writes exactly 13 bytes";
    return Bytes(out.begin() + 1, out.end() - 1);
}

// The plain division: byte 0 bit 0 first, remainder from x^103 down, each byte from bit 0.
Bytes Plain(const Bytes& message)
{
    static const std::vector<int> g = codetest::PlainGenerator(13, 0x201B, 8);
    return codetest::PlainPack(codetest::PlainRemainder(g, codetest::PlainBits(message, false)), true, false);
}

struct EccRow {
    const char* name;
    Chunk chunk;
    const char* ecc;
};

class Imx28Bch8Vector : public ::testing::TestWithParam<EccRow> {};

TEST_P(Imx28Bch8Vector, Ecc) { EXPECT_EQ(Ecc(GetParam().chunk), Hex(GetParam().ecc)); }

INSTANTIATE_TEST_SUITE_P(
    Imx28Bch8, Imx28Bch8Vector,
    ::testing::Values(EccRow{"ZeroChunk0", Make(0, 0x00), "00 00 00 00 00 00 00 00 00 00 00 00 00"},
                      EccRow{"ZeroChunk1", Make(512, 0x00), "00 00 00 00 00 00 00 00 00 00 00 00 00"},
                      // The 512-byte erased chunk of the text-stored t = 8 generator's encoder.
                      EccRow{"ErasedChunk3", Make(1536, 0xFF), "08 75 8B 6F 48 36 A6 BC 16 61 58 DB 52"}),
    [](const ::testing::TestParamInfo<EccRow>& i) { return std::string(i.param.name); });

// Flipping byte 0 bit 0 (m_(K-1)) adds the remainder of x^(K+103); byte 0 bit 7 that of
// x^(K+96). Both are single-bit messages, so the ECC is that remainder itself on top of the
// chunk's own code.
struct FlipRow {
    const char* name;
    u32 offset;
    u32 bit; // of byte 0
};

class Imx28Bch8Flip : public ::testing::TestWithParam<FlipRow> {};

TEST_P(Imx28Bch8Flip, AddsTheRemainderOfThePower)
{
    const FlipRow& row = GetParam();
    Chunk c = Make(row.offset, 0x00);
    for (size_t i = 0; i < c.bytes.size(); i++)
        c.bytes[i] = static_cast<u8>(i * 37 + 11);
    const Bytes before = Ecc(c);
    c.bytes[0] ^= static_cast<u8>(1u << row.bit);
    const Bytes after = Ecc(c);

    // x^(K + 103 - bit) mod g(x): the message whose highest coefficient only is set, `bit`
    // places lower.
    const u32 k = 8 * static_cast<u32>(c.bytes.size());
    std::vector<int> power(k, 0);
    power[row.bit] = 1;
    static const std::vector<int> g = codetest::PlainGenerator(13, 0x201B, 8);
    const Bytes expected = codetest::PlainPack(codetest::PlainRemainder(g, power), true, false);
    ASSERT_EQ(expected.size(), before.size());
    for (u32 i = 0; i < IMX28_BCH8_ECC_BYTES; i++)
        EXPECT_EQ(static_cast<u8>(before[i] ^ after[i]), expected[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Imx28Bch8, Imx28Bch8Flip,
                         ::testing::Values(FlipRow{"Chunk0Bit0", 0, 0}, FlipRow{"Chunk0Bit7", 0, 7},
                                           FlipRow{"Chunk2Bit0", 1024, 0}, FlipRow{"Chunk2Bit7", 1024, 7}),
                         [](const ::testing::TestParamInfo<FlipRow>& i) { return std::string(i.param.name); });

TEST(Imx28Bch8, ChunkZeroTakesItsMetadata)
{
    const Bytes data = codetest::Random(IMX28_CHUNK_DATA_BYTES, 5);
    Chunk later{data, 512};
    Chunk first{data, 0};
    first.bytes.insert(first.bytes.begin(), IMX28_METADATA_BYTES, 0x00);
    EXPECT_EQ(Ecc(first), Ecc(later)) << "zero metadata are leading zeros of the message";
    first.bytes[9] = 0x01;
    EXPECT_NE(Ecc(first), Ecc(later));
    EXPECT_EQ(Ecc(first), Plain(first.bytes));
}

TEST(Imx28Bch8, RandomChunksMatchThePlainDivision)
{
    for (u32 seed = 1; seed <= 4; seed++) {
        const Chunk first{codetest::Random(IMX28_METADATA_BYTES + IMX28_CHUNK_DATA_BYTES, seed), 0};
        const Chunk later{codetest::Random(IMX28_CHUNK_DATA_BYTES, seed + 10), 512 * seed};
        EXPECT_EQ(Ecc(first), Plain(first.bytes)) << seed;
        EXPECT_EQ(Ecc(later), Plain(later.bytes)) << seed;
    }
}

} // namespace
