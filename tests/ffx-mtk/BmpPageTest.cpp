// The FlashFX 3.0 block-map page: the parity bit of its sizes, the block-size code, and the
// page's bytes on both bus widths.
#include "ffx-mtk/DatalightV3BmpPage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

typedef std::vector<u8> Bytes;
typedef DatalightV3BmpPage Bmp;

TEST(BmpPage, ParityBit)
{
    // Type 1 makes the count of 1 bits odd, parity bit included. 1000 is 0x3E8 with six, so bit 31
    // is added and makes seven; 1001 has seven already. The old parity bit is not counted:
    // 0x800003E9 comes back as 0x3E9.
    const struct {
        const char* what;
        u32 value;
        int type, bit;
        u32 out;
    } cases32[] = {
        {"1000 has six 1 bits: bit 31 set", 1000, 1, 31, 0x800003E8},
        {"seven 1 bits: bit 31 clear", 1001, 1, 31, 1001},
        {"a set parity bit is replaced", 0x800003E9, 1, 31, 0x000003E9},
        {"the block-size code 17 at bit 15", 17, 1, 15, 0x8011},
        {"a code above 16 bits counts all 32", 0x30000, 1, 15, 0x38000},
        {"any other type gives even parity", 1000, 0, 31, 1000},
        {"even parity sets the bit for an odd count", 1001, 2, 31, 0x800003E9},
        {"zero at bit 0", 0, 1, 0, 1},
    };
    for (const auto& c : cases32) {
        SCOPED_TRACE(c.what);
        // InsertParityBit changes its argument in place, so it gets a copy and the row stays
        // const.
        u32 v = c.value;
        EXPECT_TRUE(Bmp::InsertParityBit(v, c.type, c.bit));
        EXPECT_EQ(c.out, v);
    }
    // The 16-bit overload follows the same rule: 24 is 0x18 with two 1 bits, so bit 15 is added.
    const struct {
        const char* what;
        u16 value;
        int bit;
        u16 out;
    } cases16[] = {
        {"the RBA size 24 at bit 15", 24, 15, 0x8018},
        {"three 1 bits", 7, 15, 7},
        {"bit 0", 6, 0, 7},
    };
    for (const auto& c : cases16) {
        SCOPED_TRACE(c.what);
        u16 v = c.value;
        EXPECT_TRUE(Bmp::InsertParityBit(v, 1, c.bit));
        EXPECT_EQ(c.out, v);
    }
    // A bit outside the value leaves it as it was.
    u32 v32 = 5;
    // 32 is one past the top bit of a u32, as 16 is for the u16 below.
    EXPECT_FALSE(Bmp::InsertParityBit(v32, 1, 32));
    EXPECT_FALSE(Bmp::InsertParityBit(v32, 1, -1));
    EXPECT_EQ(5u, v32);
    u16 v16 = 5;
    EXPECT_FALSE(Bmp::InsertParityBit(v16, 1, 16));
    EXPECT_EQ(5, v16);
}

TEST(BmpPage, BlockSizeCodeAndMapSizes)
{
    // A power of two from 0x8000 to 0x200000 is coded as its exponent, 0x20000 being 2 to the
    // 17th. A size outside that range, or one such as 0x30000 that is no power of two, is its own
    // code.
    EXPECT_EQ(15u, Bmp::BlockSizeCode(0x8000));
    EXPECT_EQ(17u, Bmp::BlockSizeCode(0x20000));
    EXPECT_EQ(21u, Bmp::BlockSizeCode(0x200000));
    EXPECT_EQ(0x4000u, Bmp::BlockSizeCode(0x4000));
    EXPECT_EQ(0x400000u, Bmp::BlockSizeCode(0x400000));
    EXPECT_EQ(0x30000u, Bmp::BlockSizeCode(0x30000));
    // The map fills the page after a 32-byte header with 4-byte entries: (512 - 32) / 4 = 120. The
    // capacity is two less, for the two copies of the block map. Pages too small for that give 0
    // instead of wrapping around.
    EXPECT_EQ(120u, Bmp::MapEntries(512));
    EXPECT_EQ(504u, Bmp::MapEntries(2048));
    EXPECT_EQ(118u, Bmp::MapCapacity(512));
    EXPECT_EQ(502u, Bmp::MapCapacity(2048));
    EXPECT_EQ(1014u, Bmp::MapCapacity(4096));
    EXPECT_EQ(0u, Bmp::MapCapacity(36));
    EXPECT_EQ(0u, Bmp::MapEntries(16));
}

