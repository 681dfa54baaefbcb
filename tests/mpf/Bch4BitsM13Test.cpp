// The table pages' BCH-4 code against its vectors and against its definition written out here
// bit by bit: the remainder of D(x) x^52 divided by the 53-bit generator.
#include "mpf/Bch4BitsM13.h"

#include "codes/CodeTestData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace codetest;

const u64 kGenerator = 0x1381A10BDA2D8Full;

Bytes Parity(const Bytes& data, u32 parityBytes = 8)
{
    Bytes parity(parityBytes, 0xA5);
    BCH_4bits_m13(data.data(), parity.data(), static_cast<u32>(data.size()), parityBytes);
    return parity;
}

// The division one data bit at a time, most significant first, and the 52 remainder bits from
// x^51 down into bytes, most significant bit first.
Bytes BitSerial(const Bytes& data)
{
    u64 r = 0;
    for (u8 byte : data)
        for (int b = 7; b >= 0; b--) {
            const u64 top = ((r >> 51) & 1) ^ ((byte >> b) & 1);
            r = (r << 1) & ((1ull << 52) - 1);
            if (top)
                r ^= kGenerator & ((1ull << 52) - 1);
        }
    Bytes out(8, 0);
    for (int k = 51; k >= 0; k--) {
        const int at = 51 - k;
        out[at / 8] = static_cast<u8>(out[at / 8] | (((r >> k) & 1) << (7 - at % 8)));
    }
    return out;
}

struct Vector {
    std::string what;
    Bytes data;
    const char* parity;
};

Bytes Abc()
{
    Bytes d(512, 0);
    d[0] = 'a';
    d[1] = 'b';
    d[2] = 'c';
    return d;
}

Bytes LastBit()
{
    Bytes d(512, 0);
    d[511] = 1;
    return d;
}

class Bch4Vector : public testing::TestWithParam<Vector> {};

TEST_P(Bch4Vector, Parity)
{
    EXPECT_EQ(Parity(GetParam().data), Hex(GetParam().parity));
    EXPECT_EQ(BitSerial(GetParam().data), Hex(GetParam().parity));
}

INSTANTIATE_TEST_SUITE_P(Bch4BitsM13, Bch4Vector,
                         testing::Values(Vector{"zeros", Fill(512, 0x00), "00 00 00 00 00 00 00 00"},
                                         Vector{"erased", Fill(512, 0xFF), "E6 AB A8 AE 6F 98 90 00"},
                                         Vector{"abc", Abc(), "C0 9E 4F 41 EE D2 50 00"},
                                         // The generator's low 52 coefficients.
                                         Vector{"last_bit", LastBit(), "38 1A 10 BD A2 D8 F0 00"}),
                         [](const testing::TestParamInfo<Vector>& i) { return i.param.what; });

TEST(Bch4BitsM13, EqualsTheDivisionOnAnyData)
{
    for (u32 seed = 1; seed <= 4; seed++) {
        const Bytes d = Random(512, seed);
        EXPECT_EQ(Parity(d), BitSerial(d)) << seed;
    }
}

TEST(Bch4BitsM13, ParityBufferLengthFromTheCaller)
{
    const Bytes d = Fill(512, 0xFF);
    // A short buffer takes the code's first bytes and nothing after them.
    Bytes small(6, 0xA5);
    Bytes guarded(small);
    guarded.push_back(0x5A);
    BCH_4bits_m13(d.data(), guarded.data(), 512, 6);
    EXPECT_EQ(Bytes(guarded.begin(), guarded.begin() + 6), Hex("E6 AB A8 AE 6F 98"));
    EXPECT_EQ(guarded[6], 0x5A);
    // A longer one is zero after the code.
    EXPECT_EQ(Parity(d, 10), Hex("E6 AB A8 AE 6F 98 90 00 00 00"));
}

} // namespace
