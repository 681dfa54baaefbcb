// Scheme 286 "BBM_Reserve_BBT": its settings and their refusals, the reserved area's
// selection, each socket's replacements and table, the sockets it drops, and the table page
// it hands out with its codes.
#include "BbtRig.h"

#include "bbt/BBMgr_Reserve_BBT.h"
#include "bbt/ECC_Monahans_6BYTE.h"

#include <map>

namespace bbt {
namespace {

const char kFile[] = "BBMgr_Reserve_BBT.cpp";
const char kR[] = "MON: Number of Reserved blocks";
const char kNext[] = "MON: Next Block of Reserved Area";
const char kForce[] = "MON: Force filling FF to reserved bad block tables";
const u32 ID = 286;

typedef BbtRig ReserveRig;

// --- Initialize ------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    Settings settings;
    u32 devBlocks, pageWords, spareWords;
    u8 width;
    u64 failAlloc; // the host's n-th allocation fails (0: none)
    std::string message;
};

BBT_ROW_NAMED(RefusalCase)

struct Refusals : ReserveRig, ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, InitializeRefusesWith553)
{
    const RefusalCase& c = GetParam();
    Apply(c.settings);
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(1024, 20, c.pageWords, c.spareWords, c.width);
    p.dev_blocks = c.devBlocks;
    scheme = Build(ID, p);
    ASSERT_NE(scheme, nullptr);
    if (c.failAlloc)
        host.Memory().FailAtCall(c.failAlloc);
    const sim::HostError e = testcommon::RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.file, kFile) << e.text;
    EXPECT_EQ(e.message, c.message);
}

const Settings R16 = {{kR, 16}};

INSTANTIATE_TEST_SUITE_P(
    Reserve, Refusals,
    ::testing::Values(
        RefusalCase{"NoReservedBlockCount", {}, 1024, 2048, 64, 8, 0,
                    "Missed Special Feature 'MON: Number of Reserved blocks'"},
        RefusalCase{"MoreReservedBlocksThanTheDevice", {{kR, 1025}}, 1024, 2048, 64, 8, 0,
                    "the value of 'MON: Number of Reserved blocks' is over range!"},
        RefusalCase{"TableOfR511OverfillsTheMainArea", {{kR, 511}}, 1024, 2048, 64, 8, 0,
                    "No Enough space for the BB table\n"},
        RefusalCase{"SmallPageSpare", R16, 1024, 512, 16, 8, 0, "Only Large page devices supportted by this BBM now"},
        RefusalCase{"NextBlockPastTheDevice", {{kR, 16}, {kNext, 1025}}, 1024, 2048, 64, 8, 0, Unexpected(kNext)},
        RefusalCase{"AreaFromBlock0", {{kR, 16}, {kNext, 16}}, 1024, 2048, 64, 8, 0, Unexpected(kNext)},
        RefusalCase{"AreaOfTheWholeDevice", {{kR, 64}}, 64, 2048, 64, 8, 0, Unexpected(kR)},
        RefusalCase{"CodesOfMoreThanFourSectors", {{kR, 16}, {"Spare area", 1}}, 1024, 4096, 64, 8, 0,
                    "Spare area codes of the BB table need a main area of 2048 bytes at most"},
        RefusalCase{"ReplacementArrayRefused", R16, 1024, 2048, 64, 8, 1, "No Enough memory allocated\n"},
        RefusalCase{"LastTablePageRefused", R16, 1024, 2048, 64, 8, 8, "No Enough memory allocated\n"}),
    RowName<RefusalCase>);

TEST_F(ReserveRig, SettingsKeptAndTheirLimits)
{
    // R = 510 is the largest table the main area takes; the area ends at the device's top.
    ASSERT_NE(Start(ID, {{kR, 510}, {kForce, 2}, {"Spare area", 0}}), nullptr);
    auto* s = dynamic_cast<BBMgr_Reserve_BBT*>(scheme);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_reserved_blocks, 510u);
    EXPECT_EQ(s->m_next_reserved_block, 1024u);
    EXPECT_FALSE(s->m_force_ff_tables) << "only 1 forces";
    EXPECT_FALSE(s->m_update_ecc);
    EXPECT_EQ(s->NumBlocksProgGet(), 514u);
    EXPECT_EQ(s->NumBlocksReadGet(), 514u);
}

