// The selectable-strength table-page BCH: its generator texts, its erased-chunk codes, every
// strength of both fields against a bit-by-bit division with the packing and word fill
// written out from the code's definition, and the refusal of arguments it has no code for.
#include "bbt/Bch8m3Ecc.h"
#include "codes/CodeTestData.h"
#include "codes/PlainBch.h"
#include "common/RigHelpers.h"
#include "host/SimHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using codetest::Bytes;
using codetest::Fill;
using codetest::Hex;
using testcommon::RaisedBy;

const u32 kPolys[2] = {0x201B, 0x402B};

u32 FieldM(int mode) { return mode == 0 ? 13 : 14; }

std::string GeneratorText(int t, int mode)
{
    std::string text;
    for (u32 i = 0; i <= FieldM(mode) * static_cast<u32>(t); i++)
        text += static_cast<char>('0' + Bch8m3GeneratorCoeff(t, mode, i));
    return text;
}

// The code written out bit by bit: byte 0 bit 0 the highest message coefficient, output byte
// e bit s = r_(D-1-8e-s), zeros up to `bytes`.
Bytes Expected(int t, int mode, const Bytes& message, u32 bytes)
{
    const std::vector<int> g = codetest::PlainGenerator(FieldM(mode), kPolys[mode], static_cast<u32>(t));
    const std::vector<int> r = codetest::PlainRemainder(g, codetest::PlainBits(message, false));
    const int d = static_cast<int>(r.size());
    Bytes out(bytes, 0);
    for (u32 e = 0; e < bytes; e++)
        for (int s = 0; s < 8; s++) {
            const int k = d - 1 - 8 * static_cast<int>(e) - s;
            if (k >= 0 && r[k])
                out[e] = static_cast<u8>(out[e] | 1 << s);
        }
    return out;
}

// What the routine leaves in a buffer of 0xAA bytes two longer than W.
Bytes Code(int t, int mode, const Bytes& message)
{
    sim::SimHost host;
    Bytes ecc(Bch8m3EccBytes(t, mode) + 2, 0xAA);
    CalcBCH8m3ECC(&host, t, static_cast<int>(8 * message.size()), mode, message.data(), ecc.data());
    return ecc;
}

TEST(Bch8m3Ecc, StoredGeneratorTexts)
{
    EXPECT_EQ(GeneratorText(2, 0), "110100101010100010101011001");
    EXPECT_EQ(GeneratorText(2, 1), "11010111100111111101101001001");
    const std::string t8 = GeneratorText(8, 0);
    EXPECT_EQ(t8.size(), 105u);
    EXPECT_EQ(t8.substr(0, 28), "1100010011011111001000111010");
    EXPECT_EQ(GeneratorText(40, 1).size(), 561u);
}

// Every one of the 40 generators is the code's own: degree m t, g_0 = g_(mt) = 1, the
// product of the field's minimal polynomials.
TEST(Bch8m3Ecc, EveryGeneratorFromItsDefinition)
{
    for (int mode = 0; mode < 2; mode++)
        for (int t = 2; t <= 40; t += 2) {
            const std::vector<int> g = codetest::PlainGenerator(FieldM(mode), kPolys[mode], static_cast<u32>(t));
            ASSERT_EQ(g.size(), FieldM(mode) * t + 1) << mode << " t " << t;
            for (u32 i = 0; i < g.size(); i++)
                ASSERT_EQ(Bch8m3GeneratorCoeff(t, mode, i), static_cast<u32>(g[i])) << mode << " t " << t << " x^" << i;
        }
}

// The erased 512- and 524-byte chunks take their known 13 bytes and nothing more is written;
// those bytes are the general path's, which also zero-fills to 16. The other field does not
// take them.
TEST(Bch8m3Ecc, ErasedChunks)
{
    const Bytes c512 = Hex("08 75 8B 6F 48 36 A6 BC 16 61 58 DB 52");
    const Bytes c524 = Hex("9C D3 A4 F7 6B B6 CD C8 80 0E C8 FA 47");
    const struct {
        u32 bytes;
        const Bytes& code;
    } rows[] = {{512, c512}, {524, c524}};
    for (const auto& r : rows) {
        Bytes want = r.code;
        want.resize(18, 0xAA);
        EXPECT_EQ(Code(8, 0, Fill(r.bytes, 0xFF)), want) << r.bytes;
        Bytes general = r.code;
        general.resize(16, 0x00);
        EXPECT_EQ(Expected(8, 0, Fill(r.bytes, 0xFF), 16), general) << r.bytes;
    }
    Bytes other = Expected(8, 1, Fill(512, 0xFF), 20);
    other.resize(22, 0xAA);
    EXPECT_EQ(Code(8, 1, Fill(512, 0xFF)), other);
    // 0xFF but one byte: the general path.
    Bytes almost = Fill(512, 0xFF);
    almost[300] = 0xFE;
    Bytes want = Expected(8, 0, almost, 16);
    want.resize(18, 0xAA);
    EXPECT_EQ(Code(8, 0, almost), want);
}

