// The controller-ECC codes against their vectors: the two three-byte Hamming sector codes of
// the NFC table pages (MPC8313 and Xilinx, the latter complemented on even parity only), the
// DaVinci Reed-Solomon parity, and the i.MX codes over 512 and over 3 bytes with the byte-wise
// parity they are told in.
#include "gmpf/GmpfSectorEcc.h"
#include "gmpf/ImxHammingEcc.h"
#include "codes/ReedSolomon.h"

#include "common/RigHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<u8> Bytes;

// 512 bytes of `fill` with the given bytes set.
Bytes Sector(u8 fill, const std::vector<std::pair<u32, u8>>& set = {})
{
    Bytes s(512, fill);
    for (const auto& e : set)
        s[e.first] = e.second;
    return s;
}

enum CODE_E { MPC8313, XIL, RS, IMX512, IMX3 };

struct CodeRow {
    std::string what;
    CODE_E code;
    Bytes data;
    Bytes stored; // the code's bytes as the table page holds them
};

void PrintTo(const CodeRow& r, std::ostream* os) { *os << '"' << r.what << '"'; }

// The code of row r, with a guard byte behind it; the sector codes read from an offset.
Bytes Code(const CodeRow& r)
{
    Bytes out(12, 0xA5);
    Bytes shifted(7 + r.data.size(), 0x00);
    for (size_t i = 0; i < r.data.size(); i++)
        shifted[7 + i] = r.data[i];
    switch (r.code) {
    case MPC8313:
        Compute512_MPC8313(shifted.data(), out.data(), 7);
        out.resize(4);
        break;
    case XIL:
        Compute512_Xil(shifted.data(), out.data(), 7);
        out.resize(4);
        break;
    case RS:
        Compute512_ReedSolomon(r.data.data(), out.data());
        out.resize(11);
        break;
    case IMX512:
        ImxEccStore(make_ecc_512byte(r.data.data()), out.data(), IMX_ECC_512_BYTES);
        out.resize(4);
        break;
    case IMX3:
        ImxEccStore(make_ecc_3byte(r.data.data()), out.data(), IMX_ECC_3_BYTES);
        out.resize(3);
        break;
    }
    return out;
}

struct CodeVectors : ::testing::TestWithParam<CodeRow> {};

TEST_P(CodeVectors, StoredBytes)
{
    const CodeRow& r = GetParam();
    Bytes want = r.stored;
    want.push_back(0xA5); // nothing written past the code
    EXPECT_EQ(Code(r), want);
}

const Bytes kBbt = {0x42, 0x62, 0x74};

INSTANTIATE_TEST_SUITE_P(
    Gmpf, CodeVectors,
    ::testing::Values(
        CodeRow{"MPC8313 erased", MPC8313, Sector(0xFF), {0xFF, 0xFF, 0xFF}},
        CodeRow{"MPC8313 first bit set", MPC8313, Sector(0x00, {{0, 0x01}}), {0xAA, 0xAA, 0xAA}},
        CodeRow{"MPC8313 last bit set", MPC8313, Sector(0x00, {{511, 0x80}}), {0x55, 0x55, 0x55}},
        CodeRow{"Xilinx erased, even parity complemented", XIL, Sector(0xFF), {0xFF, 0xFF, 0xFF}},
        CodeRow{"Xilinx zero sector, even parity complemented", XIL, Sector(0x00), {0xFF, 0xFF, 0xFF}},
        CodeRow{"Xilinx first bit set, odd parity as it is", XIL, Sector(0x00, {{0, 0x01}}), {0xFF, 0x0F, 0x00}},
        CodeRow{"Xilinx two bits of byte 0, even parity", XIL, Sector(0x00, {{0, 0x03}}), {0xFE, 0xEF, 0xFF}},
        CodeRow{"Xilinx last bit set, odd parity", XIL, Sector(0x00, {{511, 0x80}}), {0x00, 0xF0, 0xFF}},
        CodeRow{"Reed-Solomon erased", RS, Sector(0xFF), {0x3F, 0x27, 0x56, 0xF5, 0x29, 0xD8, 0x61, 0xD9, 0x9D, 0x14}},
        CodeRow{"Reed-Solomon zero sector", RS, Sector(0x00), Bytes(10, 0x00)},
        CodeRow{"i.MX 512 erased", IMX512, Sector(0xFF), {0xFF, 0xFF, 0xFF}},
        CodeRow{"i.MX 512 zero", IMX512, Sector(0x00), {0xFF, 0xFF, 0xFF}},
        CodeRow{"i.MX 512 first bit set", IMX512, Sector(0x00, {{0, 0x01}}), {0xAA, 0xAA, 0xAA}},
        CodeRow{"i.MX 512 last bit set", IMX512, Sector(0x00, {{511, 0x80}}), {0x55, 0x55, 0x55}},
        CodeRow{"i.MX 512 byte 1 F3", IMX512, Sector(0xFF, {{1, 0xF3}}), {0xFF, 0xFF, 0xFC}},
        CodeRow{"i.MX 3 Bbt", IMX3, kBbt, {0xAA, 0x01}},
        CodeRow{"i.MX 3 1tb", IMX3, {0x31, 0x74, 0x62}, {0x0C, 0x03}},
        CodeRow{"i.MX 3 erased", IMX3, Bytes(3, 0xFF), {0xFF, 0x03}},
        CodeRow{"i.MX 3 zero", IMX3, Bytes(3, 0x00), {0xFF, 0x03}}),
    [](const ::testing::TestParamInfo<CodeRow>& i) { return testcommon::TestName(i.param.what); });

// The Reed-Solomon parity against the encoder's polynomial definition: a sector whose one set
// byte moves changes the parity, and the same sector always gives the same parity.
TEST(GmpfCodes, ReedSolomonIsTheSectorsOwn)
{
    const Bytes a = Sector(0xFF, {{0, 0xFC}}), b = Sector(0xFF, {{1, 0xFC}});
    u8 pa[10], pb[10], again[10];
    Compute512_ReedSolomon(a.data(), pa);
    Compute512_ReedSolomon(b.data(), pb);
    Compute512_ReedSolomon(a.data(), again);
    EXPECT_NE(Bytes(pa, pa + 10), Bytes(pb, pb + 10));
    EXPECT_EQ(Bytes(pa, pa + 10), Bytes(again, again + 10));
    const ReedSolomonECC check;
    EXPECT_TRUE(check.Check(a.data(), pa));
}

// A byte with an even number of set bits changes no line parity, only column parities; the
// byte-wise parity gives each bit and their XOR.
TEST(GmpfCodes, ParityOfEachByte)
{
    int out[9];
    parity_code(static_cast<char>(0xA1), out);
    EXPECT_EQ(std::vector<int>(out, out + 9), (std::vector<int>{1, 0, 0, 0, 0, 1, 0, 1, 1}));
    parity_code(static_cast<char>(0x03), out);
    EXPECT_EQ(out[8], 0);
    const int zero = make_ecc_512byte(Sector(0x00).data());
    const int even = make_ecc_512byte(Sector(0x00, {{300, 0x03}}).data());
    EXPECT_EQ((zero ^ even) & 0xFFFF, 0) << "the line parities stay";
    EXPECT_NE(zero, even);
    EXPECT_EQ((zero ^ even) & ~0x3F0000, 0) << "only column parities change";
}

} // namespace