// --- Layouts -----------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    Settings settings;
    BlockList bad[4];
    u32 areaFirst, areaCount; // the deselected blocks
    u32 walked;               // NumBlocksProgGet
    bool refused;
    u8 rejected;
    std::vector<std::string> lines;
    std::vector<Place> places;
    std::map<int, std::vector<u8>> heads; // table page bytes per DUT; the rest up to 4R + 4 is 0xFF
};

BBT_ROW_NAMED(LayoutCase)

struct Layouts : ReserveRig, ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layouts, AreaReplacementsTablesAndSockets)
{
    const LayoutCase& c = GetParam();
    ASSERT_NE(Start(ID, c.settings), nullptr);
    EXPECT_EQ(Deselected(), Blocks({{c.areaFirst, c.areaCount}}));
    EXPECT_EQ(scheme->NumBlocksProgGet(), c.walked);
    EXPECT_EQ(PowerUpReports(scheme, c.bad), c.refused);
    EXPECT_EQ(SchemeLines(), c.lines);
    EXPECT_EQ(FailedDuts(), c.rejected);

    ExpectPlaces(c.places);
    // Every socket with a table holds each walked block once, never on one of its bad blocks.
    auto* s = dynamic_cast<BBMgr_Reserve_BBT*>(scheme);
    for (int d = 0; d < 4; d++) {
        const std::vector<u32> map = Map(d);
        std::map<u32, u32> used;
        for (u32 l = 0; l < c.walked; l++) {
            if (map[l] == NO_BLOCK)
                continue;
            if (l >= c.areaFirst && l < c.areaFirst + c.areaCount)
                continue; // not walked: deselected
            EXPECT_TRUE(used.emplace(map[l], l).second) << "DUT " << d << ": " << l << " and " << used[map[l]];
            EXPECT_EQ(std::count(c.bad[d].begin(), c.bad[d].end(), map[l]), 0) << "DUT " << d << " on bad " << map[l];
        }
        const auto head = c.heads.find(d);
        if (head == c.heads.end())
            continue;
        const std::vector<u8>& want = head->second;
        const u32 table = 4 + 4 * s->m_reserved_blocks;
        std::vector<u8> got(s->m_table_page[d], s->m_table_page[d] + table);
        ASSERT_GE(got.size(), want.size());
        EXPECT_EQ(std::vector<u8>(got.begin(), got.begin() + want.size()), want) << "DUT " << d;
        for (size_t i = want.size(); i < got.size(); i++)
            ASSERT_EQ(got[i], 0xFF) << "DUT " << d << " byte " << i;
    }
}

const u32 N = NO_BLOCK;
const std::vector<u8> kEmpty = {0x4E, 0x52, 0x00, 0x00};

