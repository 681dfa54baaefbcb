// The binary BCH core: the generators it builds against the generators the schemes' codes
// hold as constants, the table-driven register against a plain bit-serial division written
// here, and the codes' own vectors through small test layers that keep each code's bit order,
// complement and packing.
#include "codes/Bch.h"
#include "codes/CodeTestData.h"
#include "codes/PlainBch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace codetest;

// A generator written as a hex number, x^0 in the last digit: coefficient list, lowest first.
std::vector<int> HexPoly(const char* text)
{
    std::vector<int> coeff;
    const std::string s(text);
    for (size_t i = s.size(); i-- > 0;) {
        if (!isxdigit(static_cast<unsigned char>(s[i])))
            continue;
        const u32 v = static_cast<u32>(std::stoul(s.substr(i, 1), nullptr, 16));
        for (u32 b = 0; b < 4; b++)
            coeff.push_back((v >> b) & 1);
    }
    while (!coeff.empty() && coeff.back() == 0)
        coeff.pop_back();
    return coeff;
}

std::vector<int> Coeffs(const BchEncoder& e)
{
    std::vector<int> g;
    for (u32 i = 0; i <= e.ParityBits(); i++)
        g.push_back(static_cast<int>(e.GeneratorCoeff(i)));
    return g;
}

struct Enc {
    explicit Enc(const BchCode_T& c) : table(BchTableWords(c.field.m * c.t)), e(c, table.data(), TableBytes())
    {
    }
    u32 TableBytes() const { return static_cast<u32>(table.size() * sizeof(u64)); }
    Bytes Parity(const Bytes& data) const
    {
        Bytes out(e.ParityBytes());
        e.Encode(data.data(), static_cast<u32>(data.size()), out.data());
        return out;
    }
    std::vector<u64> table;
    BchEncoder e;
};

// ---- The plain definition -----------------------------------------------------------------

// Remainder of M(x) x^D by g (coefficients lowest first), M's bits in the code's bit order,
// one bit at a time; then packed by the code's parity rule.
Bytes PlainParity(const BchCode_T& c, const std::vector<int>& g, const Bytes& data, u32 bits)
{
    std::vector<int> message = PlainBits(data, c.msgBitOrder == BCH_MSB_FIRST);
    message.resize(bits);
    return PlainPack(PlainRemainder(g, message), c.parityOrder == BCH_HIGH_FIRST, c.parityBitOrder == BCH_MSB_FIRST);
}

// g(alpha^i) for the generator's coefficients.
u32 Evaluate(const std::vector<int>& g, u32 x, u32 poly)
{
    u32 acc = 0;
    for (size_t k = g.size(); k-- > 0;)
        acc = GfMultiply(acc, x, poly) ^ static_cast<u32>(g[k]);
    return acc;
}

TEST(Bch, GeneratorsVanishAtTheirRootsWithTheCosetDegree)
{
    const struct {
        GfField_T f;
        u32 t;
        u32 degree;
    } rows[] = {
        {{9, 0x211}, 3, 27},  {{10, 0x409}, 5, 50},  {{13, 0x201B}, 8, 104}, {{14, 0x4443}, 12, 168},
        {{15, 0x8003}, 16, 240}, {{14, 0x402B}, 40, 560}, {{13, 0x201B}, 1, 13}, {{6, 0x43}, 5, 27}, // alpha^9's coset has three members
        {{4, 0x13}, 3, 10}, // alpha^5's coset has two members
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "m " << row.f.m << " t " << row.t);
        const BchCode_T c = {row.f, row.t, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
        const Enc enc(c);
        ASSERT_TRUE(enc.e.Ready());
        EXPECT_EQ(enc.e.ParityBits(), row.degree);
        const std::vector<int> g = Coeffs(enc.e);
        EXPECT_EQ(g.front(), 1);
        EXPECT_EQ(g.back(), 1);
        for (u32 i = 1; i <= 2 * row.t; i++)
            EXPECT_EQ(Evaluate(g, GfPower(i, row.f.poly), row.f.poly), 0u) << "alpha^" << i;
    }
}

