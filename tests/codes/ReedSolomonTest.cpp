// The Reed-Solomon encoder: the map pages' code with its vectors, the two other codes the
// schemes use (through small test layers that keep their symbol and byte packing), and the
// table-driven register against a plain symbol-by-symbol division for other fields and
// parity counts.
#include "codes/CodeTestData.h"
#include "codes/ReedSolomon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace codetest;

Bytes MapParity(const Bytes& data)
{
    static const ReedSolomonECC rs;
    Bytes out(10, 0xAA);
    rs.Encode(data.data(), out.data());
    return out;
}

TEST(ReedSolomon, MapCodeGenerator)
{
    const ReedSolomonECC rs;
    EXPECT_EQ(rs.m_n, 520u);
    EXPECT_EQ(rs.m_k, 512u);
    EXPECT_EQ(rs.m_t, 4u);
    const u32 expect[9] = {836, 587, 58, 928, 663, 323, 51, 510, 1};
    const RsCode_T code = {{10, 0x409}, 8, 1};
    static u64 table[RsTableWords(10, 8)];
    const RsEncoder core(code, table, sizeof table);
    ASSERT_TRUE(core.Ready());
    for (u32 k = 0; k < 9; k++) {
        EXPECT_EQ(rs.m_g[k], expect[k]) << k;
        EXPECT_EQ(core.Generator(k), expect[k]) << k;
    }
}

TEST(ReedSolomon, MapCodeVectors)
{
    EXPECT_EQ(MapParity(Fill(512, 0x00)), Fill(10, 0x00));
    EXPECT_EQ(MapParity(Fill(512, 0xFF)), (Bytes{0x3F, 0x27, 0x56, 0xF5, 0x29, 0xD8, 0x61, 0xD9, 0x9D, 0x14}));
    Bytes d = Fill(512, 0xFF);
    d[0] = 0xFE;
    EXPECT_EQ(MapParity(d), (Bytes{0x63, 0x7B, 0x8F, 0x87, 0xEE, 0x4B, 0x66, 0x78, 0x20, 0x67}));
}

// A block is checked by its parity computed again: any changed data or parity bit shows.
TEST(ReedSolomon, MapCodeCheckFindsEveryChangedBit)
{
    const ReedSolomonECC rs;
    const Bytes d = Random(512, 11);
    const Bytes p = MapParity(d);
    EXPECT_TRUE(rs.Check(d.data(), p.data()));
    for (u32 bit : {0u, 7u, 8u * 300 + 3, 8u * 511 + 7}) {
        Bytes bad = d;
        bad[bit / 8] ^= static_cast<u8>(1u << (bit % 8));
        EXPECT_FALSE(rs.Check(bad.data(), p.data())) << "data bit " << bit;
    }
    for (u32 bit : {0u, 79u}) {
        Bytes bad = p;
        bad[bit / 8] ^= static_cast<u8>(1u << (bit % 8));
        EXPECT_FALSE(rs.Check(d.data(), bad.data())) << "parity bit " << bit;
    }
}

// c(x) = D(x) x^8 + R(x) at alpha^i, the data bytes as symbols, R unpacked from the ten bytes.
TEST(ReedSolomon, MapCodeWordsVanishAtTheGeneratorRoots)
{
    const BinaryGaloisField f(10);
    for (u32 seed = 1; seed <= 3; seed++) {
        const Bytes d = Random(512, seed);
        const Bytes p = MapParity(d);
        u32 r[8];
        for (u32 k = 0; k < 8; k++) {
            u32 v = 0;
            for (u32 b = 0; b < 10; b++) {
                const u32 bit = 10 * k + b;
                v |= ((p[bit / 8] >> (bit % 8)) & 1u) << b;
            }
            r[k] = v;
        }
        for (u32 i = 1; i <= 8; i++) {
            const u32 x = f.AlphaFromIndex(i);
            u32 acc = 0; // Horner from x^519 down to x^0
            for (u32 j = 0; j < 512; j++)
                acc = f.Multiply(acc, x) ^ d[j];
            for (u32 k = 8; k-- > 0;)
                acc = f.Multiply(acc, x) ^ r[k];
            EXPECT_EQ(acc, 0u) << "seed " << seed << " root alpha^" << i;
        }
    }
}

// The parity so far, packed least significant bit first.
Bytes Packed(const RsEncoder& rs, const RsState& s, bool highestFirst, u8 xorMask)
{
    const RsCode_T& c = rs.Code();
    std::vector<u16> r(c.nroots);
    rs.Parity(s, r.data());
    Bytes out((c.nroots * c.field.m + 7) / 8);
    RsPackSymbols(r.data(), c.nroots, c.field.m, highestFirst, xorMask, out.data());
    return out;
}

// The i.MX-style sub-page code: 519 complemented bytes read as a 9-bit symbol stream, least
// significant bit first; R7 .. R0 packed the same way and complemented.
Bytes SubPageParity(const Bytes& data)
{
    static const RsCode_T code = {{9, 0x211}, 8, 1};
    static u64 table[RsTableWords(9, 8)];
    static const RsEncoder rs(code, table, sizeof table);
    RsState s;
    rs.Begin(s);
    rs.PutBitStream(s, data.data(), 8 * 519, 0xFF);
    return Packed(rs, s, true, 0xFF);
}