INSTANTIATE_TEST_SUITE_P(
    Reserve, Layouts,
    ::testing::Values(
        LayoutCase{"NoBadBlocks", R16, {}, 1008, 16, 1008, false, 0, {},
                   {{0, {0, 0, 0, 0}}, {1007, {1007, 1007, 1007, 1007}}},
                   {{0, kEmpty}, {3, kEmpty}}},
        LayoutCase{"TwoBadBlocksTakeTheTwoTopBlocks", R16, {{}, {5, 9}, {}, {}}, 1008, 16, 1008, false, 0, {},
                   {{5, {5, 1023, 5, 5}}, {9, {9, 1022, 9, 9}}, {6, {6, 6, 6, 6}}},
                   {{1, {0x4E, 0x52, 0x02, 0x00, 0x05, 0x00, 0xFF, 0x03, 0x09, 0x00, 0xFE, 0x03}}, {0, kEmpty}}},
        LayoutCase{"BadBlockOfTheAreaPassedOver", R16, {{}, {}, {5, 9, 1023}, {}}, 1008, 16, 1008, false, 0, {},
                   {{5, {5, 5, 1022, 5}}, {9, {9, 9, 1021, 9}}},
                   {{2, {0x4E, 0x52, 0x03, 0x00, 0x05, 0x00, 0xFE, 0x03, 0x09, 0x00, 0xFD, 0x03, 0xFF, 0x03, 0xFF, 0xFF}}}},
        LayoutCase{"RBadBlocksBuildRPlusOneFailTheSocket",
                   {{kR, 4}},
                   {{1, 2, 3, 4}, {}, {}, {1, 2, 3, 4, 5}},
                   1020, 4, 1020, false, 0x08,
                   {"Found too many bad blocks: 5, on DUT1, max allowed is 4 \n"},
                   {{1, {1023, 1, 1, N}}, {4, {1020, 4, 4, N}}, {6, {6, 6, 6, N}}},
                   {{0, {0x4E, 0x52, 0x04, 0x00, 0x01, 0x00, 0xFF, 0x03, 0x02, 0x00, 0xFE, 0x03, 0x03, 0x00, 0xFD,
                         0x03, 0x04, 0x00, 0xFC, 0x03}}}},
        LayoutCase{"EverySocketOverTheAreaEndsTheJob",
                   {{kR, 1}},
                   {{1, 2}, {1, 2}, {1, 2}, {1, 2}},
                   1023, 1, 1023, true, 0x0F,
                   {"Found too many bad blocks: 2, on DUT4, max allowed is 1 \n",
                    "Found too many bad blocks: 2, on DUT3, max allowed is 1 \n",
                    "Found too many bad blocks: 2, on DUT2, max allowed is 1 \n",
                    "Found too many bad blocks: 2, on DUT1, max allowed is 1 \n"},
                   {{1, {N, N, N, N}}},
                   {}},
        LayoutCase{"AreaBelowTheDevicesTop",
                   {{kR, 4}, {kNext, 1000}},
                   {{}, {5}, {997}, {}},
                   996, 4, 1020, false, 0,
                   {},
                   {{5, {5, 999, 5, 5}}, {1000, {1000, 1000, 1000, 1000}}},
                   {{1, {0x4E, 0x52, 0x01, 0x00, 0x05, 0x00, 0xE7, 0x03}},
                    {2, {0x4E, 0x52, 0x01, 0x00, 0xE5, 0x03, 0xFF, 0xFF}}}},
        LayoutCase{"BadBlockAboveALoweredAreaFailsItsSocket",
                   {{kR, 4}, {kNext, 1000}},
                   {{}, {}, {5, 1005}, {}},
                   996, 4, 1020, false, 0x04,
                   {"Bad block 1005 above the reserved area on Skt2"},
                   {{5, {5, 5, N, 5}}},
                   {}},
        LayoutCase{"Block0BadFailsTheSocketInTheBaseCheck", R16, {{0}, {}, {}, {}}, 1008, 16, 1008, false, 0x01,
                   {"Block 0 is bad on Skt4"}, {{1, {1, 1, 1, 1}}}, {}},
        LayoutCase{"MoreBadBlocksThanTheDeviceMayHave", R16, {{}, mpf::MpfRig::Blocks({{100, 21}}), {}, {}}, 1008, 16,
                   1008, false, 0x02,
                   {"To many bad blocks on Skt3, need:22 blocks",
                    "Found too many bad blocks: 20, on DUT3, max allowed is 16 \n"},
                   {{100, {100, N, 100, 100}}},
                   {}}),
    RowName<LayoutCase>);

// --- Pages -------------------------------------------------------------------------------

struct Pages : ReserveRig {
    BBMgr_Reserve_BBT* s = nullptr;
    bbm::ImageWindow w = Window();