// The core's generators are the products of the minimal polynomials worked out plainly.
TEST(Bch, GeneratorsEqualTheDefinition)
{
    const struct {
        GfField_T f;
        u32 t;
    } rows[] = {{{13, 0x201B}, 8}, {{14, 0x4443}, 12}, {{9, 0x211}, 3}, {{15, 0x8003}, 16}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "m " << row.f.m << " t " << row.t);
        const Enc enc({row.f, row.t, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST});
        EXPECT_EQ(Coeffs(enc.e), PlainGenerator(row.f.m, row.f.poly, row.t));
    }
}

TEST(Bch, GeneratorsEqualTheCodesConstants)
{
    const struct {
        const char* what;
        GfField_T f;
        u32 t;
        const char* hex;
    } rows[] = {
        {"table-driven BCH-8", {13, 0x201B}, 8, "1_15F9_14E0_7B0C_1387_41C5_C4FB_23"},
        {"BCH-12 table page", {13, 0x201B}, 12, "1E48_7325_6115_A567_84A6_940A_4C6E_6D7E_1205_E051"},
        {"7-byte BCH-4", {13, 0x201B}, 4, "14_5230_43AB_86AB"},
        {"versioned table BCH-4", {13, 0x2E91}, 4, "1381A10BDA2D8F"},
        {"boot ROM BCH-16", {15, 0x8003}, 16, "1464A5F88435B6FF6EB11FABF673F6AE2F02BF3ECBE322A13B6F3E9EE7741"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const BchCode_T c = {row.f, row.t, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
        const Enc enc(c);
        ASSERT_TRUE(enc.e.Ready());
        EXPECT_EQ(Coeffs(enc.e), HexPoly(row.hex));
    }

    // The BRCM BCH-4 generator over x^14 + x^12 + x^11 + x + 1, given by its exponents.
    const int exps[] = {56, 55, 53, 52, 51, 48, 47, 43, 41, 40, 37, 36, 35, 33, 26, 25,
                        21, 20, 18, 17, 16, 14, 12, 11, 9,  8,  6,  5,  4,  2,  0};
    std::vector<int> brcm(57, 0);
    for (int e : exps)
        brcm[static_cast<size_t>(e)] = 1;
    const BchCode_T c = {{14, 0x5803}, 4, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
    EXPECT_EQ(Coeffs(Enc(c).e), brcm);

    // The reflected BCH-8's divisor bytes: bit 103 of the big-endian number is x^0.
    const Bytes g = Hex("C4 DF 23 A3 82 E1 C8 30 DE 07 28 9F A8");
    std::vector<int> refl(105, 0);
    refl[104] = 1;
    for (u32 b = 0; b < 104; b++) // bit b of the number, 0 the least significant
        refl[103 - b] = (g[12 - b / 8] >> (b % 8)) & 1;
    const BchCode_T r = {{13, 0x201B}, 8, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST};
    EXPECT_EQ(Coeffs(Enc(r).e), refl);
}

// The generators the text-stored encoder holds: lowest degree first, m t + 1 characters.
TEST(Bch, GeneratorsEqualTheTextRows)
{
    const struct {
        GfField_T f;
        u32 t;
        const char* row; // a whole row or its beginning
        size_t length;
    } rows[] = {
        {{13, 0x201B}, 2, "110100101010100010101011001", 27},
        {{14, 0x402B}, 2, "11010111100111111101101001001", 29},
        {{13, 0x201B}, 8, "1100010011011111001000111010", 105},
        {{14, 0x402B}, 40, "1", 561},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "m " << row.f.m << " t " << row.t);
        const BchCode_T c = {row.f, row.t, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST};
        const Enc enc(c);
        const std::vector<int> g = Coeffs(enc.e);
        ASSERT_EQ(g.size(), row.length);
        std::string text;
        for (int v : g)
            text += static_cast<char>('0' + v);
        EXPECT_EQ(text.substr(0, strlen(row.row)), row.row);
        EXPECT_EQ(text.back(), '1');
    }
    // Every row of both fields has m t + 1 coefficients.
    const GfField_T fields[] = {{13, 0x201B}, {14, 0x402B}};
    for (const GfField_T& f : fields) {
        for (u32 t = 2; t <= 40; t += 2) {
            u64 g[kBchMaxWords + 1];
            EXPECT_EQ(BchGeneratorBuild(f, t, g, kBchMaxWords + 1), f.m * t) << "m " << f.m << " t " << t;
        }
    }
}

TEST(Bch, RegisterMatchesPlainDivision)
{
    const GfField_T fields[] = {{9, 0x211},   {10, 0x409},  {11, 0x805}, {13, 0x201B},
                                {14, 0x4443}, {14, 0x402B}, {15, 0x8003}};
    const u32 ts[] = {3, 5, 6, 8, 12, 40, 16};
    const u32 lengths[] = {1, 3, 7, 13, 64, 519, 524, 1033};
    for (u32 fi = 0; fi < sizeof ts / sizeof ts[0]; fi++) {
        for (u32 order = 0; order < 8; order++) {
            const BchCode_T c = {fields[fi], ts[fi], static_cast<u8>(order & 1), static_cast<u8>((order >> 1) & 1),
                                 static_cast<u8>((order >> 2) & 1)};
            SCOPED_TRACE(testing::Message() << "m " << c.field.m << " t " << c.t << " orders " << order);
            const Enc enc(c);
            ASSERT_TRUE(enc.e.Ready());
            const std::vector<int> g = Coeffs(enc.e);
            for (u32 len : lengths) {
                if (order != 0 && len > 64 && len != 1033)
                    continue; // every packing on short messages, the long ones once
                const Bytes data = Random(len, len * 7 + fi);
                ASSERT_EQ(enc.Parity(data), PlainParity(c, g, data, 8 * len)) << len << " bytes";
            }
        }
    }
    // One short generator (D below the 32 bits of a step) and one of exactly 64 bits.
    const BchCode_T small = {{13, 0x201B}, 1, BCH_MSB_FIRST, BCH_LOW_FIRST, BCH_MSB_FIRST};
    const BchCode_T full = {{16, 0x1100B}, 4, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
    for (const BchCode_T& c : {small, full}) {
        const Enc enc(c);
        ASSERT_TRUE(enc.e.Ready());
        const Bytes data = Random(517, c.t);
        EXPECT_EQ(enc.Parity(data), PlainParity(c, Coeffs(enc.e), data, 8 * 517)) << "D " << enc.e.ParityBits();
    }
}

TEST(Bch, PiecesAndBitCounts)
{
    const BchCode_T codes[] = {
        {{13, 0x201B}, 8, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST},
        {{14, 0x402B}, 18, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST},
    };
    for (const BchCode_T& c : codes) {
        SCOPED_TRACE(c.t);
        const Enc enc(c);
        const std::vector<int> g = Coeffs(enc.e);
        const Bytes data = Random(1040, c.t);
        // Pieces of odd sizes give the whole message's parity.
        BchState s;
        enc.e.Begin(s);
        enc.e.Update(s, &data[0], 5);
        enc.e.Update(s, &data[5], 510);
        enc.e.Update(s, &data[515], 9);
        Bytes out(enc.e.ParityBytes());
        enc.e.Finish(s, out.data());
        EXPECT_EQ(out, enc.Parity(Bytes(data.begin(), data.begin() + 524)));
        // Runs of one value, as the same bytes in a buffer.
        for (u32 count : {0u, 1u, 63u, 64u, 65u, 521u}) {
            enc.e.Begin(s);
            enc.e.Update(s, data.data(), 3);
            enc.e.UpdateFill(s, 0xA5, count);
            enc.e.Finish(s, out.data());
            Bytes filled(data.begin(), data.begin() + 3);
            filled.insert(filled.end(), count, 0xA5);
            EXPECT_EQ(out, enc.Parity(filled)) << count << " filled bytes";
        }
        // A bit count that is not a multiple of 8.
        for (u32 bits : {1u, 5u, 4097u, 8251u}) {
            enc.e.Begin(s);
            enc.e.UpdateBits(s, data.data(), bits);
            enc.e.Finish(s, out.data());
            EXPECT_EQ(out, PlainParity(c, g, data, bits)) << bits << " bits";
        }
        // The remainder by coefficient.
        enc.e.Begin(s);
        enc.e.Update(s, data.data(), 512);
        const Bytes packed = PlainParity({c.field, c.t, c.msgBitOrder, BCH_LOW_FIRST, BCH_LSB_FIRST}, g, data, 4096);
        for (u32 k = 0; k < enc.e.ParityBits(); k++)
            ASSERT_EQ(enc.e.RemainderCoeff(s, k), static_cast<u32>((packed[k / 8] >> (k % 8)) & 1)) << k;
        EXPECT_EQ(enc.e.RemainderCoeff(s, enc.e.ParityBits()), 0u);
    }
}

// One encoder rebuilt for another t, in the same storage, as a layer whose t comes with each
// call keeps it.
TEST(Bch, RebuiltForAnotherCode)
{
    static u64 table[BchTableWords(14 * 40)];
    BchEncoder e;
    EXPECT_FALSE(e.Ready());
    const Bytes erased = Fill(512, 0xFF);
    u8 out[70];
    const u32 ts[] = {40, 2, 8};
    for (u32 t : ts) {
        SCOPED_TRACE(t);
        const BchCode_T c = {{13, 0x201B}, t, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST};
        ASSERT_TRUE(e.Build(c, table, sizeof table));
        EXPECT_EQ(e.ParityBits(), 13 * t);
        e.Encode(erased.data(), 512, out);
        EXPECT_EQ(Bytes(out, out + e.ParityBytes()), PlainParity(c, Coeffs(e), erased, 4096));
    }
    EXPECT_EQ(Bytes(out, out + 13), Hex("08 75 8B 6F 48 36 A6 BC 16 61 58 DB 52"));
    const BchCode_T tooBig = {{13, 0x201B}, 50, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST};
    EXPECT_FALSE(e.Build(tooBig, table, sizeof table));
    EXPECT_FALSE(e.Ready()) << "a failed build leaves nothing of the code before";
}

TEST(Bch, CodesOutsideTheLimitsGiveNoEncoder)
{
    const BchCode_T ok = {{13, 0x201B}, 8, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
    u64 small[BchTableWords(104) - 1];
    const BchEncoder shortTable(ok, small, sizeof small);
    EXPECT_FALSE(shortTable.Ready());
    u8 out[13];
    memset(out, 0xAA, sizeof out);
    const Bytes data = Fill(512, 0x5A);
    shortTable.Encode(data.data(), 512, out);
    EXPECT_EQ(out[0], 0xAA) << "a code that is not ready writes nothing";

    static u64 table[BchTableWords(kBchMaxParityBits)];
    const BchCode_T tooBig = {{15, 0x8003}, 40, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
    EXPECT_FALSE(BchEncoder(tooBig, table, sizeof table).Ready());
    const BchCode_T reducible = {{13, 0x2001}, 4, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST}; // x^13 + 1
    EXPECT_FALSE(BchEncoder(reducible, table, sizeof table).Ready());
    const BchCode_T noT = {{13, 0x201B}, 0, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
    EXPECT_FALSE(BchEncoder(noT, table, sizeof table).Ready());
    u64 g[1];
    EXPECT_EQ(BchGeneratorBuild({13, 0x201B}, 8, g, 1), 0u) << "104 bits do not fit in one word";
}

// ---- The codes' vectors, each through a test layer of its own ----------------------------------

struct VectorRow {
    const char* what;
    BchCode_T code;
    Bytes data;
    const char* expect;
};

class BchVectors : public testing::TestWithParam<VectorRow> {};

TEST_P(BchVectors, Parity)
{
    const VectorRow& row = GetParam();
    const Enc enc(row.code);
    EXPECT_EQ(enc.Parity(row.data), Hex(row.expect));
}

// Most significant bit first throughout.
const BchCode_T kBch8 = {{13, 0x201B}, 8, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
const BchCode_T kBch12 = {{13, 0x201B}, 12, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
const BchCode_T kBch4 = {{13, 0x201B}, 4, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
const BchCode_T kBrcm = {{14, 0x5803}, 4, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
const BchCode_T kMbbs = {{13, 0x2E91}, 4, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
// Byte 0 bit 0 the highest coefficient; output byte e bit s = r_(D-1-8e-s).
const BchCode_T kBch8Lsb = {{13, 0x201B}, 8, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST};
const BchCode_T kBch18 = {{14, 0x402B}, 18, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST};

// n bytes of fill with the bytes of head at the start and last at the end (when not -1).
Bytes Block(u32 n, u8 fill, const char* head, int last)
{
    Bytes b(n, fill);
    for (u32 i = 0; head[i]; i++)
        b[i] = static_cast<u8>(head[i]);
    if (last >= 0)
        b[n - 1] = static_cast<u8>(last);
    return b;
}

INSTANTIATE_TEST_SUITE_P(Codes, BchVectors, testing::Values(
    VectorRow{"bch8_zeros", kBch8, Fill(512, 0), "00 00 00 00 00 00 00 00 00 00 00 00 00"},
    VectorRow{"bch8_x0", kBch8, Block(512, 0, "", 1), "15 F9 14 E0 7B 0C 13 87 41 C5 C4 FB 23"},
    VectorRow{"bch8_erased", kBch8, Fill(512, 0xFF), "10 AE D1 F6 12 6C 65 3D 68 86 1A DB 4A"},
    VectorRow{"bch12_zeros", kBch12, Fill(518, 0), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    VectorRow{"bch12_x0", kBch12, Block(518, 0, "", 1), "E4 87 32 56 11 5A 56 78 4A 69 40 A4 C6 E6 D7 E1 20 5E 05 10"},
    VectorRow{"bch12_erased", kBch12, Fill(518, 0xFF), "40 3E 2B 9B A1 82 43 E4 56 51 D5 8A CE 79 77 4F C0 0A 5A 60"},
    VectorRow{"bch4_zeros", kBch4, Fill(520, 0), "00 00 00 00 00 00 00"},
    VectorRow{"bch4_x0", kBch4, Block(520, 0, "", 1), "45 23 04 3A B8 6A B0"},
    VectorRow{"bch4_erased520", kBch4, Fill(520, 0xFF), "64 04 19 D8 E1 76 30"},
    VectorRow{"bch4_erased512", kBch4, Fill(512, 0xFF), "D7 EC 33 C6 69 53 80"},
    VectorRow{"brcm_zeros", kBrcm, Fill(521, 0), "00 00 00 00 00 00 00"},
    VectorRow{"brcm_erased", kBrcm, Fill(521, 0xFF), "5A 5C A9 0D 3F 49 C0"},
    VectorRow{"brcm_abc", kBrcm, Block(521, 0xFF, "abc", -1), "6A 10 6C C9 64 21 73"},
    VectorRow{"mbbs_zeros", kMbbs, Fill(512, 0), "00 00 00 00 00 00 00"},
    VectorRow{"mbbs_erased", kMbbs, Fill(512, 0xFF), "E6 AB A8 AE 6F 98 90"},
    VectorRow{"mbbs_abc", kMbbs, Block(512, 0, "abc", -1), "C0 9E 4F 41 EE D2 50"},
    VectorRow{"mbbs_x0", kMbbs, Block(512, 0, "", 1), "38 1A 10 BD A2 D8 F0"},
    VectorRow{"bch8lsb_erased512", kBch8Lsb, Fill(512, 0xFF), "08 75 8B 6F 48 36 A6 BC 16 61 58 DB 52"},
    VectorRow{"bch8lsb_erased524", kBch8Lsb, Fill(524, 0xFF), "9C D3 A4 F7 6B B6 CD C8 80 0E C8 FA 47"},
    VectorRow{"bch8lsb_abc", kBch8Lsb, Block(512, 0xFF, "abc", -1), "26 D6 48 AB 0E 07 5D A6 45 EC 84 E7 AC"},
    VectorRow{"bch8lsb_zeros", kBch8Lsb, Fill(522, 0), "00 00 00 00 00 00 00 00 00 00 00 00 00"},
    VectorRow{"bch18_zeros", kBch18, Fill(1024, 0), "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"},
    VectorRow{"bch18_erased", kBch18, Fill(1024, 0xFF),
              "4e 58 0c 7d 69 8f 04 46 3c 7c c2 8e 2a 3e e1 ba ef 92 dd ec e5 65 8c c8 8e f1 65 c0 03 33 d9 00"},
    VectorRow{"bch18_abc", kBch18, Block(1024, 0, "abc", -1),
              "6e f1 fb a9 fa 49 4a 0c cd 11 7a 85 eb d8 8f a4 13 5c 91 1e 15 83 82 5c 71 f1 be 7a 0a aa 10 0e"}),
    [](const testing::TestParamInfo<VectorRow>& info) { return std::string(info.param.what); });

TEST(Bch, HeldGeneratorDegrees)
{
    // The BCH-18 sector's t = 30 generator is held too: degree 420.
    EXPECT_EQ(Enc({{14, 0x402B}, 30, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST}).e.ParityBits(), 420u);
    // The SNS code: GF(2^14) with 0x4443, t = 12, 21 bytes.
    EXPECT_EQ(Enc({{14, 0x4443}, 12, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST}).e.ParityBytes(), 21u);
}

TEST(Bch, BootRomVectors)
{
    // Byte 0 bit 0 the highest coefficient; ecc[i] bit 7 = x^(8i), bit 0 = x^(8i + 7).
    const BchCode_T c = {{15, 0x8003}, 16, BCH_LSB_FIRST, BCH_LOW_FIRST, BCH_MSB_FIRST};
    const Enc enc(c);
    ASSERT_EQ(enc.e.ParityBytes(), 30u);
    Bytes last = Fill(2080, 0), first = Fill(2080, 0);
    last[2079] = 0x80;
    first[0] = 0x01;
    EXPECT_EQ(enc.Parity(Fill(2080, 0)), Fill(30, 0));
    EXPECT_EQ(enc.Parity(Fill(2080, 0xFF)), Hex("FC 87 5C 7F 5D A4 ED 53 9F 01 99 E8 14 12 E8 CF D7 1B 5D 58 12 3E F8 C1 "
                                               "6F 6C BE 08 C4 ED"));
    EXPECT_EQ(enc.Parity(last), Hex("82 EE 77 97 CF 6D C8 54 4C 7D 37 CF D4 0F 47 56 FC E6 FD 5F 88 D7 6F F6 DA C2 "
                                    "11 FA 52 62"));
    EXPECT_EQ(enc.Parity(first), Hex("00 55 0B AE 78 36 A7 5C 39 F8 C5 A7 94 29 B7 FD 80 E0 1D 57 27 ED D6 AE 04 31 "
                                     "E1 ED E9 F3"));
}

} // namespace
