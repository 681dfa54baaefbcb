// The table pages' codes on the shared cores: BCH-12 over 518-byte chunks (scheme 302), the
// seven-byte BCH-4 over at most 520 bytes (scheme 305), the ten-byte Reed-Solomon code of
// scheme 308's table pages with where a page stores it, and the three-byte Hamming code of
// scheme 313's sectors, with their vectors.
#include "bbt/BCH12.h"
#include "bbt/ECC_Schneider_3BYTE.h"
#include "bbt/RsTenByteCode.h"
#include "bbt/SevenByteEcc.h"
#include "codes/CodeTestData.h"
#include "codes/HammingParity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codetest::Bytes;
using codetest::Fill;
using codetest::Hex;
using codetest::Random;

Bytes Bch12(const Bytes& data)
{
    Bytes code(BCH12::CODE_BYTES, 0xAA);
    BCH12::Encode(data.data(), code.data());
    return code;
}

Bytes Seven(const Bytes& data)
{
    Bytes code(7, 0xAA);
    EXPECT_EQ(SevenByteEcc(data.data(), static_cast<int>(data.size()), code.data()), 0);
    return code;
}

Bytes LastByteOne(u32 n)
{
    Bytes d(n, 0x00);
    d[n - 1] = 0x01;
    return d;
}

// The generator as the hexadecimal number of its coefficients, bit i = x^i.
std::string Generator(u32 (*coeff)(u32), u32 degree)
{
    std::string hex;
    for (int nibble = static_cast<int>(degree / 4); nibble >= 0; nibble--) {
        u32 v = 0;
        for (u32 b = 0; b < 4; b++)
            v |= coeff(4 * nibble + b) << b;
        hex += "0123456789ABCDEF"[v];
    }
    return hex.substr(hex.find_first_not_of('0'));
}

TEST(TableCodes, Bch12Vectors)
{
    EXPECT_EQ(Bch12(Fill(518, 0x00)), Fill(20, 0x00));
    EXPECT_EQ(Bch12(LastByteOne(518)), Hex("E4 87 32 56 11 5A 56 78 4A 69 40 A4 C6 E6 D7 E1 20 5E 05 10"));
    EXPECT_EQ(Bch12(Fill(518, 0xFF)), Hex("40 3E 2B 9B A1 82 43 E4 56 51 D5 8A CE 79 77 4F C0 0A 5A 60"));
    EXPECT_EQ(Generator(&BCH12::GeneratorCoeff, 156), "1E4873256115A56784A6940A4C6E6D7E1205E051");
    EXPECT_EQ(BCH12::ToBit(0x8001, 0), 1);
    EXPECT_EQ(BCH12::ToBit(0x8001, 15), 1);
    EXPECT_EQ(BCH12::ToBit(0x8001, 7), 0);
}

TEST(TableCodes, SevenByteVectors)
{
    EXPECT_EQ(Seven(Fill(520, 0x00)), Fill(7, 0x00));
    EXPECT_EQ(Seven(LastByteOne(520)), Hex("45 23 04 3A B8 6A B0"));
    EXPECT_EQ(Seven(Fill(520, 0xFF)), Hex("64 04 19 D8 E1 76 30"));
    EXPECT_EQ(Seven(Fill(512, 0xFF)), Hex("D7 EC 33 C6 69 53 80"));
}

TEST(TableCodes, SevenByteRefusesMoreThan520BytesAndWritesNothing)
{
    const Bytes data(521, 0x5A);
    Bytes code(7, 0xAA);
    EXPECT_EQ(SevenByteEcc(data.data(), 521, code.data()), -1);
    EXPECT_EQ(SevenByteEcc(data.data(), -1, code.data()), -1);
    EXPECT_EQ(code, Fill(7, 0xAA));
}

Bytes TenByte(const Bytes& data)
{
    RsTenByteCode rs;
    Bytes code(RsTenByteCode::CODE_BYTES, 0xAA);
    rs.CalculateECC(code.data(), data.data(), static_cast<int>(data.size()));
    return code;
}

// 504 erased bytes and then `tail`.
Bytes ErasedThen(const Bytes& tail)
{
    Bytes d(512 - tail.size(), 0xFF);
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
}

TEST(TableCodes, TenByteRsVectors)
{
    EXPECT_EQ(TenByte(Fill(512, 0xFF)), Fill(10, 0xFF));
    // The message 0 .. 0 1: the parity is the generator's coefficients.
    EXPECT_EQ(TenByte(ErasedThen({0xFE})), Hex("01 32 CF 2B 5A 5F 14 4F DB 2E"));
    // The fixed bytes of the mirror and main pages.
    EXPECT_EQ(TenByte(ErasedThen(Hex("01 31 74 62 42 FF FF FF"))), Hex("1A BA 08 2F E9 8E 15 84 5E BD"));
    EXPECT_EQ(TenByte(ErasedThen(Hex("01 42 62 74 30 FF FF FF"))), Hex("75 C9 E0 4D CA B4 EB 39 17 93"));
}