TEST(ReedSolomon, SubPageCodeVectors)
{
    const RsCode_T code = {{9, 0x211}, 8, 1};
    static u64 table[RsTableWords(9, 8)];
    const RsEncoder rs(code, table, sizeof table);
    const u32 g[9] = {197, 162, 381, 3, 158, 314, 429, 510, 1};
    for (u32 k = 0; k < 9; k++)
        EXPECT_EQ(rs.Generator(k), g[k]) << k;

    EXPECT_EQ(SubPageParity(Fill(519, 0xFF)), Fill(9, 0xFF));
    EXPECT_EQ(SubPageParity(Fill(519, 0x00)), (Bytes{0x0F, 0xBD, 0xB0, 0x78, 0xC0, 0x40, 0x41, 0xB5, 0x28}));
    Bytes main = Fill(512, 0xFF);
    const u8 bbt0[7] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF};
    const u8 tbb1[7] = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF};
    Bytes a = main, b = main;
    a.insert(a.end(), bbt0, bbt0 + 7);
    b.insert(b.end(), tbb1, tbb1 + 7);
    EXPECT_EQ(SubPageParity(a), (Bytes{0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB}));
    EXPECT_EQ(SubPageParity(b), (Bytes{0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35}));

    // Only bits 5..7 of byte 518 make the last symbol; bits 0..4 belong to the one before.
    Bytes c = Random(519, 7);
    const Bytes base = SubPageParity(c);
    c[518] ^= 0x01;
    EXPECT_NE(SubPageParity(c), base);
    c[518] ^= 0x01 ^ 0x80;
    EXPECT_NE(SubPageParity(c), base);
}

// The table schemes' ten-byte code: each byte XOR 0xFF a symbol, R7 .. R0 packed least
// significant bit first, complemented.
Bytes TenByteParity(const Bytes& data)
{
    static const RsCode_T code = {{10, 0x409}, 8, 1};
    static u64 table[RsTableWords(10, 8)];
    static const RsEncoder rs(code, table, sizeof table);
    RsState s;
    rs.Begin(s);
    rs.PutBytes(s, data.data(), 512, 0xFF);
    return Packed(rs, s, true, 0xFF);
}

TEST(ReedSolomon, TenByteCodeVectors)
{
    EXPECT_EQ(TenByteParity(Fill(512, 0xFF)), Fill(10, 0xFF));
    Bytes d = Fill(512, 0xFF);
    d[511] = 0xFE;
    EXPECT_EQ(TenByteParity(d), (Bytes{0x01, 0x32, 0xCF, 0x2B, 0x5A, 0x5F, 0x14, 0x4F, 0xDB, 0x2E}));
    const u8 mirror[8] = {0x01, 0x31, 0x74, 0x62, 0x42, 0xFF, 0xFF, 0xFF};
    const u8 main[8] = {0x01, 0x42, 0x62, 0x74, 0x30, 0xFF, 0xFF, 0xFF};
    memcpy(&d[504], mirror, 8);
    EXPECT_EQ(TenByteParity(d), (Bytes{0x1A, 0xBA, 0x08, 0x2F, 0xE9, 0x8E, 0x15, 0x84, 0x5E, 0xBD}));
    memcpy(&d[504], main, 8);
    EXPECT_EQ(TenByteParity(d), (Bytes{0x75, 0xC9, 0xE0, 0x4D, 0xCA, 0xB4, 0xEB, 0x39, 0x17, 0x93}));
}

// A plain division of M(x) x^n by the generator, one symbol at a time, with the generator
// built in the test from its roots.
std::vector<u32> PlainParity(const RsCode_T& c, const std::vector<u32>& sym)
{
    const u32 poly = c.field.poly;
    std::vector<u32> g(c.nroots + 1, 0);
    g[0] = 1;
    for (u32 i = 0; i < c.nroots; i++) {
        const u32 root = GfPower(c.firstRoot + i, poly);
        std::vector<u32> next(c.nroots + 1, 0);
        for (u32 j = 0; j <= i; j++) {
            next[j + 1] ^= g[j];
            next[j] ^= GfMultiply(g[j], root, poly);
        }
        g = next;
    }
    std::vector<u32> r(c.nroots, 0); // r[k]: coefficient of x^k
    for (u32 s : sym) {
        const u32 f = s ^ r[c.nroots - 1];
        for (u32 k = c.nroots - 1; k > 0; k--)
            r[k] = r[k - 1] ^ GfMultiply(f, g[k], poly);
        r[0] = GfMultiply(f, g[0], poly);
    }
    return r;
}

