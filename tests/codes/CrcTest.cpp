// The CRC engine: the catalogue check values of the usual CRC-8, CRC-16 and CRC-32 variants,
// the schemes' own CRCs and pages, a bit-serial reference for odd widths and lengths, and
// registers carried between calls.
#include "codes/Crc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

typedef std::vector<u8> Bytes;

const u8 kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

TEST(Crc, CatalogueCheckValues)
{
    const struct {
        const char* name;
        CrcParams_T p;
        u32 check;
    } rows[] = {
        {"CRC-32/ISO-HDLC", {32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true, true}, 0xCBF43926},
        {"CRC-32/BZIP2", {32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, false, false}, 0xFC891918},
        {"CRC-32/MPEG-2", {32, 0x04C11DB7, 0xFFFFFFFF, 0x00000000, false, false}, 0x0376E6E7},
        {"CRC-32/JAMCRC", {32, 0x04C11DB7, 0xFFFFFFFF, 0x00000000, true, true}, 0x340BC6D9},
        {"CRC-32/ISCSI", {32, 0x1EDC6F41, 0xFFFFFFFF, 0xFFFFFFFF, true, true}, 0xE3069283},
        {"CRC-16/ARC", {16, 0x8005, 0x0000, 0x0000, true, true}, 0xBB3D},
        {"CRC-16/MODBUS", {16, 0x8005, 0xFFFF, 0x0000, true, true}, 0x4B37},
        {"CRC-16/UMTS", {16, 0x8005, 0x0000, 0x0000, false, false}, 0xFEE8},
        {"CRC-16/IBM-3740", {16, 0x1021, 0xFFFF, 0x0000, false, false}, 0x29B1},
        {"CRC-16/XMODEM", {16, 0x1021, 0x0000, 0x0000, false, false}, 0x31C3},
        {"CRC-16/KERMIT", {16, 0x1021, 0x0000, 0x0000, true, true}, 0x2189},
        {"CRC-16/IBM-SDLC", {16, 0x1021, 0xFFFF, 0xFFFF, true, true}, 0x906E},
        {"CRC-8/SMBUS", {8, 0x07, 0x00, 0x00, false, false}, 0xF4},
        {"CRC-8/MAXIM-DOW", {8, 0x31, 0x00, 0x00, true, true}, 0xA1},
        {"CRC-24/OPENPGP", {24, 0x864CFB, 0xB704CE, 0x000000, false, false}, 0x21CF02},
        {"block-0 record CRC-16", {16, 0x8005, 0x4F4E, 0x0000, false, false}, 0x2771},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CrcEngine e(row.p);
        ASSERT_TRUE(e.Ready());
        EXPECT_EQ(e.Compute(kCheck, sizeof kCheck), row.check);
        // Byte by byte through the register gives the same.
        u32 reg = e.Start();
        for (u8 b : kCheck)
            reg = e.Update(reg, &b, 1);
        EXPECT_EQ(e.Final(reg), row.check);
    }
}

// A register carried by the caller: the UBI CRC-32 (reflected table, no final XOR) and the
// file system's CRC-32 whose right-shifting register starts at 1.
TEST(Crc, RegistersFromTheCaller)
{
    const CrcEngine ubi({32, 0x04C11DB7, 0xFFFFFFFF, 0, true, true});
    const u8 abc[3] = {'a', 'b', 'c'};
    EXPECT_EQ(ubi.Update(0xFFFFFFFF, abc, 3), 0xCADBBE3Du);
    EXPECT_EQ(ubi.Update(ubi.Update(0xFFFFFFFF, abc, 1), abc + 1, 2), 0xCADBBE3Du);

    const CrcEngine effs({32, 0x00011021, 0x80000000, 0, true, true});
    EXPECT_EQ(effs.Start(), 1u) << "the register starts at 1";
    EXPECT_EQ(effs.Compute(abc, 3), 0x03794644u);
    // The list page of a socket without bad blocks: the CRC of bytes 8-2047 (a count of 0,
    // then 0xFF); with bad blocks 5 and 300 the entries follow the count.
    Bytes list(2040, 0xFF);
    list[0] = 0, list[1] = 0;
    EXPECT_EQ(effs.Update(1, list.data(), 2040), 0x81688C7Cu);
    const u8 two[6] = {0x02, 0x00, 0x05, 0x00, 0x2C, 0x01};
    memcpy(list.data(), two, 6);
    EXPECT_EQ(effs.Update(1, list.data(), 2040), 0x55DFF6E4u);
}

// The checksummed bad-block record: the CRC-32/MPEG-2 of the record page's first 2044 bytes.
TEST(Crc, RecordPages)
{
    const CrcEngine mpeg2({32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false});
    Bytes page(2044, 0xFF);
    const u8 record[20] = {0xCE, 0xFA, 0xAD, 0xBA, 0x02, 0x00, 0x00, 0x00, 0x07, 0x00,
                           0x00, 0x00, 0x2C, 0x01, 0x00, 0x00, 0xAF, 0xDE, 0xFE, 0xCA};
    memcpy(page.data(), record, sizeof record);
    EXPECT_EQ(mpeg2.Compute(page.data(), 2044), 0x1BA9DC15u);
    Bytes empty(2044, 0xFF);
    const u8 none[12] = {0xCE, 0xFA, 0xAD, 0xBA, 0, 0, 0, 0, 0xAF, 0xDE, 0xFE, 0xCA};
    memcpy(empty.data(), none, sizeof none);
    EXPECT_EQ(mpeg2.Compute(empty.data(), 2044), 0xC56225A0u);
}

// One bit at a time, straight from the parameters.
u32 PlainCrc(const CrcParams_T& p, const Bytes& data)
{
    const u32 top = 1u << (p.width - 1);
    const u32 mask = p.width == 32 ? 0xFFFFFFFFu : (1u << p.width) - 1;
    u32 r = p.init & mask;
    for (u8 byte : data) {
        for (u32 k = 0; k < 8; k++) {
            const u32 bit = p.refIn ? (byte >> k) & 1 : (byte >> (7 - k)) & 1;
            const bool f = ((r & top) != 0) ^ (bit != 0);
            r = (r << 1) & mask;
            if (f)
                r ^= p.poly & mask;
        }
    }
    if (p.refOut)
        r = CrcReflect(r, p.width);
    return (r ^ p.xorOut) & mask;
}

TEST(Crc, MatchesBitSerialReference)
{
    Bytes data(1031);
    u32 x = 77;
    for (u8& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<u8>(x >> 16);
    }
    const CrcParams_T params[] = {
        {12, 0x80F, 0x123, 0x0, false, false}, {12, 0x80F, 0xABC, 0xFFF, true, true},
        {21, 0x102899, 0x1FFFFF, 0, false, true}, {32, 0x814141AB, 0x1234567, 0x89ABCDEF, true, false},
        {16, 0x3D65, 0, 0xFFFF, false, false},
    };
    for (const CrcParams_T& p : params) {
        SCOPED_TRACE(testing::Message() << "width " << p.width << " poly " << std::hex << p.poly);
        const CrcEngine e(p);
        for (u32 len : {0u, 1u, 3u, 4u, 5u, 64u, 1031u}) {
            const Bytes part(data.begin(), data.begin() + len);
            EXPECT_EQ(e.Compute(part.data(), len), PlainCrc(p, part)) << len << " bytes";
        }
    }
    const CrcEngine bad({7, 0x09, 0, 0, false, false});
    EXPECT_FALSE(bad.Ready());
    EXPECT_EQ(bad.Compute(data.data(), 10), 0u);
}

} // namespace
