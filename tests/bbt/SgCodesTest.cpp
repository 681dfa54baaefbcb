// The SG tables' codes: the 1 KB-sector BCH-18 (its vectors, the bit-array encoder and the 30-
// error generator against the code's definition, the page layout) and the 16-bit Hamming code
// of the first-generation table pages.
#include "bbt/Bch1kPageLayout.h"
#include "bbt/SgBbtPage.h"
#include "codes/CodeTestData.h"
#include "codes/PlainBch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using codetest::Bytes;
using codetest::Fill;
using codetest::Hex;

const u32 kPoly = 0x402B; // x^14 + x^5 + x^3 + x + 1

Bytes Parity(Bytes sector)
{
    Bytes parity(32, 0xAA);
    const Bytes before = sector;
    Ecc_bch_1kIn_Out32Byte(sector.data(), parity.data());
    EXPECT_EQ(sector, before);
    return parity;
}

TEST(Bch1k, SectorVectors)
{
    EXPECT_EQ(Parity(Fill(1024, 0x00)), Fill(32, 0x00));
    EXPECT_EQ(Parity(Fill(1024, 0xFF)), Hex("4e 58 0c 7d 69 8f 04 46 3c 7c c2 8e 2a 3e e1 ba "
                                            "ef 92 dd ec e5 65 8c c8 8e f1 65 c0 03 33 d9 00"));
    Bytes abc = Fill(1024, 0x00);
    std::memcpy(abc.data(), "abc", 3);
    EXPECT_EQ(Parity(abc), Hex("6e f1 fb a9 fa 49 4a 0c cd 11 7a 85 eb d8 8f a4 "
                               "13 5c 91 1e 15 83 82 5c 71 f1 be 7a 0a aa 10 0e"));
    // The last four bits of the 252 are never set.
    for (u32 seed = 1; seed < 6; seed++)
        EXPECT_EQ(Parity(codetest::Random(1024, seed))[31] & 0xF0, 0) << seed;
}

// Both generators against the product of the field's minimal polynomials.
TEST(Bch1k, GeneratorsFromTheirDefinition)
{
    const struct {
        int select;
        u32 t;
        u32 degree;
    } rows[] = {{0, 18, 252}, {1, 30, 420}};
    for (const auto& r : rows) {
        const std::vector<int> g = codetest::PlainGenerator(14, kPoly, r.t);
        ASSERT_EQ(g.size(), r.degree + 1) << r.t;
        for (u32 i = 0; i <= r.degree; i++)
            EXPECT_EQ(Bch1kPageLayout::GeneratorCoeff(r.select, i), static_cast<u32>(g[i])) << r.t << " x^" << i;
    }
}

// The bit-array encoder: data bits first, then the remainder from its highest coefficient, for
// a message length that is a multiple of four but not of eight, on both generators; and the
// sector routine is the same code on the sector's bits taken least significant first.
TEST(Bch1k, BitArrayEncoder)
{
    for (int select = 0; select < 2; select++) {
        const u32 t = select ? 30 : 18, degree = select ? 420 : 252;
        const std::vector<int> g = codetest::PlainGenerator(14, kPoly, t);
        const Bytes seedBytes = codetest::Random(160, 7 + select);
        std::vector<int> bits = codetest::PlainBits(seedBytes, false);
        bits.resize(1268); // 4 x 317
        Bytes data(bits.begin(), bits.end());
        Bytes out(bits.size() + degree, 0x55);
        bch_encoder(out.data(), data.data(), select, static_cast<int>(bits.size()),
                    static_cast<int>(bits.size() + degree));
        const std::vector<int> r = codetest::PlainRemainder(g, bits);
        for (u32 i = 0; i < bits.size(); i++)
            ASSERT_EQ(out[i], bits[i]) << i;
        for (u32 j = 0; j < degree; j++)
            ASSERT_EQ(out[bits.size() + j], r[degree - 1 - j]) << select << " parity bit " << j;
    }

    const Bytes sector = codetest::Random(1024, 3);
    const std::vector<int> bits = codetest::PlainBits(sector, false);
    Bytes data(bits.begin(), bits.end()), out(8444, 0);
    bch_encoder(out.data(), data.data(), 0, 8192, 8444);
    Bytes packed(32, 0);
    for (u32 j = 0; j < 252; j++)
        packed[j / 8] = static_cast<u8>(packed[j / 8] | out[8192 + j] << (j % 8));
    EXPECT_EQ(Parity(sector), packed);

    // n - k that is not the generator's degree, or k not a multiple of four: nothing written.
    Bytes untouched(8448, 0x77);
    bch_encoder(untouched.data(), data.data(), 0, 8192, 8448);
    bch_encoder(untouched.data(), data.data(), 0, 8190, 8442);
    EXPECT_EQ(untouched, Fill(8448, 0x77));
}