struct StrengthRow {
    const char* name;
    int mode;
    int t;
    u32 parityBytes;
    u32 written;
};

class Bch8m3Strength : public ::testing::TestWithParam<StrengthRow> {};

// Random, all-zero and single-top-bit messages of several lengths; the output is W bytes,
// the parity in the first ceil(D / 8) of them, zeros after, nothing past W.
TEST_P(Bch8m3Strength, MatchesTheDivision)
{
    const StrengthRow& r = GetParam();
    ASSERT_EQ(Bch8m3EccBytes(r.t, r.mode), r.written);
    for (u32 bytes : {1u, 3u, 512u, 524u, 1024u}) {
        const Bytes message = codetest::Random(bytes, bytes + static_cast<u32>(r.t));
        Bytes want = Expected(r.t, r.mode, message, r.written);
        for (u32 i = r.parityBytes; i < r.written; i++)
            EXPECT_EQ(want[i], 0) << i;
        want.resize(r.written + 2, 0xAA);
        EXPECT_EQ(Code(r.t, r.mode, message), want) << bytes;
    }
    Bytes zeros(r.written, 0);
    zeros.resize(r.written + 2, 0xAA);
    EXPECT_EQ(Code(r.t, r.mode, Fill(600, 0x00)), zeros);
    // Only byte 0 bit 0 set: the remainder of x^(n - 1 + D).
    Bytes top = Fill(64, 0x00);
    top[0] = 0x01;
    Bytes want = Expected(r.t, r.mode, top, r.written);
    EXPECT_NE(want, Bytes(r.written, 0));
    want.resize(r.written + 2, 0xAA);
    EXPECT_EQ(Code(r.t, r.mode, top), want);
}

INSTANTIATE_TEST_SUITE_P(Rows, Bch8m3Strength,
                         ::testing::Values(StrengthRow{"m13_t2", 0, 2, 4, 8}, StrengthRow{"m13_t8", 0, 8, 13, 16},
                                           StrengthRow{"m13_t16", 0, 16, 26, 32},
                                           StrengthRow{"m13_t40", 0, 40, 65, 68},
                                           StrengthRow{"m14_t2", 1, 2, 4, 8}, StrengthRow{"m14_t8", 1, 8, 14, 20},
                                           StrengthRow{"m14_t16", 1, 16, 28, 32},
                                           StrengthRow{"m14_t30", 1, 30, 53, 56},
                                           StrengthRow{"m14_t40", 1, 40, 70, 76}),
                         [](const ::testing::TestParamInfo<StrengthRow>& info) { return std::string(info.param.name); });

// A strength, field or length the code has no table for raises error 39 with the usage line
// and writes nothing; the process goes on.
TEST(Bch8m3Ecc, ArgumentsOutOfRangeRaise39)
{
    const struct {
        int t, n, mode;
    } rows[] = {{7, 4096, 0}, {41, 4096, 0}, {42, 4096, 1}, {0, 4096, 0}, {-2, 4096, 0},
                {8, 8200, 0}, {8, 12, 0},    {8, -8, 0},   {8, 4096, 2}, {8, 4096, -1}};
    const Bytes message = Fill(1025, 0x5A);
    for (const auto& r : rows) {
        sim::SimHost host;
        Bytes ecc(80, 0xAA);
        const sim::HostError e =
            RaisedBy([&] { CalcBCH8m3ECC(&host, r.t, r.n, r.mode, message.data(), ecc.data()); });
        EXPECT_EQ(e.code, 39u) << r.t << " " << r.n << " " << r.mode;
        EXPECT_EQ(e.message, kBch8m3UsageText);
        EXPECT_EQ(ecc, Bytes(80, 0xAA));
    }
    // The largest message still encodes after a refusal.
    Bytes want = Expected(40, 1, Fill(1024, 0x3C), 76);
    want.resize(78, 0xAA);
    EXPECT_EQ(Code(40, 1, Fill(1024, 0x3C)), want);
}

} // namespace
