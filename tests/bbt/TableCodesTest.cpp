// The table pages' BCH codes on the shared core: BCH-12 over 518-byte chunks (scheme 302) and
// the seven-byte BCH-4 over at most 520 bytes (scheme 305), with their vectors and generators.
#include "bbt/BCH12.h"
#include "bbt/SevenByteEcc.h"
#include "codes/CodeTestData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codetest::Bytes;
using codetest::Fill;
using codetest::Hex;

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

} // namespace