TEST(Bch1k, PageLayout)
{
    Bytes page = codetest::Random(2112, 9);
    std::memset(&page[1024], 0xFF, 1024); // a second kilobyte all FF still gets its parity
    const Bytes logical = page;
    GenEccReConstruct(page.data());
    EXPECT_EQ(Bytes(page.begin(), page.begin() + 1024), Bytes(logical.begin(), logical.begin() + 1024));
    EXPECT_EQ(Bytes(page.begin() + 1024, page.begin() + 1056), Parity(Bytes(logical.begin(), logical.begin() + 1024)));
    EXPECT_EQ(Bytes(page.begin() + 1056, page.begin() + 2080), Fill(1024, 0xFF));
    EXPECT_EQ(Bytes(page.begin() + 2080, page.end()), Parity(Fill(1024, 0xFF)));
    EXPECT_TRUE(Bch1kPageLayout::Intact(page.data()));
    // One bit off in either sector, or in a parity byte, and the page is not intact.
    for (u32 at : {5u, 1030u, 1500u, 2111u}) {
        Bytes bent = page;
        bent[at] ^= 0x10;
        EXPECT_FALSE(Bch1kPageLayout::Intact(bent.data())) << at;
    }
}

u16 Ecc1(const Bytes& block)
{
    u16 code = 0x5555;
    NAND_m_Ecc1Calculate(block.data(), &code, 256);
    return code;
}

TEST(SgHamming, CheckValues)
{
    Bytes ramp(256);
    for (u32 i = 0; i < 256; i++)
        ramp[i] = static_cast<u8>(i);
    Bytes first = Fill(256, 0x00), last = Fill(256, 0x00);
    first[0] = 0x01;
    last[255] = 0x80;
    EXPECT_EQ(Ecc1(Fill(256, 0x00)), 0x0000);
    EXPECT_EQ(Ecc1(Fill(256, 0xFF)), 0x0000);
    EXPECT_EQ(Ecc1(ramp), 0x0000);
    EXPECT_EQ(Ecc1(first), 0xB000);
    EXPECT_EQ(Ecc1(last), 0x07FF);

    // Linear in the data, one word per 256 bytes in order.
    const Bytes a = codetest::Random(512, 4), b = codetest::Random(512, 5);
    Bytes x(512);
    for (u32 i = 0; i < 512; i++)
        x[i] = static_cast<u8>(a[i] ^ b[i]);
    u16 ca[2], cb[2], cx[2];
    NAND_m_Ecc1Calculate(a.data(), ca, 512);
    NAND_m_Ecc1Calculate(b.data(), cb, 512);
    NAND_m_Ecc1Calculate(x.data(), cx, 512);
    for (u32 w = 0; w < 2; w++)
        EXPECT_EQ(cx[w], ca[w] ^ cb[w]) << w;
    EXPECT_EQ(ca[1], Ecc1(Bytes(a.begin() + 256, a.end())));
}

// One socket's four table pages in both generations.
struct SgPages {
    Bytes area = Bytes(4 * 2112, 0x00);
    SgBbtPage pages;
    explicit SgPages(SgBbtPage::GENERATION_E g) : pages(area.data(), 2112, 2048, g) { pages.Prepare(); }
    Bytes Page(u32 i) const { return Bytes(area.begin() + 2112 * i, area.begin() + 2112 * (i + 1)); }
    void Fill(std::vector<u32> bad, bool hw = false)
    {
        std::vector<BadBlockMgr::BB_TABLE_ENTRY> list;
        for (u32 b : bad)
            list.push_back({b, 0});
        pages.Fill(list.data(), static_cast<u32>(list.size()), 1024, hw);
    }
};

