// Schemes 310 "Skip with Segger StorageLayer" and 317 "Skip with Segger Emfile": the skip from
// block 0, the on-chip ECC state per block, 310's sector codes in the spare area of block 0's
// pages, and their refusals.
#include "ExpectedPages.h"
#include "SkipRig.h"

#include "skip/BBMgr_Segger_StorageLayer.h"

namespace skiptest {
namespace {

struct SeggerRow {
    const char* name;
    u32 id;
    BlockList bad[4];
    std::vector<Place> places;
};
BBT_ROW_NAMED(SeggerRow)

struct SeggerPlaces : SkipRig, ::testing::WithParamInterface<SeggerRow> {};

TEST_P(SeggerPlaces, SkipsFromBlock0AndAsksForTheChipsEccOutsideBlock0)
{
    const SeggerRow& r = GetParam();
    ASSERT_NE(Start(r.id, {}), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1004u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 1004u);
    EXPECT_FALSE(PowerUpReports(scheme, r.bad));
    ExpectPlaces(r.places);
    EXPECT_EQ(scheme->QueryExpOnChipECCState(0), 0);
    EXPECT_EQ(scheme->QueryExpOnChipECCState(1), 0x0F);
    EXPECT_EQ(scheme->QueryExpOnChipECCState(1003), 0x0F);
    // Pages of other blocks are the image's own.
    ImageSet(2);
    Page(1, 7);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], WindowPage(1, 7));
}

INSTANTIATE_TEST_SUITE_P(
    Segger, SeggerPlaces,
    ::testing::Values(SeggerRow{"Id310_NoBadBlocks", 310, {}, {{0, {0, 0, 0, 0}}, {1003, {1003, 1003, 1003, 1003}}}},
                      SeggerRow{"Id310_BadBlocks", 310, {{}, {1, 2}, {4}, {}}, {{0, {0, 0, 0, 0}}, {1, {1, 3, 1, 1}}, {4, {4, 6, 5, 4}}}},
                      SeggerRow{"Id317_NoBadBlocks", 317, {}, {{0, {0, 0, 0, 0}}, {1003, {1003, 1003, 1003, 1003}}}},
                      SeggerRow{"Id317_BadBlocks", 317, {{}, {1, 2}, {4}, {}}, {{0, {0, 0, 0, 0}}, {1, {1, 3, 1, 1}}, {4, {4, 6, 5, 4}}}}),
    bbt::RowName<SeggerRow>);

struct SeggerRig : SkipRig {};

// Sector 0's code is 0xA8AAA5, the all-zero sectors' 0xFCFFFF; in group g the codes of sectors
// 2g and 2g + 1 stand at spare bytes 8-15 between image bytes 11 and 12.
TEST_F(SeggerRig, StorageLayerCodesInBlock0sSpareArea)
{
    std::vector<u8> bytes(2 * 64 * PAGE_BYTES, 0x00);
    for (u32 p = 0; p < 2 * 64; p++) {
        u8* page = &bytes[static_cast<size_t>(p) * PAGE_BYTES];
        page[0] = 0x01;
        for (u32 i = 0; i < 64; i++)
            page[2048 + i] = static_cast<u8>(i);
    }
    host.SetImage(bytes);
    WindowOpen();
    ASSERT_NE(Start(310, {}), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
    for (u32 page : {0u, 63u}) {
        Page(0, page);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        for (int d = 1; d < 4; d++)
            EXPECT_EQ(data[d], data[0]);
        const u8* spare = data[0] + 2048;
        EXPECT_EQ(std::vector<u8>(spare, spare + 16), (std::vector<u8>{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xFF,
                                                                       0xFF, 0x0B, 0xFF, 0xAA, 0x0C, 0xAB, 0xA5}));
        for (u32 g = 1; g < 4; g++) {
            const u8 b = static_cast<u8>(16 * g);
            EXPECT_EQ(std::vector<u8>(spare + b, spare + b + 16),
                      (std::vector<u8>{b, u8(b + 1), u8(b + 2), u8(b + 3), u8(b + 4), u8(b + 5), u8(b + 6), u8(b + 7),
                                       0xFF, 0xFF, u8(b + 11), 0xFF, 0xFF, u8(b + 12), 0xFF, 0xFF}))
                << "group " << g;
        }
        EXPECT_EQ(std::vector<u8>(data[0], data[0] + 2048), std::vector<u8>(WindowPage(0, page), WindowPage(0, page) + 2048));
        EXPECT_EQ(std::vector<u8>(data[0], data[0] + PAGE_BYTES), SeggerPage(WindowPage(0, page)));
    }
    // The image itself is left as it was; block 1 carries it unchanged.
    EXPECT_EQ(WindowPage(0, 0)[2048 + 8], 0x08);
    Page(1, 0);
    EXPECT_EQ(data[0], WindowPage(1, 0));
}

TEST_F(SeggerRig, EmfileProgramsBlock0Unchanged)
{
    ImageSet(1);
    ASSERT_NE(Start(317, {}), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
    Page(0, 3);
    EXPECT_EQ(data[0], WindowPage(0, 3));
}

TEST_F(SeggerRig, Refusals)
{
    const struct {
        const char* name;
        u32 id;
        u32 pageWords, spareWords;
        u64 failAlloc;
        u16 line; // 0: any
        std::string file, message;
    } cases[] = {
        {"310 with 512-byte pages", 310, 512, 16, 0, 276, "BBMgr_Segger_StorageLayer.cpp", "Current only support 2048 bytes devices."},
        {"317 with 512-byte pages", 317, 512, 16, 0, 163, "BBMgr_Ship_With_Segger_Emfile.cpp", "Current only support 2048 bytes devices."},
        {"310 without memory", 310, 2048, 64, 2, 284, "BBMgr_Segger_StorageLayer.cpp", "Malloc is not successful.\n"},
        {"317 without memory", 317, 2048, 64, 1, 171, "BBMgr_Ship_With_Segger_Emfile.cpp", "Malloc is not successful.\n"},
        {"310 with a small spare area", 310, 2048, 16, 0, 0, "BBMgr_Segger_StorageLayer.cpp",
         "BBMgr_Segger_StorageLayer needs pages of 64 spare bytes (16 here)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sim::HostError e = RaisedAtInitialize(c.id, Params(1024, 20, c.pageWords, c.spareWords), c.failAlloc);
        EXPECT_EQ(e.code, 553u) << e.text;
        EXPECT_EQ(e.file, c.file);
        if (c.line) {
            EXPECT_EQ(e.line, c.line);
        }
        EXPECT_EQ(e.message, c.message);
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
    }
}

} // namespace
} // namespace skiptest
