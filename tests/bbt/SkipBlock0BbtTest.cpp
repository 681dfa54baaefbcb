// Scheme 307: each logical block's place per socket (block 0 in place, blocks 1-4 left out,
// the rest skipped from block 5), the sockets failed, and block 0's table pages per socket in
// the raw layout with their chunk codes; what Initialize refuses.
#include "BbtRig.h"
#include "Block0TablePage.h"
#include "bbt/BBMgr_Skip_With_Block0_BBT.h"

namespace bbt {
namespace {

const u32 N = NO_BLOCK;

struct PlaceRow {
    const char* name;
    u32 imageBlocks;
    BlockList bad[4];
    std::vector<Place> places;
    u8 failed;
};
BBT_ROW_NAMED(PlaceRow)

struct Block0Places : BbtRig, ::testing::WithParamInterface<PlaceRow> {};

TEST_P(Block0Places, EachLogicalBlockGoesToItsPlace)
{
    const PlaceRow& r = GetParam();
    ASSERT_NE(Start(307, {}, Params(r.imageBlocks)), nullptr);
    SetDutsInJob(0x0F);
    EXPECT_EQ(scheme->NumBlocksProgGet(), std::min(r.imageBlocks, 1004u));
    EXPECT_FALSE(PowerUpReports(scheme, r.bad));
    ExpectPlaces(r.places);
    u8 failed = 0;
    for (const sim::FailureReport& f : host.Failures())
        failed = static_cast<u8>(failed | f.dutMask);
    EXPECT_EQ(failed, r.failed);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Block0Places,
    ::testing::Values(
        PlaceRow{"no bad blocks", 30, {}, {{0, {0, 0, 0, 0}}, {1, {5, 5, 5, 5}}, {2, {6, 6, 6, 6}}}, 0},
        PlaceRow{"block 7 bad", 30, {{}, {7}, {}, {}}, {{2, {6, 6, 6, 6}}, {3, {7, 8, 7, 7}}}, 0},
        PlaceRow{"blocks 1 to 4 bad", 30, {{}, {}, {1, 2, 3, 4}, {1, 2, 4}},
                 {{0, {0, 0, 0, 0}}, {1, {5, 5, 5, 5}}}, 0x4},
        // The skip runs past the device on DUT 1 only: that socket fails alone.
        PlaceRow{"bad blocks push a block past the device", 1024, {{}, BbtRig::Range(5, 20), {}, {}},
                 {{1003, {1007, N, 1007, 1007}}}, 0x2}),
    RowTestName<PlaceRow>);

struct Block0Pages : BbtRig {
    // Page 0 of block 0 as DUT d gets it: the image page, the count and status bytes in the
    // data area, each chunk's code.
    static std::vector<u8> Expected(const std::vector<u8>& page, const BlockList& bad)
    {
        sim::SimHost h;
        return Block0TablePage(&h, page, bad);
    }
};

TEST_F(Block0Pages, TablePagePerSocketAndImageDataElsewhere)
{
    ASSERT_NE(Start(307, {}, Params(30)), nullptr);
    SetDutsInJob(0x0F);
    const BlockList bad[4] = {{}, {7}, {300, 1023}, {5, 6}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    bbm::ImageWindow w = Window(1);
    const std::vector<u8> image = ImagePage(w, 0, 0);
    const HandedPage table = Page(w, 0, 0);
    EXPECT_EQ(table.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int d = 0; d < 4; d++)
        EXPECT_EQ(table.Bytes(d), Expected(image, bad[d])) << "DUT " << d;
    const HandedPage next = Page(w, 0, 1);
    EXPECT_EQ(next.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(next.Bytes(0), ImagePage(w, 0, 1));
}

// An erased image page 0 and no bad blocks: chunks 1-3 carry the erased chunk's code.
TEST_F(Block0Pages, ErasedChunksGetTheErasedCode)
{
    ASSERT_NE(Start(307, {}, Params(30)), nullptr);
    SetDutsInJob(0x0F);
    const BlockList none[4];
    EXPECT_FALSE(PowerUpReports(scheme, none));
    bbm::ImageWindow w = Window(1);
    std::fill(w.bytes.begin(), w.bytes.end(), 0xFF);
    const HandedPage table = Page(w, 0, 0);
    const std::vector<u8> page = table.Bytes(2);
    EXPECT_EQ(std::vector<u8>(page.begin() + 12 + 24, page.begin() + 12 + 28), std::vector<u8>(4, 0x00));
    const std::vector<u8> erased = {0x08, 0x75, 0x8B, 0x6F, 0x48, 0x36, 0xA6, 0xBC, 0x16, 0x61, 0x58, 0xDB, 0x52};
    for (u32 c = 1; c < 4; c++)
        EXPECT_EQ(std::vector<u8>(page.begin() + 524 + 525 * c, page.begin() + 537 + 525 * c), erased) << c;
    EXPECT_EQ(page, Expected(std::vector<u8>(PAGE_BYTES, 0xFF), {}));
}

TEST_F(Block0Pages, PagesTheDeviceCannotHoldAreRefused)
{
    const sim::HostError e = RaisedBy([&] { Start(307, {}, Params(30, 20, 512, 16)); });
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.message, "Skip With Block0 BBT needs pages of 12 + 525 bytes per 512 main bytes and more than 5 blocks");
}

TEST_F(Block0Pages, AllocationsRefused) { AllocationFailuresRefused(307, {}); }

} // namespace
} // namespace bbt
