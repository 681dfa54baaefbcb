// Schemes 53 "Techsonic Mode4 style" and 72 "Techsonic Mode5 style": the skip one good block
// further on, the table page in the first good block of every socket, "device blocks offset",
// Mode5's selection of the table block, and the image block whose number the table takes.
#include "ExpectedPages.h"
#include "SkipRig.h"

#include "skip/BBMgr_MODE4.h"

#include <cstring>

namespace skiptest {
namespace {

using bbt::HandedPage;

const char kOffset[] = "device blocks offset";

struct Style {
    u32 id;
    const char* file;
    const char* signature;
    u32 countBytes;
};
const Style kMode4 = {53, "BBMgr_MODE4.cpp", "NAND128MMODE4", 1};
const Style kMode5 = {72, "BBMgr_MODE5.cpp", "NAND002GMODE5", 2};

struct TableCase {
    const char* name;
    u32 offset; // 0xFFFFFFFF: the setting is not given
    BlockList bad[4];
    u32 progBlocks, readBlocks;
    u8 rejected;
    std::vector<std::string> lines;
    std::vector<Place> places;
};

struct TableRow {
    std::string name;
    Style style;
    TableCase c;
};
void PrintTo(const TableRow& r, std::ostream* os) { *os << r.name; }

struct TableRig : SkipRig {};

struct TableBlock : SkipRig, ::testing::WithParamInterface<TableRow> {};

TEST_P(TableBlock, PlacesTheImageAndBuildsEachSocketsTable)
{
    const TableRow& r = GetParam();
    const TableCase& c = r.c;
    Settings s;
    if (c.offset != 0xFFFFFFFF)
        s.push_back({kOffset, c.offset});
    ASSERT_NE(Start(r.style.id, s), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), c.progBlocks);
    EXPECT_EQ(scheme->NumBlocksReadGet(), c.readBlocks);
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    ExpectPowerUpOutcome(c.lines, c.rejected, c.places);
    // Past the scheme's blocks nothing is placed, and no socket fails for asking.
    u32 past[4];
    scheme->BlockNumTranslate(c.progBlocks, past);
    EXPECT_EQ(std::vector<u32>(past, past + 4), std::vector<u32>(4, bbm::NO_BLOCK));
    EXPECT_EQ(FailedDuts(), c.rejected);

