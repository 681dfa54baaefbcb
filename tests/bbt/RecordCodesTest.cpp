// The block-0 record pages' codes: the table-driven BCH-8 over GF(2^13) with its parameter
// record and encoding table, and the record CRC-16, with their vectors.
#include "bbt/Bch8Checks.h"
#include "bbt/RecordCrc16.h"
#include "codes/CodeTestData.h"
#include "codes/PlainBch.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using codetest::Bytes;
using codetest::Fill;
using codetest::Hex;

const char kGeneratorLow[] = "15 F9 14 E0 7B 0C 13 87 41 C5 C4 FB 23";

Bytes Checks(const Bytes& sector)
{
    codeparams cp;
    decparams dp;
    EXPECT_EQ(initialize_BCH(&cp, &dp), 0);
    Bytes out(BCH8_CHECK_BYTES + 1, 0xAA);
    bch_compute_checks(&cp, sector.data(), out.data());
    EXPECT_EQ(out.back(), 0xAA) << "writes exactly 13 bytes";
    out.pop_back();
    return out;
}

struct Bch8Vector {
    const char* name;
    Bytes sector;
    const char* checks;
};

Bytes LastByte(u8 v)
{
    Bytes d(512, 0x00);
    d[511] = v;
    return d;
}

class Bch8VectorTest : public ::testing::TestWithParam<Bch8Vector> {};

TEST_P(Bch8VectorTest, Checks) { EXPECT_EQ(Checks(GetParam().sector), Hex(GetParam().checks)); }

INSTANTIATE_TEST_SUITE_P(RecordCodes, Bch8VectorTest,
                         ::testing::Values(Bch8Vector{"Zeros", Fill(512, 0x00), "00 00 00 00 00 00 00 00 00 00 00 00 00"},
                                           Bch8Vector{"LastBitOne", LastByte(0x01), kGeneratorLow},
                                           Bch8Vector{"Erased", Fill(512, 0xFF),
                                                      "10 AE D1 F6 12 6C 65 3D 68 86 1A DB 4A"}),
                         [](const ::testing::TestParamInfo<Bch8Vector>& i) { return std::string(i.param.name); });

TEST(RecordCodes, Bch8IsLinearAndMatchesThePlainDivision)
{
    const Bytes a = codetest::Random(512, 7), b = codetest::Random(512, 99);
    Bytes x(512);
    for (u32 i = 0; i < 512; i++)
        x[i] = a[i] ^ b[i];
    const Bytes ca = Checks(a), cb = Checks(b), cx = Checks(x);
    for (u32 i = 0; i < BCH8_CHECK_BYTES; i++)
        EXPECT_EQ(cx[i], ca[i] ^ cb[i]) << i;

    const std::vector<int> g = codetest::PlainGenerator(13, 0x201B, 8);
    ASSERT_EQ(g.size(), 105u);
    const std::vector<int> r = codetest::PlainRemainder(g, codetest::PlainBits(a, true));
    EXPECT_EQ(Checks(a), codetest::PlainPack(r, true, true));
}

TEST(RecordCodes, ParameterRecordAndTable)
{
    codeparams cp;
    std::memset(&cp, 0x5A, sizeof cp);
    decparams dp = {0x12345678};
    ASSERT_EQ(initialize_BCH(&cp, &dp), 0);
    EXPECT_EQ(dp.reserved, 0x12345678u) << "decoder parameters are not filled";
    const u32 words[] = {cp.fieldDegree, cp.twoT, cp.checkBits, cp.generatorTerms, cp.t, cp.messageBits,
                         cp.codeBits, cp.one, cp.codeBytes, cp.messageBytes, cp.checkBytes, cp.encCodeBytes,
                         cp.encMessageBytes, cp.tableRows, cp.tableRowBytes, cp.bitsPerStep, cp.fieldOrder};
    const u32 expected[] = {13, 16, 104, 17, 8, 4096, 4200, 1, 525, 512, 13, 525, 512, 256, 13, 8, 8191};
    for (u32 i = 0; i < sizeof words / sizeof words[0]; i++)
        EXPECT_EQ(words[i], expected[i]) << "field " << i;
    EXPECT_EQ(Bytes(cp.generator, cp.generator + 13), Hex(kGeneratorLow));
    EXPECT_EQ(Bytes(cp.generator + 13, cp.generator + 16), Fill(3, 0x00));

    // Row i is (i x^104) mod g: the checks of a sector ending in the byte i.
    ASSERT_NE(cp.table_p, nullptr);
    EXPECT_EQ(Bytes(cp.table_p, cp.table_p + 13), Fill(13, 0x00));
    EXPECT_EQ(Bytes(cp.table_p + 13, cp.table_p + 26), Hex(kGeneratorLow));
    for (u32 i : {2u, 0x80u, 0xA5u, 0xFFu})
        EXPECT_EQ(Bytes(cp.table_p + 13 * i, cp.table_p + 13 * i + 13), Checks(LastByte(static_cast<u8>(i)))) << i;

    codeparams enc;
    std::memset(&enc, 0x5A, sizeof enc);
    ASSERT_EQ(build_bch_encoder(&enc), 0);
    EXPECT_EQ(std::memcmp(&enc, &cp, sizeof enc), 0);
}

TEST(RecordCodes, FieldHelpers)
{
    EXPECT_EQ(alphapower_explicit(0), 1u);
    EXPECT_EQ(alphapower_explicit(13), 0x1Bu);
    EXPECT_EQ(alphapower_explicit(8191), 1u);
    EXPECT_EQ(gfmul_explicit(0x1000, 2), 0x1Bu);
    EXPECT_EQ(gfpow_explicit(2, 13 + 8191), 0x1Bu);
    EXPECT_EQ(gfpow_explicit(0x1234, 8191), 1u);
    EXPECT_EQ(build_gf(13), 0);
    EXPECT_EQ(make_gf_tables(14), -1);
    EXPECT_EQ(make_gf_explicit(12), -1);
}

TEST(RecordCodes, Crc16)
{
    const u8 check[] = "123456789";
    EXPECT_EQ(RecordCrc16(check, 9), 0x2771);
    // An empty list page's first six bytes, and a list of blocks 5 and 1023.
    EXPECT_EQ(RecordCrc16(Hex("BA DD B1 0C 00 00").data(), 6), 0xF734);
    EXPECT_EQ(RecordCrc16(Hex("BA DD B1 0C 00 02 00 05 03 FF").data(), 10), 0x270D);
}

} // namespace
