// The pages of the "Skip BBT" block map and of the MTK re-mark block, built on their own; the
// schemes' tests show them in place.
#include "bbt/RemarkBlock.h"
#include "bbt/SkipBbtMapPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(SkipBbtMap, LastMapPage)
{
    const struct {
        u32 entries, perPage, last;
    } cases[] = {
        {1004, 1024, 0}, {1022, 1024, 0}, {1023, 1024, 0}, {1024, 1024, 1}, {2047, 1024, 1}, {2048, 1024, 2}, {5, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkipBbtMapPage::LastPage(c.entries, c.perPage), c.last) << c.entries << " entries of " << c.perPage;
}

// A map of 10 entries in pages of 4 (8 main bytes, 2 spare): pages 0 and 1 full, page 2
// carries 10 mod 4 = 2 entries less the listed ones.
TEST(SkipBbtMap, PagesOfASmallMap)
{
    std::vector<u16> map;
    for (u16 i = 0; i < 10; i++)
        map.push_back(static_cast<u16>(0x0100 + i));
    const struct {
        u32 listed, page;
        std::vector<u8> bytes;
    } cases[] = {
        {0, 0, {0x01, 0x00, 0x01, 0x01, 0x01, 0x02, 0x01, 0x03, 0xFF, 0xFF}},
        {1, 1, {0x01, 0x04, 0x01, 0x05, 0x01, 0x06, 0x01, 0x07, 0xFF, 0xFF}},
        {0, 2, {0x01, 0x08, 0x01, 0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {1, 2, {0x01, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {2, 2, std::vector<u8>(10, 0xFF)},
        {0, 3, std::vector<u8>(10, 0xFF)},
    };
    for (const auto& c : cases) {
        std::vector<u8> page(10, 0x00);
        SkipBbtMapPage::Build(page.data(), 10, 8, map.data(), 10, c.listed, c.page);
        EXPECT_EQ(page, c.bytes) << "page " << c.page << ", " << c.listed << " listed";
    }
}

TEST(RemarkBlock, PagesOfTheBlock)
{
    std::vector<u32> marker, list;
    for (u32 p = 0; p < 64; p++) {
        if (RemarkBlock::PageKind(p, 64) == RemarkBlock::PAGE_MARKER)
            marker.push_back(p);
        if (RemarkBlock::PageKind(p, 64) == RemarkBlock::PAGE_LIST)
            list.push_back(p);
    }
    EXPECT_EQ(marker, (std::vector<u32>{0, 1, 60, 62}));
    EXPECT_EQ(list, (std::vector<u32>{63}));

    std::vector<u8> page(2112, 0x00);
    RemarkBlock::MarkerPageBuild(page.data(), 2112, 2096);
    EXPECT_EQ(0, std::memcmp(page.data(), "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!", 41));
    for (u32 i = 41; i < 2112; i++)
        ASSERT_EQ(page[i], i == 2096 ? 0x00 : 0xFF) << "byte " << i;

    const BadBlockMgr::BadBlkTable bad[2] = {{12, 0}, {700, 0}};
    std::fill(page.begin(), page.end(), 0xAA);
    RemarkBlock::ListPageBuild(page.data(), 2112, bad, 2);
    EXPECT_EQ(std::vector<u8>(page.begin(), page.begin() + 8), (std::vector<u8>{0, 0, 0, 0x0C, 0, 0, 0x02, 0xBC}));
    for (u32 i = 8; i < 2112; i++)
        ASSERT_EQ(page[i], 0x00) << "byte " << i;
    // A page too short for the list takes what fits.
    std::vector<u8> shortPage(7, 0xAA);
    RemarkBlock::ListPageBuild(shortPage.data(), 6, bad, 2);
    EXPECT_EQ(shortPage, (std::vector<u8>{0, 0, 0, 0x0C, 0, 0, 0xAA}));
}

} // namespace