    bbm::ImageWindow w = Window();
    const HandedPage image = Page(w, 0, 5);
    EXPECT_EQ(image.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(image.data[0], w.At(static_cast<u64>(5) * PAGE_BYTES));
    if (c.offset != 0 && c.offset != 0xFFFFFFFF)
        return; // no table
    for (u32 page : {0u, 17u, 63u}) {
        const HandedPage t = Page(w, c.progBlocks - 1, page);
        EXPECT_EQ(t.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++) {
            EXPECT_EQ(t.Bytes(d), TablePage(r.style.signature, r.style.countBytes, Listed(c.bad[d]))) << "page " << page << " DUT " << d;
        }
    }
}

const BlockList k20 = bbm::BbmRig::Range(1, 20);  // blocks 1-20
const BlockList k21 = bbm::BbmRig::Range(1, 21);
const BlockList kTop20 = bbm::BbmRig::Range(1004, 20);
const u32 NOT_SET = 0xFFFFFFFF;

const std::vector<TableCase> kCases = {
    {"NoBadBlocks", 0, {}, 1004, 1003, 0, {}, {{0, {1, 1, 1, 1}}, {1002, {1003, 1003, 1003, 1003}}, {1003, {0, 0, 0, 0}}}},
    {"OffsetNotSetIsOffset0", NOT_SET, {}, 1004, 1003, 0, {}, {{0, {1, 1, 1, 1}}, {1003, {0, 0, 0, 0}}}},
    {"BadBlocks5And300", 0, {{}, {5, 300}, {}, {}}, 1004, 1003, 0, {},
     {{0, {1, 1, 1, 1}}, {4, {5, 6, 5, 5}}, {298, {299, 301, 299, 299}}, {1003, {0, 0, 0, 0}}}},
    // The most bad blocks allowed, all below the image's end: its last block still fits.
    {"TwentyBadBlocksFit", 0, {{}, {}, {}, k20}, 1004, 1003, 0, {},
     {{0, {1, 1, 1, 21}}, {1002, {1003, 1003, 1003, 1023}}, {1003, {0, 0, 0, 0}}}},
    {"TwentyBadBlocksAtTheTop", 0, {kTop20, {}, {}, {}}, 1004, 1003, 0, {},
     {{1002, {1003, 1003, 1003, 1003}}, {1003, {0, 0, 0, 0}}}},
    {"Block0BadFailsTheSocket", 0, {{}, {}, {0, 7}, {}}, 1004, 1003, 0x04, {"Block 0 is bad on Skt2"}, {}},
    {"TwentyOneBadBlocksFailTheSocket", 0, {{}, k21, {}, {}}, 1004, 1003, 0x02,
     {"To many bad blocks on Skt3, need:22 blocks"}, {}},
    // The offset keeps its blocks and the one above them from the image; no table.
    {"Offset2", 2, {{}, {1}, {}, {}}, 1001, 1001, 0, {}, {{0, {3, 4, 3, 3}}, {1000, {1003, 1004, 1003, 1003}}}},
    {"Offset2TwentyBadBlocksFit", 2, {k20, {}, {}, {}}, 1001, 1001, 0, {}, {{0, {23, 3, 3, 3}}, {1000, {1023, 1003, 1003, 1003}}}},
    {"OffsetLeavingOneBlock", 1002, {}, 1, 1, 0, {}, {{0, {1003, 1003, 1003, 1003}}}},
};

std::vector<TableRow> Rows()
{
    std::vector<TableRow> rows;
    for (const Style& s : {kMode4, kMode5})
        for (const TableCase& c : kCases)
            rows.push_back({"Id" + std::to_string(s.id) + "_" + c.name, s, c});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Styles, TableBlock, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<TableRow>& i) { return i.param.name; });

TEST_F(TableRig, TheTablePagesBytesAsTheTargetReadsThem)
{
    // Bad blocks 5 and 300 (0x12C): count 3, the list on an odd byte in Mode4, even in Mode5.
    const BadBlockMgr::BB_TABLE_ENTRY list[2] = {{5, 0}, {300, 0}};
    std::vector<u8> page(PAGE_BYTES);
    const struct {
        u32 id;
        std::vector<u8> head;
    } cases[] = {
        {53, {'N', 'A', 'N', 'D', '1', '2', '8', 'M', 'M', 'O', 'D', 'E', '4', 0x00, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x05,
              0x00, 0x2C, 0x01, 0xFF}},
        {72, {'N', 'A', 'N', 'D', '0', '0', '2', 'G', 'M', 'O', 'D', 'E', '5', 0x00, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00,
              0x05, 0x00, 0x2C, 0x01, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(Start(c.id, {}), nullptr);
        auto* s = dynamic_cast<BBMgr_MODE4*>(scheme);
        ASSERT_NE(s, nullptr);
        BadBlockMgr::BB_TABLE_ENTRY* entries = scheme->m_bb_table_p[0];
        std::memcpy(entries, list, sizeof list);
        scheme->m_bb_listed[0] = 2;
        ASSERT_FALSE(scheme->BadBlocksReadNotify());
        const std::vector<u8> got(s->m_table_page_p[0], s->m_table_page_p[0] + PAGE_BYTES);
        EXPECT_EQ(std::vector<u8>(got.begin(), got.begin() + c.head.size()), c.head);
        EXPECT_EQ(std::count(got.begin() + c.head.size(), got.end(), 0xFF), static_cast<long>(PAGE_BYTES - c.head.size()));
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

TEST_F(TableRig, Mode5SelectsTheTableBlockInBothLists)
{
    const struct {
        u32 offset;
        u32 selected; // the table block, or the last image block with an offset
    } cases[] = {{0, 1003}, {2, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        host.SetValue(kOffset, c.offset);
        host.SectorSelectSet(1, c.selected, false);
        host.SectorSelectSet(0, c.selected, false);
        ASSERT_NE(Start(72, {}), nullptr);
        EXPECT_TRUE(host.SectorSelectedGet(1, c.selected));
        EXPECT_TRUE(host.SectorSelectedGet(0, c.selected));
        scheme->DeleteObj();
        scheme = nullptr;
    }
    // Mode4 leaves the host's lists as they are.
    host.SetValue(kOffset, 0);
    host.SectorSelectSet(1, 1003, false);
    ASSERT_NE(Start(53, {}), nullptr);
    EXPECT_FALSE(host.SectorSelectedGet(1, 1003));
}

TEST_F(TableRig, TableBlockRefusals)
{
    const struct {
        const char* name;
        u32 id;
        u32 offset;
        u32 pageWords, spareWords;
        std::string message;
    } cases[] = {
        // 1003 + the block above it + 20 bad blocks leave no block for the image.
        {"an offset past the room", 53, 1003, 2048, 64, "Unexpected setting for device blocks offset"},
        {"an offset that wraps", 72, 0xFFFFFFFF, 2048, 64, "Unexpected setting for device blocks offset"},
        {"a page too small for the table", 72, 0, 16, 8,
         "BBMgr_MODE5 needs pages of 60 bytes for a table of 20 bad blocks (24 here), at most 65536 blocks and two "
         "good ones"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.SetValue(kOffset, c.offset);
        scheme = Build(c.id, Params(1024, 20, c.pageWords, c.spareWords));
        ASSERT_NE(scheme, nullptr);
        const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
        EXPECT_EQ(e.code, 553u) << e.text;
        EXPECT_EQ(e.file, c.id == 53 ? "BBMgr_MODE4.cpp" : "BBMgr_MODE5.cpp");
        EXPECT_EQ(e.message, c.message);
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

TEST_F(TableRig, PagesOutsideTheSchemesBlocksAreError40)
{
    for (const Style& s : {kMode4, kMode5}) {
        SCOPED_TRACE(s.id);
        ASSERT_NE(Start(s.id, {}), nullptr);
        bbm::ImageWindow w = Window();
        for (const std::pair<u32, u32>& at : {std::make_pair(1004u, 0u), std::make_pair(1003u, 64u)}) {
            const sim::HostError e = RaisedBy([&] { Page(w, at.first, at.second); });
            testcommon::ExpectError(e, 40, s.id == 53 ? 132 : 189, s.file, nullptr);
        }
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

// With 1000 bad blocks allowed the table block is logical block 23: an image of 24 blocks
// has a block of its own under the table.
struct TableOverImage : SkipRig {
    void Run(u32 id, bool data)
    {
        std::vector<u8> image(static_cast<size_t>(24) * bbt::BLOCK_BYTES, 0x5A);
        std::fill(image.begin() + static_cast<size_t>(23) * bbt::BLOCK_BYTES, image.end(), data ? 0x00 : 0xFF);
        host.SetImage(image);
        ASSERT_NE(Start(id, {}, Params(1024, 1000)), nullptr);
        ASSERT_EQ(scheme->NumBlocksProgGet(), 24u);
        EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
        WindowOpen();
        host.SetOperation(3);
    }
};

TEST_F(TableOverImage, AnErasedImageBlockUnderTheTableIsLeftOutWithALine)
{
    Run(53, false);
    Page(0, 0);
    Page(0, 1);
    EXPECT_EQ(SchemeLines(), std::vector<std::string>{"Image block 23 holds only 0xFF and is left out: the bad block table goes there"});
    // A blank check or a read asks for pages too, without a word.
    host.ClearEventLog();
    host.SetOperation(1);
    ASSERT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
    Page(0, 0);
    EXPECT_EQ(SchemeLines(), std::vector<std::string>{});
}

TEST_F(TableOverImage, ImageDataUnderTheTableEndsTheProgramWithError41)
{
    Run(72, true);
    const sim::HostError e = RaisedBy([&] { Page(0, 0); });
    EXPECT_EQ(e.code, 41u) << e.text;
    EXPECT_EQ(e.file, "BBMgr_MODE5.cpp");
    EXPECT_EQ(e.message, "Image block 23 holds data where the bad block table goes");
}

TEST_F(TableOverImage, AnOffsetWritesNoTableAndTakesNoImageBlock)
{
    host.SetValue(kOffset, 1);
    std::vector<u8> image(static_cast<size_t>(24) * bbt::BLOCK_BYTES, 0x00);
    host.SetImage(image);
    ASSERT_NE(Start(53, {}, Params(1024, 1000)), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 22u);
    EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
    WindowOpen();
    host.SetOperation(3);
    Page(21, 0);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], window.beg_data_p + static_cast<size_t>(21) * bbt::BLOCK_BYTES);
    EXPECT_EQ(SchemeLines(), std::vector<std::string>{});
}

} // namespace
} // namespace skiptest
