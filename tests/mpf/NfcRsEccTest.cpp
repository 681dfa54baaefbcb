// The controllers' Reed-Solomon code over GF(2^9): its vectors, its field tables against the
// field's rule, and the encoder against the register written out from the tables, symbol by
// symbol, on pseudo-random chunks.
#include "mpf/NfcRsEcc.h"

#include "codes/CodeTestData.h"
#include "common/RigHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using codetest::Bytes;
using codetest::Hex;
using codetest::Random;

// 512 main bytes of `fill`, then the seven spare bytes given.
Bytes Chunk(u8 fill, const Bytes& spare7)
{
    Bytes b(NFC_RS_DATA_BYTES, fill);
    for (size_t i = 0; i < spare7.size() && i < 7; i++)
        b[512 + i] = spare7[i];
    return b;
}

Bytes Parity(const Bytes& data)
{
    Bytes spare(NFC_RS_SPARE_BYTES, 0x5A);
    EXPECT_EQ(calc_ecc(data.data(), spare.data()), 0);
    return Bytes(spare.begin() + NFC_RS_SPARE_PARITY_AT, spare.end());
}

// The encoder as a register of eight cells fed through the logarithm and antilogarithm tables.
Bytes ParityFromTables(const Bytes& data)
{
    static const u32 logG[8] = {36, 427, 227, 130, 112, 121, 209, 400}; // g0 .. g7
    u32 bits[4152];
    for (u32 b = 0; b < 519; b++)
        for (u32 k = 0; k < 8; k++)
            bits[8 * b + k] = ((data[b] ^ 0xFF) >> k) & 1;
    u32 r[8] = {};
    for (u32 j = 0; j < 462; j++) {
        u32 s = 0;
        for (u32 k = 0; k < 9 && 9 * j + k < 4152; k++)
            s |= bits[9 * j + k] << k;
        const u32 fb = s ^ r[7];
        const u32 h = gf2dec[fb];
        for (u32 c = 7; c > 0; c--)
            r[c] = r[c - 1] ^ (h ? dec2gf[(h + logG[c]) % 511] : 0);
        r[0] = h ? dec2gf[(h + logG[0]) % 511] : 0;
    }
    u32 stream[72];
    for (u32 c = 0; c < 8; c++)
        for (u32 k = 0; k < 9; k++)
            stream[9 * c + k] = (r[7 - c] >> k) & 1;
    Bytes out(9, 0);
    for (u32 i = 0; i < 72; i++)
        out[i / 8] = static_cast<u8>(out[i / 8] | (stream[i] << (i % 8)));
    for (u8& b : out)
        b = static_cast<u8>(~b);
    return out;
}

struct Vector {
    std::string what;
    Bytes data;
    const char* parity;
};

void PrintTo(const Vector& v, std::ostream* os) { *os << '"' << v.what << '"'; }

struct NfcRsVectors : ::testing::TestWithParam<Vector> {};

TEST_P(NfcRsVectors, ParityBytes)
{
    const Vector& v = GetParam();
    EXPECT_EQ(Parity(v.data), Hex(v.parity));
    EXPECT_EQ(ParityFromTables(v.data), Hex(v.parity));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, NfcRsVectors,
    ::testing::Values(Vector{"erased", Chunk(0xFF, {}), "FF FF FF FF FF FF FF FF FF"},
                      Vector{"zeros", Chunk(0x00, Bytes(7, 0x00)), "0F BD B0 78 C0 40 41 B5 28"},
                      Vector{"main signature", Chunk(0xFF, Hex("42 62 74 30 01 FF FF")),
                             "C8 7C A1 AC F5 D9 62 B7 EB"},
                      Vector{"mirror signature", Chunk(0xFF, Hex("31 74 62 42 01 FF FF")),
                             "C8 2B 8B C6 30 9A EB 9B 35"},
                      Vector{"main signature, block 5 bad", [] {
                                 Bytes b = Chunk(0xFF, Hex("42 62 74 30 01 FF FF"));
                                 b[1] = 0xF3;
                                 return b;
                             }(),
                             "C3 E2 DF 9D 10 65 D1 FD FB"}),
    [](const ::testing::TestParamInfo<Vector>& i) { return testcommon::TestName(i.param.what); });