    void Begin(const Settings& settings, const BlockList bad[4], BadBlockMgr::BB_SCHEME_PARAMS p)
    {
        ASSERT_NE(Start(ID, settings, p), nullptr);
        s = dynamic_cast<BBMgr_Reserve_BBT*>(scheme);
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(PowerUpReports(scheme, bad));
    }
};

const BlockList kBad[4] = {{}, {5, 9}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}};

TEST_F(Pages, TablePageCarriesTheTableAndTheImageBehindIt)
{
    Begin(R16, kBad, Params());
    const HandedPage h = Page(w, 0, 63);
    EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    EXPECT_TRUE(h.Null(3)) << "a socket without a table takes no further part";
    const std::vector<u8> image = ImagePage(w, 0, 63);
    for (int d = 0; d < 3; d++) {
        SCOPED_TRACE(d);
        ASSERT_FALSE(h.Null(d));
        EXPECT_EQ(h.data[d], s->m_table_page[d]);
        const std::vector<u8> got = h.Bytes(d);
        const std::vector<u8> table(s->m_table_page[d], s->m_table_page[d] + 68);
        EXPECT_EQ(std::vector<u8>(got.begin(), got.begin() + 68), table);
        EXPECT_EQ(std::vector<u8>(got.begin() + 68, got.end()), std::vector<u8>(image.begin() + 68, image.end()))
            << "bytes 68 on are the image's, spare included";
    }
    EXPECT_EQ(h.Bytes(1)[4], 0x05);
    // The other pages of block 0 and the other blocks are the image's, one buffer for all.
    ExpectImagePages(w, {{0, 0}, {0, 39}, {0, 40}, {0, 62}});
    EXPECT_EQ(Page(w, 1, 63).data[2], w.At(static_cast<u64>(127) * PAGE_BYTES));
    u8* read = nullptr;
    scheme->PageDataGetRead(0, 63, read, w.info);
    EXPECT_EQ(read, w.At(static_cast<u64>(63) * PAGE_BYTES)) << "reading returns the flash as it is";
}

struct CodeCase {
    const char* name;
    u8 width;
    u32 spareSetting;
};

BBT_ROW_NAMED(CodeCase)

struct Codes : Pages, ::testing::WithParamInterface<CodeCase> {};

TEST_P(Codes, SpareAreaCarriesTheCodeOfEachSector)
{
    const CodeCase& c = GetParam();
    const u32 words = c.width == 16 ? 1024 : 2048, spare = c.width == 16 ? 32 : 64;
    Begin({{kR, 16}, {"Spare area", c.spareSetting}}, kBad, Params(1024, 20, words, spare, c.width));
    const HandedPage h = Page(w, 0, 63);
    const std::vector<u8> image = ImagePage(w, 0, 63);
    const std::vector<u8> got = h.Bytes(1);
    EXPECT_EQ(got[0], c.width == 16 ? 0x52 : 0x4E);
    for (u32 k = 0; k < 4; k++) {
        u8 ecc[6];
        ECC_Monahans_6BYTE(got.data() + 512 * k, ecc, c.width / 8);
        const std::vector<u8> want = c.width == 16 ? std::vector<u8>{ecc[1], ecc[0], ecc[3], ecc[2], ecc[5], ecc[4]}
                                                   : std::vector<u8>(ecc, ecc + 6);
        EXPECT_EQ(std::vector<u8>(got.begin() + 2088 + 6 * k, got.begin() + 2094 + 6 * k), want) << "sector " << k;
    }
    EXPECT_EQ(std::vector<u8>(got.begin() + 2048, got.begin() + 2088),
              std::vector<u8>(image.begin() + 2048, image.begin() + 2088))
        << "spare bytes 0..39 stay the image's";
    // A code covers the finished page: the table's own bytes are in sector 0's code.
    u8 imageEcc[6];
    ECC_Monahans_6BYTE(image.data(), imageEcc, c.width / 8);
    EXPECT_NE(std::vector<u8>(imageEcc, imageEcc + 6), std::vector<u8>(got.begin() + 2088, got.begin() + 2094));
}

