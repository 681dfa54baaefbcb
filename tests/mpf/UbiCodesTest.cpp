// The codes of the UBI partition schemes against their vectors and against their definitions
// written out here bit by bit: the BCH-4 spare code over GF(2^14), the reflected BCH-8 code
// over GF(2^13) with its right-shifting register, UBI's CRC-32 and the erase-counter header in
// both of its byte orders, with where each code lands in the spare area.
#include "mpf/BrcmBchEcc.h"
#include "mpf/ReflectedBch8.h"
#include "mpf/UbiEcHeader.h"

#include "codes/CodeTestData.h"
#include "common/UbiImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using codetest::Bytes;
using codetest::Fill;
using codetest::Hex;
using codetest::Random;

// "abc" and then fill up to n bytes.
Bytes Abc(u32 n, u8 fill)
{
    Bytes b(n, fill);
    b[0] = 'a', b[1] = 'b', b[2] = 'c';
    return b;
}

// ---- BCH-4 over GF(2^14) --------------------------------------------------------------------

Bytes Brcm(const Bytes& message)
{
    Bytes ecc(BRCM_BCH_ECC_BYTES);
    nand_calculate_ecc_BRCM_bch(message.data(), ecc.data(), 14, 4224, 4168, 4, 521, 7);
    return ecc;
}

// The generator's exponents, and the bit-serial encoder that divides by it.
const int kBrcmExponents[] = {56, 55, 53, 52, 51, 48, 47, 43, 41, 40, 37, 36, 35, 33, 26, 25,
                              21, 20, 18, 17, 16, 14, 12, 11, 9,  8,  6,  5,  4,  2,  0};

Bytes BrcmBitSerial(const Bytes& message)
{
    int g[57] = {};
    for (int e : kBrcmExponents)
        g[e] = 1;
    int r[56] = {};
    for (size_t byte = 0; byte < message.size(); byte++) {
        for (int bit = 7; bit >= 0; bit--) {
            const int f = ((message[byte] >> bit) & 1) ^ r[55];
            for (int j = 55; j >= 1; j--)
                r[j] = r[j - 1] ^ (f & g[j]);
            r[0] = f & g[0];
        }
    }
    Bytes out(7, 0);
    for (int j = 55; j >= 0; j--)
        out[(55 - j) / 8] = static_cast<u8>(out[(55 - j) / 8] | (r[j] << (7 - (55 - j) % 8)));
    return out;
}

struct CodeRow {
    const char* what;
    Bytes data;
    const char* code;
};

class BrcmVector : public testing::TestWithParam<CodeRow> {};