// The code is linear over XOR of the complemented data, so over three blocks the codes' XOR
// is the code of the blocks' XOR.
TEST(TableCodes, TenByteRsIsLinearOverThreeBlocks)
{
    for (u32 seed = 1; seed <= 3; seed++) {
        const Bytes a = Random(512, seed), b = Random(512, seed + 10), c = Random(512, seed + 20);
        Bytes abc(512);
        for (u32 i = 0; i < 512; i++)
            abc[i] = static_cast<u8>(a[i] ^ b[i] ^ c[i]);
        const Bytes ca = TenByte(a), cb = TenByte(b), cc = TenByte(c);
        Bytes x(10);
        for (u32 i = 0; i < 10; i++)
            x[i] = static_cast<u8>(ca[i] ^ cb[i] ^ cc[i]);
        EXPECT_EQ(x, TenByte(abc)) << seed;
    }
}

// A block shorter than 512 bytes is read no further than its end: it counts as followed by
// erased bytes.
TEST(TableCodes, TenByteRsReadsNoFurtherThanItsBlock)
{
    const Bytes d = Random(100, 4);
    Bytes padded = d;
    padded.resize(512, 0xFF);
    EXPECT_EQ(TenByte(d), TenByte(padded));
    EXPECT_EQ(TenByte(Bytes()), Fill(10, 0xFF));
}

struct TablePageCase {
    const char* name;
    u32 devBlocks;
    u32 pageBytes;
    std::vector<u32> written; // the chunks whose code MakeSpare stores
};

void PrintTo(const TablePageCase& c, std::ostream* os) { *os << c.name; }

struct TenByteRsPage : ::testing::TestWithParam<TablePageCase> {};

TEST_P(TenByteRsPage, StoresEachChunksCodeAfterIt)
{
    const TablePageCase& c = GetParam();
    Bytes page = Random(c.pageBytes, 9);
    for (u32 at : {0u, 540u, 1080u})
        if (at + 540 <= c.pageBytes)
            std::fill(page.begin() + at + 512, page.begin() + at + 522, 0xAA);
    const Bytes before = page;
    RsTenByteCode rs;
    rs.MakeSpare(page.data(), c.pageBytes, c.devBlocks);
    Bytes expected = before;
    for (u32 chunk : c.written) {
        const u32 at = 540 * chunk;
        const Bytes code = TenByte(Bytes(before.begin() + at, before.begin() + at + 512));
        std::copy(code.begin(), code.end(), expected.begin() + at + 512);
    }
    EXPECT_EQ(page, expected);
}

INSTANTIATE_TEST_SUITE_P(
    TableCodes, TenByteRsPage,
    ::testing::Values(TablePageCase{"OneChunkOn1024Blocks", 1024, 2112, {0}},
                      TablePageCase{"OneChunkOn2048Blocks", 2048, 2112, {0}},
                      TablePageCase{"TwoChunksOn4096Blocks", 4096, 2112, {0, 1}},
                      TablePageCase{"ThreeChunksOn6144Blocks", 6144, 2112, {0, 1, 2}},
                      TablePageCase{"AtMostThreeChunks", 16384, 2112, {0, 1, 2}},
                      TablePageCase{"NoCodePastThePage", 4096, 1000, {0}}),
    [](const ::testing::TestParamInfo<TablePageCase>& i) { return std::string(i.param.name); });

// An erased table on a device of at most 2048 blocks keeps its erased code bytes.
TEST(TableCodes, TenByteRsLeavesAnErasedTableAlone)
{
    Bytes page(2112, 0xFF);
    page[512] = 0x00; // not the code of an erased table: it stays
    const Bytes before = page;
    RsTenByteCode rs;
    rs.MakeSpare(page.data(), 2112, 1024);
    EXPECT_EQ(page, before);
    EXPECT_EQ(RsTenByteCode::PageBytesNeeded(1024), 540u);
    EXPECT_EQ(RsTenByteCode::PageBytesNeeded(6144), 1620u);
}

Bytes Schneider(const Bytes& data)
{
    Bytes code(3, 0xAA);
    ECC_Schneider_3BYTE(data.data(), static_cast<u32>(data.size()), code.data());
    return code;
}

TEST(TableCodes, Schneider3ByteVectors)
{
    EXPECT_EQ(Schneider(Fill(512, 0x00)), Fill(3, 0xFF));
    Bytes one = Fill(512, 0x00);
    one[0] = 0x01;
    EXPECT_EQ(Schneider(one), Hex("AA A5 AA"));
}

// Stored for a sector: the code of its four-byte-reversed copy, ecc[1] first, which is the
// plain complemented packing of the sector as it stands.
TEST(TableCodes, Schneider3ByteAsStoredForASector)
{
    Bytes sector = Fill(512, 0xFF);
    sector[0] = 0xFE;
    sector[1] = 0xFB;
    Bytes copy(512), stored(3);
    SchneiderSectorCode(sector.data(), copy.data(), stored.data());
    EXPECT_EQ(stored, Hex("FC FF CF"));
    sector[1] = 0xFF;
    SchneiderSectorCode(sector.data(), copy.data(), stored.data());
    EXPECT_EQ(stored, Hex("AA AA AA"));
    for (u32 seed = 1; seed <= 4; seed++) {
        const Bytes r = Random(512, seed);
        Bytes plain(3);
        EccGen_S(r.data(), plain.data());
        SchneiderSectorCode(r.data(), copy.data(), stored.data());
        EXPECT_EQ(stored, plain) << seed;
        EXPECT_EQ(copy[0], r[3]);
        EXPECT_EQ(copy[511], r[508]);
    }
}

} // namespace