INSTANTIATE_TEST_SUITE_P(Reserve, Codes,
                         ::testing::Values(CodeCase{"X8", 8, 1}, CodeCase{"X16SpareArea2", 16, 2}),
                         RowName<CodeCase>);

TEST_F(Pages, WithoutSpareAreaTheImagesSpareBytesStay)
{
    Begin(R16, kBad, Params());
    const std::vector<u8> got = Page(w, 0, 63).Bytes(0);
    const std::vector<u8> image = ImagePage(w, 0, 63);
    EXPECT_EQ(std::vector<u8>(got.begin() + 2048, got.end()), std::vector<u8>(image.begin() + 2048, image.end()));
}

TEST_F(Pages, ForcedFillLeavesThe23PagesBeforeTheTableErased)
{
    Begin({{kR, 16}, {kForce, 1}}, kBad, Params());
    for (u32 page = 38; page < 64; page++) {
        const HandedPage h = Page(w, 0, page);
        const bool forced = page >= 40 && page <= 62;
        SCOPED_TRACE(page);
        if (forced) {
            EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_GANG);
            for (int d = 0; d < 4; d++)
                EXPECT_TRUE(h.Null(d));
        } else {
            EXPECT_FALSE(h.Null(0));
        }
    }
    EXPECT_FALSE(Page(w, 1, 50).Null(0)) << "only block 0";
}

TEST_F(Pages, PagesOutsideTheLayoutAreError40)
{
    Begin(R16, kBad, Params());
    for (const auto& at : {std::make_pair(1008u, 0u), std::make_pair(0u, 64u)}) {
        const sim::HostError e = RaisedBy([&] { Page(w, at.first, at.second); });
        EXPECT_EQ(e.code, 40u) << e.text;
        EXPECT_EQ(e.file, kFile) << e.text;
        EXPECT_FALSE(e.hasMessage) << e.text;
    }
}

} // namespace
} // namespace bbt

namespace bbt {
namespace {

// A reserved area below the device's top takes the place of image blocks: on a device of 16
// blocks with the area [8, 10), image blocks 8 and 9 are not placed.
struct LoweredArea : Pages {
    void Begin(u32 dataBlock)
    {
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(16, 2);
        p.dev_blocks = 16;
        const BlockList none[4];
        Pages::Begin({{kR, 2}, {kNext, 10}}, none, p);
        std::vector<u8> image(12 * BLOCK_BYTES, 0xFF);
        if (dataBlock != NO_BLOCK)
            image[dataBlock * BLOCK_BYTES + 5 * PAGE_BYTES + 7] = 0x00;
        host.SetImage(image);
        host.ClearEventLog();
    }
};

TEST_F(LoweredArea, ErasedImageBlocksThereAreLeftOutWithALine)
{
    Begin(NO_BLOCK);
    EXPECT_EQ(Deselected(), (std::vector<u32>{8, 9}));
    host.SetOperation(6); // a read asks for pages too, and looks at nothing
    Page(w, 0, 0);
    EXPECT_TRUE(SchemeLines().empty());
    host.SetOperation(3);
    Page(w, 0, 0);
    Page(w, 0, 1);
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>{"2 erased image blocks left out: the reserved area takes their place"}));
}

TEST_F(LoweredArea, ImageDataThereEndsTheOperationWithError41)
{
    for (u32 b : {8u, 9u}) {
        SCOPED_TRACE(b);
        Begin(b);
        host.SetOperation(10);
        const sim::HostError e = RaisedBy([&] { Page(w, 0, 0); });
        EXPECT_EQ(e.code, 41u);
        EXPECT_EQ(e.message, "Image block " + std::to_string(b) +
                                 " holds data, but the reserved area from block 8 takes its place");
        scheme->DeleteObj();
        scheme = nullptr;
    }
    Begin(10); // data past the area is placed as usual
    host.SetOperation(3);
    Page(w, 0, 0);
}

} // namespace
} // namespace bbt