TEST(SgBbtPageTest, FirstGeneration)
{
    SgPages s(SgBbtPage::SG_GEN1);
    s.Fill({0, 5, 6, 1023});
    const Bytes h0 = s.Page(0), t0 = s.Page(1), h1 = s.Page(2), t1 = s.Page(3);
    EXPECT_EQ(Bytes(h0.begin(), h0.begin() + 20), Hex("42 42 54 00 00 00 00 00 00 00 00 00 00 02 00 00 04 00 00 00"));
    EXPECT_EQ(Bytes(h0.begin() + 20, h0.begin() + 31), Fill(11, 0x00));
    EXPECT_EQ(h0[31], 0xFF);
    // The copies differ in the copy number only, their codes aside.
    Bytes h1main(h1.begin(), h1.begin() + 2048), h0main(h0.begin(), h0.begin() + 2048);
    EXPECT_EQ(h1[8], 0x01);
    h1main[8] = 0x00;
    EXPECT_EQ(h1main, h0main);
    EXPECT_EQ(t0, t1);
    EXPECT_EQ(t0[0], 0xFC);
    EXPECT_EQ(t0[1], 0xC3);
    EXPECT_EQ(t0[255], 0x3F);
    // Codes of each eighth at spare bytes 2l, 2l + 1, low byte first; the rest of the spare FF.
    for (u32 l = 0; l < 8; l++) {
        const u16 c = Ecc1(Bytes(t0.begin() + 256 * l, t0.begin() + 256 * (l + 1)));
        EXPECT_EQ(t0[2048 + 2 * l], c & 0xFF) << l;
        EXPECT_EQ(t0[2049 + 2 * l], c >> 8) << l;
    }
    EXPECT_EQ(Bytes(t0.begin() + 2064, t0.end()), Fill(48, 0xFF));

    // No bad blocks: count 0, a table of FF whose codes are all 0000; with the controller's
    // ECC the spare area stays FF.
    SgPages none(SgBbtPage::SG_GEN1);
    none.Fill({});
    const Bytes noneHeader = none.Page(0);
    EXPECT_EQ(Bytes(noneHeader.begin() + 16, noneHeader.begin() + 20), Fill(4, 0x00));
    Bytes blank = Fill(2112, 0xFF);
    std::memset(&blank[2048], 0x00, 16);
    EXPECT_EQ(none.Page(1), blank);
    SgPages hw(SgBbtPage::SG_GEN1);
    hw.Fill({5}, true);
    for (u32 p = 0; p < 4; p++) {
        const Bytes page = hw.Page(p);
        EXPECT_EQ(Bytes(page.begin() + 2048, page.end()), Fill(64, 0xFF)) << p;
    }
}

TEST(SgBbtPageTest, SecondGeneration)
{
    SgPages s(SgBbtPage::SG_GEN2);
    s.Fill({3, 1022});
    Bytes logical0 = Fill(2112, 0xFF);
    std::memcpy(logical0.data(), Hex("42 42 54 00 00 00 00 00 00 00 00 00 00 01 00 00 02 00 00 00").data(), 20);
    std::memset(&logical0[20], 0x00, 44);
    Bytes logical1 = Fill(2112, 0xFF);
    logical1[0] = 0x3F;
    logical1[255] = 0xCF;
    GenEccReConstruct(logical0.data());
    GenEccReConstruct(logical1.data());
    EXPECT_EQ(s.Page(0), logical0);
    EXPECT_EQ(s.Page(1), logical1);
    EXPECT_EQ(s.Page(3), logical1);
    Bytes h1 = s.Page(2);
    EXPECT_EQ(h1[8], 0x01);
    EXPECT_TRUE(Bch1kPageLayout::Intact(h1.data()));
}

} // namespace