TEST(NfcRsCode, FieldTablesFollowTheFieldRule)
{
    EXPECT_EQ(dec2gf[0], 1u);
    EXPECT_EQ(dec2gf[1], 2u);
    EXPECT_EQ(dec2gf[9], 17u);
    EXPECT_EQ(dec2gf[510], 264u);
    EXPECT_EQ(dec2gf[511], 1u);
    EXPECT_EQ(gf2dec[0], 0u);
    EXPECT_EQ(gf2dec[1], 511u);
    std::vector<bool> seen(512, false);
    for (u32 i = 0; i < 510; i++) {
        // alpha^(i+1) = alpha^i times x, reduced by x^9 + x^4 + 1.
        u32 next = dec2gf[i] << 1;
        if (next & 0x200)
            next ^= 0x211;
        EXPECT_EQ(dec2gf[i + 1], next) << i;
        ASSERT_LT(dec2gf[i], 512u);
        EXPECT_FALSE(seen[dec2gf[i]]) << i;
        seen[dec2gf[i]] = true;
        EXPECT_EQ(gf2dec[dec2gf[i]], i == 0 ? 511u : i) << i;
    }
}

// Random chunks: the shared encoder and the register written out agree; only bits 5..7 of
// byte 518 reach the last symbol, and nothing past byte 518 counts.
TEST(NfcRsCode, EncoderAgreesWithTheTableRegister)
{
    for (u32 seed = 1; seed <= 8; seed++) {
        SCOPED_TRACE(seed);
        Bytes data = Random(NFC_RS_CHUNK_BYTES, seed);
        const Bytes parity = Parity(data);
        EXPECT_EQ(parity, ParityFromTables(data));
        Bytes later = data;
        for (u32 i = 519; i < NFC_RS_CHUNK_BYTES; i++)
            later[i] = static_cast<u8>(~later[i]);
        EXPECT_EQ(Parity(later), parity) << "bytes past 518 change nothing";
        for (u32 bit = 0; bit < 8; bit++) {
            Bytes flipped = data;
            flipped[518] = static_cast<u8>(flipped[518] ^ (1u << bit));
            EXPECT_NE(Parity(flipped), parity) << bit;
            EXPECT_EQ(Parity(flipped), ParityFromTables(flipped)) << bit;
        }
    }
}

// calc_ecc writes spare[7..15] only; NfcRsParity is the same code at an offset in a page.
TEST(NfcRsCode, SpareBytesAndOffsets)
{
    const Bytes data = Random(NFC_RS_DATA_BYTES, 3);
    Bytes spare = Random(NFC_RS_SPARE_BYTES, 4);
    const Bytes before = spare;
    calc_ecc(data.data(), spare.data());
    EXPECT_EQ(Bytes(spare.begin(), spare.begin() + 7), Bytes(before.begin(), before.begin() + 7));
    Bytes page(2112, 0xFF);
    std::copy(data.begin(), data.end(), page.begin() + 528);
    Bytes out(9, 0);
    NfcRsParity(page.data(), out.data(), 528);
    EXPECT_EQ(out, Bytes(spare.begin() + 7, spare.end()));
}

// The packer: R7 first, each cell least significant bit first, complemented; no_store and an
// n out of its range store nothing.
TEST(NfcRsCode, PackerLayout)
{
    const u32 cells[8] = {0x1FF, 0, 0, 0, 0, 0, 0, 0x001}; // R0 all ones, R7 = 1
    Bytes chunk(NFC_RS_CHUNK_BYTES, 0x33);
    EXPECT_EQ(calc_spare(0, 4, cells, chunk.data()), 0);
    // Stream: R7 = 1 in bit 0, then zeros, R0's nine ones in bits 63..71.
    EXPECT_EQ(Bytes(chunk.begin() + 519, chunk.end()), Hex("FE FF FF FF FF FF FF 7F 00"));
    EXPECT_EQ(chunk[518], 0x33);
    Bytes untouched(NFC_RS_CHUNK_BYTES, 0x33);
    for (int n : {0, -1, 9}) {
        EXPECT_EQ(calc_spare(0, n, cells, untouched.data()), 0);
    }
    EXPECT_EQ(calc_spare(1, 4, cells, untouched.data()), 0);
    EXPECT_EQ(untouched, Bytes(NFC_RS_CHUNK_BYTES, 0x33));
    // n = 1 keeps (9 * 1) / 4 = 2 bytes of R1, R0.
    const u32 two[2] = {0x0F0, 0x1AB};
    calc_spare(0, 1, two, untouched.data());
    EXPECT_EQ(Bytes(untouched.begin() + 519, untouched.begin() + 522), Hex("54 1E 33"));
}

} // namespace
