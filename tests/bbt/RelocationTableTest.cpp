// The relocation table page: which good block of the reserved area each bad block receives,
// the page's bytes on both bus widths, and the translation through it.
#include "bbt/RelocationTablePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<u32> Blocks;
const u32 NO = BadBlockMgr::BB_NO_BLOCK;
const u32 PAGE = 2112;

std::vector<BadBlockMgr::BadBlkTable> List(const Blocks& bad)
{
    std::vector<BadBlockMgr::BadBlkTable> l;
    for (u32 b : bad)
        l.push_back({b, 0});
    return l;
}

Blocks Replacements(const Blocks& bad, u32 top)
{
    const std::vector<BadBlockMgr::BadBlkTable> l = List(bad);
    Blocks r(bad.size(), 0x12345678);
    RelocationTablePage::ReplacementsChoose(l.data(), static_cast<u32>(l.size()), top, r.data());
    return r;
}

TEST(RelocationTable, ReplacementChoice)
{
    const struct {
        const char* what;
        Blocks bad;
        u32 top;
        Blocks repl;
    } cases[] = {
        {"no bad blocks", {}, 1024, {}},
        {"one bad block takes the top block", {5}, 1024, {1023}},
        {"two take the two top blocks, lowest first", {5, 9}, 1024, {1023, 1022}},
        {"a bad block of the area is passed over", {5, 9, 1023}, 1024, {1022, 1021, 1020}},
        {"bad blocks inside the area in the middle", {5, 1021, 1022}, 1024, {1023, 1020, 1019}},
        {"an area below the device's top", {3, 7, 998}, 1000, {999, 997, 996}},
        {"the area runs into block 0: no answer for the last", {1, 2}, 3, {0, NO}},
        {"a top of 0 has no block at all", {1}, 0, {NO}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Replacements(c.bad, c.top), c.repl);
    }
}

std::vector<u8> Page(const Blocks& bad, u32 top, u32 reserved, u32 wordSize, bool* built = nullptr)
{
    const std::vector<BadBlockMgr::BadBlkTable> l = List(bad);
    const Blocks r = Replacements(bad, top);
    std::vector<u8> page(PAGE, 0x00);
    const bool ok =
        RelocationTablePage::PageBuild(page.data(), PAGE, l.data(), static_cast<u32>(l.size()), r.data(), top, reserved, wordSize);
    if (built)
        *built = ok;
    return page;
}

std::vector<u8> Head(const std::vector<u8>& page, size_t n) { return std::vector<u8>(page.begin(), page.begin() + n); }

bool AllFF(const std::vector<u8>& page, size_t from)
{
    for (size_t i = from; i < page.size(); i++)
        if (page[i] != 0xFF)
            return false;
    return true;
}

TEST(RelocationTable, PageBytes)
{
    const struct {
        const char* what;
        Blocks bad;
        u32 reserved, wordSize;
        std::vector<u8> head; // the rest of the page is 0xFF
    } cases[] = {
        {"no bad blocks, x8", {}, 16, 1, {0x4E, 0x52, 0x00, 0x00}},
        {"no bad blocks, x16", {}, 16, 2, {0x52, 0x4E, 0x00, 0x00}},
        {"5 and 9, x8", {5, 9}, 16, 1, {0x4E, 0x52, 0x02, 0x00, 0x05, 0x00, 0xFF, 0x03, 0x09, 0x00, 0xFE, 0x03}},
        {"5 and 9, x16", {5, 9}, 16, 2, {0x52, 0x4E, 0x00, 0x02, 0x00, 0x05, 0x03, 0xFF, 0x00, 0x09, 0x03, 0xFE}},
        {"a bad block of the area has no replacement",
         {5, 9, 1023},
         16,
         1,
         {0x4E, 0x52, 0x03, 0x00, 0x05, 0x00, 0xFE, 0x03, 0x09, 0x00, 0xFD, 0x03, 0xFF, 0x03, 0xFF, 0xFF}},
        {"a block just below a small area keeps its replacement",
         {1019, 1020},
         4,
         1,
         {0x4E, 0x52, 0x02, 0x00, 0xFB, 0x03, 0xFF, 0x03, 0xFC, 0x03, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool built = false;
        const std::vector<u8> page = Page(c.bad, 1024, c.reserved, c.wordSize, &built);
        EXPECT_TRUE(built);
        EXPECT_EQ(Head(page, c.head.size()), c.head);
        EXPECT_TRUE(AllFF(page, c.head.size()));
    }
    EXPECT_EQ(RelocationTablePage::TableBytes(16), 68u);
}

TEST(RelocationTable, OtherWordSizesAndShortPagesLeaveThePageErased)
{
    bool built = true;
    EXPECT_TRUE(AllFF(Page({5}, 1024, 16, 4, &built), 0));
    EXPECT_FALSE(built);
    // A page too short for every entry gets those that fit and nothing past its end.
    const std::vector<BadBlockMgr::BadBlkTable> l = List({5, 9});
    const u32 r[2] = {1023, 1022};
    std::vector<u8> buf(12, 0xAA);
    EXPECT_TRUE(RelocationTablePage::PageBuild(buf.data(), 10, l.data(), 2, r, 1024, 16, 1));
    EXPECT_EQ(buf, (std::vector<u8>{0x4E, 0x52, 0x02, 0x00, 0x05, 0x00, 0xFF, 0x03, 0xFF, 0xFF, 0xAA, 0xAA}));
}

TEST(RelocationTable, TranslationMovesOnlyListedBlocks)
{
    const std::vector<BadBlockMgr::BadBlkTable> l = List({5, 9});
    const u32 r[2] = {1023, 1022};
    EXPECT_EQ(RelocationTablePage::Translate(5, l.data(), 2, r), 1023u);
    EXPECT_EQ(RelocationTablePage::Translate(9, l.data(), 2, r), 1022u);
    EXPECT_EQ(RelocationTablePage::Translate(6, l.data(), 2, r), 6u);
    EXPECT_EQ(RelocationTablePage::Translate(5, l.data(), 0, r), 5u) << "an empty list moves nothing";
}

} // namespace