TEST_P(BrcmVector, Code)
{
    EXPECT_EQ(Brcm(GetParam().data), Hex(GetParam().code));
    EXPECT_EQ(BrcmBitSerial(GetParam().data), Hex(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(
    BrcmBch, BrcmVector,
    testing::Values(CodeRow{"zeros", Fill(521, 0x00), "00 00 00 00 00 00 00"},
                    // An erased sector with erased spare bytes does not carry the code of its bytes.
                    CodeRow{"erased", Fill(521, 0xFF), "5A 5C A9 0D 3F 49 C0"},
                    CodeRow{"abc", Abc(521, 0xFF), "6A 10 6C C9 64 21 73"}),
    [](const testing::TestParamInfo<CodeRow>& i) { return std::string(i.param.what); });

TEST(BrcmBch, EqualsTheBitSerialDivisionAndSeesEveryBit)
{
    for (u32 seed = 1; seed <= 4; seed++) {
        const Bytes m = Random(521, seed);
        EXPECT_EQ(Brcm(m), BrcmBitSerial(m)) << "seed " << seed;
    }
    const Bytes m = Random(521, 9);
    const Bytes code = Brcm(m);
    for (u32 bit = 0; bit < 8 * 521; bit++) {
        Bytes flipped = m;
        flipped[bit / 8] = static_cast<u8>(flipped[bit / 8] ^ (1u << (bit % 8)));
        ASSERT_NE(Brcm(flipped), code) << "bit " << bit;
    }
}

TEST(BrcmBch, ByteCountsComeFromTheCaller)
{
    const Bytes m = Random(521, 3);
    u8 ecc[10];
    std::memset(ecc, 0xA5, sizeof ecc);
    nand_calculate_ecc_BRCM_bch(m.data(), ecc, 14, 4224, 4168, 4, 521, 9);
    EXPECT_EQ(Bytes(ecc, ecc + 7), Brcm(m));
    EXPECT_EQ(Bytes(ecc + 7, ecc + 10), (Bytes{0, 0, 0xA5})) << "bytes past the seventh are 0, none past the count";
    std::memset(ecc, 0xA5, sizeof ecc);
    nand_calculate_ecc_BRCM_bch(m.data(), ecc, 14, 4224, 4168, 4, 521, -1);
    nand_calculate_ecc_BRCM_bch(m.data(), ecc, 14, 4224, 4168, 4, -1, 7);
    EXPECT_EQ(Bytes(ecc, ecc + 10), Fill(10, 0xA5)) << "a negative count writes nothing";
    // Fewer message bytes: the code of those bytes alone.
    nand_calculate_ecc_BRCM_bch(m.data(), ecc, 14, 4224, 4168, 4, 100, 7);
    EXPECT_EQ(Bytes(ecc, ecc + 7), BrcmBitSerial(Bytes(m.begin(), m.begin() + 100)));
}

// The spare area of a page with the codes laid in, the untouched bytes kept at 0xA5.
Bytes BrcmSpare(const Bytes& main, u32 spareBytes)
{
    Bytes spare(spareBytes, 0xA5);
    BrcmBchSpareCodes(main.data(), static_cast<u32>(main.size()), spare.data(), spareBytes);
    return spare;
}

TEST(BrcmBch, SpareCodesOfEverySector)
{
    const struct {
        u32 mainBytes, spareBytes;
        u32 codes;
    } rows[] = {{2048, 64, 4}, {4096, 128, 8}, {512, 16, 1}, {2048, 40, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.mainBytes << " + " << row.spareBytes);
        const Bytes main = Random(row.mainBytes, row.mainBytes);
        const Bytes spare = BrcmSpare(main, row.spareBytes);
        Bytes want(row.spareBytes, 0xA5);
        for (u32 s = 0; s < row.codes; s++) {
            Bytes message(main.begin() + 512 * s, main.begin() + 512 * (s + 1));
            message.insert(message.end(), 9, 0xFF);
            const Bytes code = Brcm(message);
            std::copy(code.begin(), code.end(), want.begin() + 16 * s + 9);
        }
        EXPECT_EQ(spare, want);
    }
    // The last code of a 4096-byte main area ends the spare area at byte 127.
    const Bytes four = BrcmSpare(Fill(4096, 0xFF), 128);
    EXPECT_EQ(Bytes(four.begin() + 121, four.end()), Hex("5A 5C A9 0D 3F 49 C0"));
    // A short last sector counts as filled with 0xFF.
    Bytes shortMain = Random(1000, 5);
    Bytes padded = shortMain;
    padded.resize(1024, 0xFF);
    EXPECT_EQ(BrcmSpare(shortMain, 64), BrcmSpare(padded, 64));
}

// ---- Reflected BCH-8 over GF(2^13) ---------------------------------------------------------------

const u8 kDivisor[13] = {0xC4, 0xDF, 0x23, 0xA3, 0x82, 0xE1, 0xC8, 0x30, 0xDE, 0x07, 0x28, 0x9F, 0xA8};

// The right-shifting register: 4096 shifts of the 512-byte work register, the divisor folded
// into its last 13 bytes at every 1 shifted out, the low 104 bits the code.
Bytes ReflectedBitSerial(Bytes w)
{
    for (u32 step = 0; step < 4096; step++) {
        const int out = w[511] & 1;
        for (u32 i = 511; i > 0; i--)
            w[i] = static_cast<u8>((w[i] >> 1) | ((w[i - 1] & 1) << 7));
        w[0] = static_cast<u8>(w[0] >> 1);
        if (out)
            for (u32 k = 0; k < 13; k++)
                w[499 + k] ^= kDivisor[k];
    }
    Bytes ecc(13);
    for (u32 k = 0; k < 13; k++)
        ecc[k] = w[511 - k];
    return ecc;
}

Bytes Reversed(Bytes b)
{
    std::reverse(b.begin(), b.end());
    return b;
}

Bytes ReflectedEcc(const Bytes& w)
{
    Bytes ecc(13);
    ReflectedBch8Ecc(w.data(), ecc.data());
    return ecc;
}

// One sector's code as the page's spare area gets it.
Bytes ReflectedSpareCode(const Bytes& sector)
{
    Bytes spare(64, 0xA5);
    ReflectedBch8SpareCodes(sector.data(), 512, spare.data(), 64);
    return Bytes(spare.begin() + 12, spare.begin() + 25);
}

class ReflectedVector : public testing::TestWithParam<CodeRow> {};

TEST_P(ReflectedVector, Code)
{
    EXPECT_EQ(ReflectedSpareCode(GetParam().data), Hex(GetParam().code));
    EXPECT_EQ(ReflectedBitSerial(Reversed(GetParam().data)), Hex(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(
    ReflectedBch8, ReflectedVector,
    testing::Values(CodeRow{"zeros", Fill(512, 0x00), "00 00 00 00 00 00 00 00 00 00 00 00 00"},
                    CodeRow{"erased", Fill(512, 0xFF), "08 75 8B 6F 48 36 A6 BC 16 61 58 DB 52"},
                    CodeRow{"abc", Abc(512, 0xFF), "26 D6 48 AB 0E 07 5D A6 45 EC 84 E7 AC"}),
    [](const testing::TestParamInfo<CodeRow>& i) { return std::string(i.param.what); });

TEST(ReflectedBch8, EqualsTheShiftingRegister)
{
    for (u32 seed = 1; seed <= 3; seed++) {
        const Bytes w = Random(512, seed);
        EXPECT_EQ(ReflectedEcc(w), ReflectedBitSerial(w)) << "seed " << seed;
        // The page's code is the register's code of the sector reversed.
        EXPECT_EQ(ReflectedSpareCode(w), ReflectedBitSerial(Reversed(w))) << "seed " << seed;
    }
}

TEST(ReflectedBch8, SpareCodesFillBytes12To63)
{
    const Bytes main = Random(2048, 7);
    Bytes spare(64, 0xA5);
    ReflectedBch8SpareCodes(main.data(), 2048, spare.data(), 64);
    EXPECT_EQ(Bytes(spare.begin(), spare.begin() + 12), Fill(12, 0xA5)) << "bytes 0-11 keep their value";
    for (u32 s = 0; s < 4; s++) {
        const Bytes sector(main.begin() + 512 * s, main.begin() + 512 * (s + 1));
        EXPECT_EQ(Bytes(spare.begin() + 12 + 13 * s, spare.begin() + 25 + 13 * s), ReflectedBitSerial(Reversed(sector)))
            << "sector " << s;
    }
    // A spare area too small for the last code gets the ones that fit.
    Bytes small(50, 0xA5);
    ReflectedBch8SpareCodes(main.data(), 2048, small.data(), 50);
    EXPECT_EQ(Bytes(small.begin() + 12, small.begin() + 38), Bytes(spare.begin() + 12, spare.begin() + 38));
    EXPECT_EQ(Bytes(small.begin() + 38, small.end()), Fill(12, 0xA5));
}

// ---- UBI's CRC-32 and the erase-counter header -----------------------------------------------------

u32 CrcBitSerial(u32 crc, const Bytes& data) { return ubitest::UbiCrcBitSerial(crc, data.data(), data.size()); }

TEST(UbiCrc32, VectorsAndRegisterFromTheCaller)
{
    const u8 abc[3] = {'a', 'b', 'c'};
    EXPECT_EQ(crc32(0xFFFFFFFF, abc, 3), 0xCADBBE3Du) << "the complement of the usual CRC-32 of \"abc\"";
    EXPECT_EQ(crc32(crc32(0xFFFFFFFF, abc, 2), abc + 2, 1), 0xCADBBE3Du);
    EXPECT_EQ(crc32(0x12345678, abc, 0), 0x12345678u);
    EXPECT_EQ(crc32(0x12345678, abc, -4), 0x12345678u);
    const Bytes data = Random(1001, 4);
    EXPECT_EQ(crc32(0xFFFFFFFF, data.data(), 1001), CrcBitSerial(0xFFFFFFFF, data));
    EXPECT_EQ(crc32(0, data.data(), 77), CrcBitSerial(0, Bytes(data.begin(), data.begin() + 77)));
}

Bytes EcHeader(const Bytes& seq, UBI_EC_ORDER_E order)
{
    Bytes h(UBI_EC_HDR_BYTES);
    UbiEcHeaderWrite(h.data(), seq.data(), order);
    return h;
}

TEST(UbiEcHeader, BigEndianAsUbiReadsIt)
{
    const Bytes h = EcHeader(Hex("12 34 56 78"), UBI_EC_BIG_ENDIAN);
    EXPECT_EQ(Bytes(h.begin(), h.begin() + 28), Hex("55 42 49 23 01 00 00 00 00 00 00 00 00 00 00 00 "
                                                    "00 00 08 00 00 00 10 00 12 34 56 78"));
    EXPECT_EQ(Bytes(h.begin() + 28, h.begin() + 60), Fill(32, 0));
    const u32 crc = CrcBitSerial(0xFFFFFFFF, Bytes(h.begin(), h.begin() + 60));
    EXPECT_EQ(Bytes(h.begin() + 60, h.end()),
              (Bytes{static_cast<u8>(crc >> 24), static_cast<u8>(crc >> 16), static_cast<u8>(crc >> 8),
                     static_cast<u8>(crc)}));
    // What ubinize writes for this sequence number.
    EXPECT_EQ(Bytes(h.begin() + 60, h.end()), Hex("F0 EF 31 82"));
}

TEST(UbiEcHeader, WordsSwappedKeepTheSequenceBytesAndCoverTheBigEndianForm)
{
    const Bytes seq = Hex("78 56 34 12");
    const Bytes h = EcHeader(seq, UBI_EC_WORDS_SWAPPED);
    EXPECT_EQ(Bytes(h.begin(), h.begin() + 28), Hex("23 49 42 55 00 00 00 01 00 00 00 00 00 00 00 00 "
                                                    "00 08 00 00 00 10 00 00 78 56 34 12"));
    EXPECT_EQ(Bytes(h.begin() + 28, h.begin() + 60), Fill(32, 0));
    // Read with every 4-byte group reversed it is the big-endian header of the reversed
    // sequence bytes, CRC and all: the CRC covers that form, not the bytes as stored.
    Bytes read = h;
    for (u32 i = 0; i < 64; i += 4)
        std::reverse(read.begin() + i, read.begin() + i + 4);
    EXPECT_EQ(read, EcHeader(Hex("12 34 56 78"), UBI_EC_BIG_ENDIAN));
    EXPECT_NE(CrcBitSerial(0xFFFFFFFF, Bytes(h.begin(), h.begin() + 60)),
              CrcBitSerial(0xFFFFFFFF, Bytes(read.begin(), read.begin() + 60)));
    EXPECT_EQ(Bytes(h.begin() + 60, h.end()), Hex("82 31 EF F0")) << "least significant byte first";
}

} // namespace
