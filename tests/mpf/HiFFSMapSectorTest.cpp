// The HiFFS map sector against vectors worked out apart from the code: the signature, the two
// header words, the entries with their fill, the zero bytes and the checksum.
#include "mpf/HiFFSMapSector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const u32 MAP = HiFFSMapSector::ENTRY_MAP_BLOCK;
const u32 FREE = HiFFSMapSector::ENTRY_FREE;
const u32 BAD = HiFFSMapSector::ENTRY_BAD;

// The entries of a reserve area of 22 blocks: two map blocks, then 20 free ones.
std::vector<u32> Reserve22() { return std::vector<u32>{MAP, MAP, FREE, FREE, FREE, FREE, FREE, FREE, FREE, FREE, FREE,
                                                       FREE, FREE, FREE, FREE, FREE, FREE, FREE, FREE, FREE, FREE, FREE}; }

std::vector<u8> Sector(u32 word1, u32 word2, const std::vector<u32>& entries)
{
    std::vector<u8> s(HiFFSMapSector::SECTOR_BYTES + 4, 0xA5); // a guard past the end
    HiFFSMapSector::Write(s.data(), word1, word2, entries.data(), static_cast<u32>(entries.size()));
    return s;
}

u32 Le32(const std::vector<u8>& s, u32 at)
{
    return s[at] | s[at + 1] << 8 | s[at + 2] << 16 | static_cast<u32>(s[at + 3]) << 24;
}

TEST(HiFFSMapSector, LayoutOfASector)
{
    std::vector<u32> entries = Reserve22();
    entries[21] = 0x0A;
    const std::vector<u8> s = Sector(1, 0, entries);
    EXPECT_EQ(std::vector<u8>(s.begin(), s.begin() + 12),
              (std::vector<u8>{0x0E, 0xC7, 0xB3, 0x5D, 0x01, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<u8>(s.begin() + 12, s.begin() + 16), (std::vector<u8>{0xFC, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(std::vector<u8>(s.begin() + 20, s.begin() + 24), (std::vector<u8>{0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(std::vector<u8>(s.begin() + 12 + 4 * 21, s.begin() + 16 + 4 * 21),
              (std::vector<u8>{0x0A, 0x00, 0x00, 0x00}));
    for (u32 k = 22; k < 120; k++)
        EXPECT_EQ(Le32(s, 12 + 4 * k), 0xFFFFFFFFu) << "entry " << k;
    for (u32 i = 492; i < 508; i++)
        EXPECT_EQ(s[i], 0) << "byte " << i;
    for (u32 i = 512; i < s.size(); i++)
        EXPECT_EQ(s[i], 0xA5) << "written past the sector at " << i;
    for (u32 k = 0; k < 120; k++)
        EXPECT_EQ(HiFFSMapSector::EntryGet(s.data(), k), Le32(s, 12 + 4 * k));
    EXPECT_EQ(HiFFSMapSector::EntryGet(s.data(), 120), HiFFSMapSector::ENTRY_NONE);
}

TEST(HiFFSMapSector, ChecksumVectors)
{
    std::vector<u32> tenEleven = Reserve22();
    tenEleven[21] = 10;
    tenEleven[20] = 11;
    std::vector<u32> lastBad = Reserve22();
    lastBad[21] = BAD;
    lastBad[20] = 10;
    std::vector<u32> firstBad = Reserve22();
    firstBad[0] = BAD;
    firstBad[2] = MAP;
    const struct {
        const char* what;
        u32 word1, word2;
        std::vector<u32> entries;
        u32 checksum;
    } cases[] = {
        {"no bad blocks, copy 1", 1, 0, Reserve22(), 0x73B3C691},
        {"no bad blocks, copy 0", 0, 0, Reserve22(), 0x73B3C690},
        {"blocks 10 and 11 replaced", 1, 0, tenEleven, 0x71B3C6A8},
        {"the last reserve block bad, 10 replaced", 1, 0, lastBad, 0x72B3C696},
        {"the first reserve block bad, the map moved up", 1, 0, firstBad, 0x73B3C68B},
        {"no entries at all", 0x01020304, 0x05060708, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<u8> s = Sector(c.word1, c.word2, c.entries);
        if (c.entries.empty()) {
            // Worked out here: the signature word, both header words and 120 words of all ones.
            const u32 sum = 0x5DB3C70Eu + 0x01020304u + 0x05060708u + 120u * 0xFFFFFFFFu;
            EXPECT_EQ(Le32(s, 508), sum);
        } else {
            EXPECT_EQ(Le32(s, 508), c.checksum);
        }
        EXPECT_EQ(HiFFSMapSector::Checksum(s.data(), 508), Le32(s, 508));
    }
}

TEST(HiFFSMapSector, ChecksumOfPartWords)
{
    const u8 bytes[] = {0x01, 0x00, 0x00, 0x80, 0xFF, 0x01};
    EXPECT_EQ(HiFFSMapSector::Checksum(bytes, 4), 0x80000001u);
    EXPECT_EQ(HiFFSMapSector::Checksum(bytes, 6), 0x80000001u + 0x01FFu);
    EXPECT_EQ(HiFFSMapSector::Checksum(bytes, 0), 0u);
}

TEST(HiFFSMapSector, MoreEntriesThanTheSectorHoldsAreNotWritten)
{
    std::vector<u32> entries(130, 7);
    const std::vector<u8> s = Sector(0, 0, entries);
    EXPECT_EQ(Le32(s, 12 + 4 * 119), 7u);
    for (u32 i = 492; i < 508; i++)
        EXPECT_EQ(s[i], 0) << "byte " << i;
    for (u32 i = 512; i < s.size(); i++)
        EXPECT_EQ(s[i], 0xA5) << "written past the sector at " << i;
}

} // namespace