// This device's page (2048 + 64 bytes, 1024 blocks, 24 reserved) as its bytes.
Bytes Expected2048(u32 copy, const std::vector<u32>& map)
{
    Bytes p(2112, 0xFF);
    const u8 head[32] = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C, // signature
                         0xE8, 0x03, 0x00, 0x80,                         // 1000 | bit 31
                         0x11, 0x80,                                     // 17 | bit 15
                         0x00, 0x00,                                     // copy flag
                         0xE8, 0x03, 0x00, 0x80, 0x11, 0x80,             // the same again
                         0x00, 0x08,                                     // 2048
                         0xFF, 0xFF,
                         0x18, 0x80, 0x18, 0x80, // 24 | bit 15, twice
                         0xFF, 0xFF};
    for (int i = 0; i < 32; i++)
        p[i] = head[i];
    // Bytes 14 and 15 tell the copies apart: zero in copy 0, erased in copy 1.
    if (copy) {
        p[14] = 0xFF;
        p[15] = 0xFF;
    }
    // Entries are stored low byte first. With 504 of them the last one ends at 32 + 4 * 504 =
    // 2048, right where the spare area begins.
    for (size_t k = 0; k < map.size(); k++)
        for (int b = 0; b < 4; b++)
            p[32 + 4 * k + b] = static_cast<u8>(map[k] >> (8 * b));
    return p;
}

Bytes Build(u32 main, u32 spare, u32 wordSize, const Bmp::Header& h, u32 copy, const std::vector<u32>& map)
{
    // The page is filled with 0x50 beforehand so that a byte PageBuild leaves unwritten shows up
    // in the comparison.
    Bytes page(main + spare, 0x50);
    Bmp::PageBuild(page.data(), main, spare, wordSize, h, copy, map.data());
    return page;
}

TEST(BmpPage, PageBytes)
{
    std::vector<u32> map(504, Bmp::MAP_FREE);
    map[0] = Bmp::MAP_BAD;
    map[1] = map[2] = Bmp::MAP_BMP;
    map[3] = Bmp::MAP_REPLACES | 5;
    map[4] = Bmp::MAP_REPLACES | 0x3FF;
    const Bmp::Header h = {1000, 0x20000, 24};
    const Bytes copy0 = Build(2048, 64, 1, h, 0, map);
    const Bytes copy1 = Build(2048, 64, 1, h, 1, map);
    EXPECT_EQ(Expected2048(0, map), copy0);
    EXPECT_EQ(Expected2048(1, map), copy1);
    // The copies differ in their flag only.
    int differ = 0;
    for (size_t i = 0; i < copy0.size(); i++)
        if (copy0[i] != copy1[i]) {
            EXPECT_TRUE(i == 14 || i == 15) << i;
            differ++;
        }
    EXPECT_EQ(2, differ);

    // A 16-bit bus: every pair of the main area exchanged; the spare area stays 0xFF.
    const Bytes wide = Build(2048, 64, 2, h, 0, map);
    const Bytes narrow = Expected2048(0, map);
    // i ^ 1 names the other byte of a pair: wide[0] is narrow[1], 0xC0, and wide[1] is narrow[0],
    // 0xDB.
    for (size_t i = 0; i < 2048; i++)
        ASSERT_EQ(narrow[i ^ 1], wide[i]) << i;
    for (size_t i = 2048; i < 2112; i++)
        ASSERT_EQ(0xFF, wide[i]) << i;
    const Bytes sig16 = {0xC0, 0xDB, 0x77, 0x95, 0x5C, 0x7A, 0x2C, 0xF7};
    EXPECT_EQ(sig16, Bytes(wide.begin(), wide.begin() + 8));
    const Bytes users16 = {0x03, 0xE8, 0x80, 0x00}; // v >> 8, v, v >> 24, v >> 16
    EXPECT_EQ(users16, Bytes(wide.begin() + 8, wide.begin() + 12));
}

TEST(BmpPage, SmallPageAndOtherSizes)
{
    // 512-byte pages of 32 per block (a 16 KiB block keeps its size as the code), 2048 blocks
    // with 48 reserved (2000 and 48 have even counts of 1 bits): the size class reads 512.
    std::vector<u32> map(120, Bmp::MAP_FREE);
    // Entry 119 is the last that fits, at bytes 508 to 511, so a map cut short or running into the
    // spare area would be noticed.
    map[119] = Bmp::MAP_BMP;
    const Bmp::Header h = {2000, 0x4000, 48};
    const Bytes p = Build(512, 16, 1, h, 1, map);
    ASSERT_EQ(528u, p.size());
    // 2000 has six 1 bits and gains bit 31, 48 has two and gains bit 15. 0x4000 has a single one
    // and stays as it is.
    const Bytes head = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C, 0xD0, 0x07, 0x00, 0x80, 0x00, 0x40, 0xFF, 0xFF,
                        0xD0, 0x07, 0x00, 0x80, 0x00, 0x40, 0x00, 0x02, 0xFF, 0xFF, 0x30, 0x80, 0x30, 0x80, 0xFF, 0xFF};
    EXPECT_EQ(head, Bytes(p.begin(), p.begin() + 32));
    EXPECT_EQ(Bytes({0xFF, 0xFF, 0xFF, 0x7F}), Bytes(p.begin() + 32 + 4 * 119, p.begin() + 512));
    EXPECT_EQ(Bytes(16, 0xFF), Bytes(p.begin() + 512, p.end()));
}

} // namespace