TEST(ReedSolomon, RegisterMatchesPlainDivision)
{
    const RsCode_T codes[] = {
        {{9, 0x211}, 8, 1}, {{10, 0x409}, 4, 0}, {{12, 0x1053}, 6, 1}, {{8, 0x11D}, 16, 0},
        {{13, 0x201B}, 3, 5}, {{16, 0x1100B}, 10, 1}, {{4, 0x13}, 2, 1},
    };
    for (const RsCode_T& c : codes) {
        SCOPED_TRACE(testing::Message() << "m " << c.field.m << " roots " << c.nroots);
        std::vector<u64> table(RsTableWords(c.field.m, c.nroots));
        const RsEncoder rs(c, table.data(), static_cast<u32>(table.size() * sizeof(u64)));
        ASSERT_TRUE(rs.Ready());
        const u32 count = 300;
        const Bytes raw = Random(2 * count, c.field.m * 31 + c.nroots);
        std::vector<u32> sym(count);
        std::vector<u16> sym16(count);
        for (u32 i = 0; i < count; i++) {
            sym[i] = (raw[2 * i] | (raw[2 * i + 1] << 8)) & ((1u << c.field.m) - 1);
            sym16[i] = static_cast<u16>(sym[i]);
        }
        const std::vector<u32> expect = PlainParity(c, sym);
        RsState s;
        rs.Begin(s);
        rs.PutSymbols(s, sym16.data(), count);
        std::vector<u16> got(c.nroots);
        rs.Parity(s, got.data());
        for (u32 k = 0; k < c.nroots; k++)
            EXPECT_EQ(got[k], expect[k]) << "R" << k;

        // Bytes as symbols, through the byte path.
        std::vector<u32> bsym(raw.begin(), raw.begin() + count);
        for (u32& v : bsym)
            v = (v ^ 0x5A) & ((1u << c.field.m) - 1);
        if (c.field.m >= 8) {
            const std::vector<u32> bexpect = PlainParity(c, bsym);
            rs.Begin(s);
            rs.PutBytes(s, raw.data(), count, 0x5A);
            rs.Parity(s, got.data());
            for (u32 k = 0; k < c.nroots; k++)
                EXPECT_EQ(got[k], bexpect[k]) << "bytes, R" << k;
        }
    }
}

TEST(ReedSolomon, BitStreamAndPacking)
{
    // Symbols cut from an LSB-first stream, then packed back, give the stream again.
    const RsCode_T c = {{11, 0x805}, 5, 1};
    std::vector<u64> table(RsTableWords(11, 5));
    const RsEncoder rs(c, table.data(), static_cast<u32>(table.size() * sizeof(u64)));
    const Bytes raw = Random(100, 9);
    const u32 bits = 8 * 100 - 3; // the last symbol short, the last byte partly unused
    std::vector<u32> sym;
    for (u32 p = 0; p < bits; p += 11) {
        u32 v = 0;
        for (u32 b = 0; b < 11 && p + b < bits; b++)
            v |= ((raw[(p + b) / 8] >> ((p + b) % 8)) & 1u) << b;
        sym.push_back(v);
    }
    RsState s;
    rs.Begin(s);
    rs.PutBitStream(s, raw.data(), bits, 0x00);
    std::vector<u16> got(5);
    rs.Parity(s, got.data());
    const std::vector<u32> expect = PlainParity(c, sym);
    for (u32 k = 0; k < 5; k++)
        EXPECT_EQ(got[k], expect[k]);

    std::vector<u16> sym16(sym.begin(), sym.end() - 1);
    Bytes packed((sym16.size() * 11 + 7) / 8 + 1, 0xEE);
    RsPackSymbols(sym16.data(), static_cast<u32>(sym16.size()), 11, false, 0x00, packed.data());
    EXPECT_EQ(0, memcmp(packed.data(), raw.data(), sym16.size() * 11 / 8));
    EXPECT_EQ(packed.back(), 0xEE) << "nothing past the packed bytes";
    const u16 two[2] = {0x3FF, 0x001};
    u8 out[3] = {0, 0, 0x77};
    RsPackSymbols(two, 2, 10, true, 0x00, out); // 0x001 first, then 0x3FF
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0xFC);
    EXPECT_EQ(out[2], 0x0F);
}

TEST(ReedSolomon, CodesOutsideTheLimitsGiveNoEncoder)
{
    u64 small[4];
    const RsCode_T ok = {{10, 0x409}, 8, 1};
    const RsEncoder shortTable(ok, small, sizeof small);
    EXPECT_FALSE(shortTable.Ready());
    RsState s;
    shortTable.Begin(s);
    const u8 data[4] = {1, 2, 3, 4};
    shortTable.PutBytes(s, data, 4, 0);
    u16 r[8];
    shortTable.Parity(s, r);
    for (u16 v : r)
        EXPECT_EQ(v, 0);
    const RsCode_T tooMany = {{10, 0x409}, 17, 1};
    static u64 table[RsTableWords(10, 16)];
    EXPECT_FALSE(RsEncoder(tooMany, table, sizeof table).Ready());
    const RsCode_T wrongPoly = {{10, 0x211}, 8, 1};
    EXPECT_FALSE(RsEncoder(wrongPoly, table, sizeof table).Ready());
}

} // namespace
