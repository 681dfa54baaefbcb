// Scheme 156 "Mixed style Multiple Partition" on this device: how the partition settings give
// each partition's style, limit and image start, what the layout refuses, where each logical
// block lands per socket and which sockets are dropped, the pages it hands out (image pages,
// pages left out on bad blocks, map pages), the exchange of block 0 with the map block while
// programming, and the map read back from the chips.
#include "MixedMapPage.h"
#include "bbt/BbtRig.h"

#include "mpf/BBMgr_MixedStyleMPF.h"

#include <map>

namespace mpf {
namespace {

using bbt::HandedPage;
using bbt::RowName;
using testcommon::RaisedBy;

const u32 ID = 156;
const char kFile[] = "BBMgr_MixedStyleMPF.cpp";
const u32 N = NO_BLOCK;
const u32 NONE = 0xFFFFFFFF; // an attribute not given
const u32 PAGE_BYTES = 2112;
const u32 BLOCK_BYTES = PAGE_BYTES * 64;

struct MixedPart {
    u32 start, end, length;
    u32 attribute; // NONE: not given
};

// Partitions numbered from 1, with their attributes.
Settings Parts(const std::vector<MixedPart>& parts)
{
    Settings s;
    for (u32 i = 0; i < parts.size(); i++) {
        const std::string n = "QMP Partition " + std::to_string(i + 1);
        s.push_back({n + " Start", parts[i].start});
        s.push_back({n + " End", parts[i].end});
        s.push_back({n + " Length", parts[i].length});
        if (parts[i].attribute != NONE)
            s.push_back({n + " Attribute", parts[i].attribute});
    }
    return s;
}

// Style in the low byte (bit 7: no padding), the limit in the upper half (0xFFFF: none).
u32 Attr(u32 style, u32 maxBB = 0xFFFF) { return (maxBB << 16) | 0xFF00 | style; }

// The layout most rows use: a skip partition 0-9 with 8 image blocks, a map-none partition
// 10-13, a style-0 partition 14-17 with 2 image blocks and a map-skip partition 18-23 whose 2
// image blocks are its top two.
const Settings kLayout = Parts({{0, 9, 8, NONE}, {10, 13, 4, Attr(3)}, {14, 17, 2, Attr(0)}, {18, 23, 2, Attr(2)}});

struct MixedRig : bbt::BbtRig {
    using bbt::BbtRig::ImagePage;
    using bbt::BbtRig::Page;
    using MpfRig::ImagePage;
    using MpfRig::Page;

    BBMgr_MixedStyleMPF* Mixed() { return dynamic_cast<BBMgr_MixedStyleMPF*>(scheme); }

    std::vector<std::string> AllLines() const
    {
        std::vector<std::string> out;
        for (const sim::EventLine& e : host.EventLog())
            out.push_back(e.text);
        return out;
    }

    // The failure reports as (operation, DUT mask).

    // Every partition setting gone, as in a job that gives none.
    void PartitionsForget()
    {
        for (u32 n = 1; n <= 16; n++)
            for (const char* what : {"Start", "End", "Length", "Attribute", "Style", "maxBB"})
                host.RemoveSetting("QMP Partition " + std::to_string(n) + " " + what);
    }

    // An image of `blocks` blocks, bytes i * 7 + 3, with page 0 of the given blocks erased
    // but for its spare bytes, where map pages go.
    std::vector<u8> MapImage(u32 blocks, const std::vector<u32>& erasedFirstPages)
    {
        std::vector<u8> image(static_cast<size_t>(blocks) * BLOCK_BYTES);
        for (size_t i = 0; i < image.size(); i++)
            image[i] = static_cast<u8>(i * 7 + 3);
        for (u32 b : erasedFirstPages)
            for (u32 i = 0; b < blocks && i < PAGE_BYTES; i++)
                if (!mixedmap::SpareKept(i))
                    image[static_cast<size_t>(b) * BLOCK_BYTES + i] = 0xFF;
        host.SetImage(image);
        return image;
    }

    std::vector<u8> HostImagePage(u32 block, u32 page) const
    {
        const u8* p = ImagePage(block, page);
        return std::vector<u8>(p, p + PAGE_BYTES);
    }
};

// --- Settings -----------------------------------------------------------------------------

struct SettingCase {
    const char* name;
    Settings settings;
    u32 style, maxBB;
    bool noPadding;
};

BBT_ROW_NAMED(SettingCase)

struct MixedSettings : MixedRig, ::testing::WithParamInterface<SettingCase> {};

TEST_P(MixedSettings, StyleAndLimitOfTheFirstPartition)
{
    const SettingCase& c = GetParam();
    ASSERT_NE(Start(ID, c.settings), nullptr);
    BBMgr_MixedStyleMPF* s = Mixed();
    EXPECT_EQ(s->m_PartitionStyle[0], c.style);
    EXPECT_EQ(s->m_PartitionMaxBB[0], c.maxBB);
    EXPECT_EQ(s->m_PartitionNoPadding[0], c.noPadding);
    EXPECT_EQ(s->m_PartitionDataStart[0], 10u);
}

const Settings k10To19 = Parts({{10, 19, 8, NONE}});
Settings With(const Settings& base, const Settings& more) { return base + more; }

INSTANTIATE_TEST_SUITE_P(
    Mixed, MixedSettings,
    ::testing::Values(SettingCase{"NoAttributeIsASkipWithItsSpareBlocks", k10To19, 1, 2, false},
                      SettingCase{"AttributeLowByteFFIsASkip", Parts({{10, 19, 8, 0x0005FFFF}}), 1, 5, false},
                      SettingCase{"Attribute00140082IsAMapSkipWithoutPaddingAndLimit20",
                                  Parts({{10, 19, 8, 0x00140082}}), 2, 20, true},
                      SettingCase{"StyleFFFFFFFFIsKeptWhateverTheAttribute",
                                  With(Parts({{10, 19, 8, 0x00000003}}), {{"QMP Partition 1 Style", 0xFFFFFFFF}}),
                                  0xFFFFFFFF, 0, false},
                      SettingCase{"AnyOtherStyleValueLeavesTheStyleToTheAttribute",
                                  With(Parts({{10, 19, 8, Attr(3)}}), {{"QMP Partition 1 Style", 2}}), 3, 8, false},
                      SettingCase{"MaxBBFFFFFFFFIsNoLimit",
                                  With(Parts({{10, 19, 8, 0x00050000}}), {{"QMP Partition 1 maxBB", 0xFFFFFFFF}}), 0,
                                  0xFFFFFFFF, false},
                      SettingCase{"AnyOtherMaxBBValueIsIgnored",
                                  With(Parts({{10, 19, 8, Attr(0)}}), {{"QMP Partition 1 maxBB", 3}}), 0, 9, false},
                      SettingCase{"StyleNoneAllowsAllButOneBlockBad", Parts({{10, 19, 2, Attr(0)}}), 0, 9, false},
                      SettingCase{"MapNoneAllowsAllButTwoBlocksBad", Parts({{10, 19, 2, Attr(3)}}), 3, 8, false},
                      SettingCase{"MapNoneOfOneBlockAllowsNone", Parts({{10, 10, 1, Attr(3)}}), 3, 0, false},
                      SettingCase{"MapSkipDefaultsToItsSpareBlocks", Parts({{10, 19, 3, Attr(2)}}), 2, 7, false}),
    RowName<SettingCase>);

TEST_F(MixedRig, LinesNoPaddingAndWhereEachPartitionStartsInTheImage)
{
    // Partitions 1 and 3 without padding: the image holds only their Length blocks, and the
    // partitions above them start that much lower in the image.
    ASSERT_NE(
        Start(ID, Parts({{0, 9, 4, Attr(0x81)}, {10, 19, 10, Attr(0)}, {20, 29, 3, Attr(0x82, 5)}, {30, 39, 5, NONE}})),
        nullptr);
    BBMgr_MixedStyleMPF* s = Mixed();
    EXPECT_EQ(std::vector<u32>(s->m_PartitionDataStart, s->m_PartitionDataStart + 4), (std::vector<u32>{0, 4, 14, 17}));
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>{
                                 "Partition#0: start = 0x0, end = 0x9, length = 0x4,",
                                 " (datafile start = #0) NO PADDING style = 0x1, maxBB = #6 [IN BLOCK]\n",
                                 "Partition#1: start = 0xA, end = 0x13, length = 0xA,",
                                 " (datafile start = #4) style = 0x0, maxBB = #9 [IN BLOCK]\n",
                                 "Partition#2: start = 0x14, end = 0x1D, length = 0x3,",
                                 " (datafile start = #14) NO PADDING style = 0x2, maxBB = #5 [IN BLOCK]\n",
                                 "Partition#3: start = 0x1E, end = 0x27, length = 0x5,",
                                 " (datafile start = #17) style = 0x1, maxBB = #5 [IN BLOCK]\n",
                                 "style: 0x00, None; 0x01, skip bb; 0x02, BB map skip; 0x03, BB map none; other,",
                                 " not supportted!\n", "BB Mark Location = #49, m_bbmarkmask = 0xFF00\n"}));
    EXPECT_EQ(Selected(), Blocks({{0, 22}}));
    const BlockList none;
    const BlockList bad[4] = {none, none, none, none};
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    std::vector<u32> want;
    for (u32 l = 0; l < 1024; l++)
        want.push_back(l < 4 ? l : l < 14 ? l + 6 : l < 17 ? l - 14 + 27 : l < 22 ? l - 17 + 30 : N);
    for (u32 l = 0; l < 22; l++) {
        u32 phys[4];
        scheme->BlockNumTranslate(l, phys);
        EXPECT_EQ(phys[0], want[l]) << "logical " << l;
    }
    EXPECT_EQ(s->m_BBMapBlock, 16u);
}

// --- Refusals -------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    Settings settings;
    BadBlockMgr::BB_SCHEME_PARAMS params;
    u64 failAlloc; // the host's n-th allocation fails (0: none)
    u32 code;
    std::string message;
};

BBT_ROW_NAMED(RefusalCase)

struct MixedRefusals : MixedRig, ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MixedRefusals, InitializeRefuses)
{
    const RefusalCase& c = GetParam();
    Apply(c.settings);
    BadBlockMgr::BB_SCHEME_PARAMS p = c.params;
    p.api_p = &host;
    const sim::HostError e = RaisedAtInitialize(ID, p, c.failAlloc);
    EXPECT_EQ(e.code, c.code) << e.text;
    EXPECT_EQ(e.file, kFile) << e.text;
    EXPECT_EQ(e.message, c.message);
}

BadBlockMgr::BB_SCHEME_PARAMS Geometry(u32 devBlocks, u32 pages, u32 pageWords, u32 spareWords)
{
    return {devBlocks, devBlocks, pages, 20, pageWords, spareWords, nullptr, 8, 0, 0, 0, 0, 0};
}

const BadBlockMgr::BB_SCHEME_PARAMS kThisDevice = Geometry(1024, 64, 2048, 64);

INSTANTIATE_TEST_SUITE_P(
    Mixed, MixedRefusals,
    ::testing::Values(
        RefusalCase{"NoPartitionUsed", Parts({{0, 9, 0, NONE}, {10, 19, NONE, NONE}}), kThisDevice, 0, 553,
                    "Unexpected setting for QMP Partition 1 Start"},
        RefusalCase{"EndPastTheDevice", Parts({{0, 9, 8, NONE}, {10, 1025, 4, NONE}}), kThisDevice, 0, 553,
                    "Partition End Address exceeds device size."},
        RefusalCase{"EndAtTheBlockCount", Parts({{1000, 1024, 4, NONE}}), kThisDevice, 0, 553,
                    "Partition End Address exceeds device size."},
        RefusalCase{"NoEnd",
                    {{"QMP Partition 2 Start", 10}, {"QMP Partition 2 Length", 4}},
                    kThisDevice,
                    0,
                    553,
                    "Missing parameter: QMP Partition 2 End"},
        RefusalCase{"StartAboveEnd", Parts({{20, 10, 4, NONE}}), kThisDevice, 0, 553,
                    "Unexpected setting for QMP Partition 1 Start"},
        RefusalCase{"LengthLargerThanThePartition", Parts({{10, 13, 5, Attr(0)}}), kThisDevice, 0, 553,
                    "Unexpected setting for QMP Partition 1 Length"},
        RefusalCase{"PartitionsSharingABlock", Parts({{0, 10, 4, NONE}, {20, 30, 4, NONE}, {10, 15, 4, NONE}}),
                    kThisDevice, 0, 553, "Unexpected setting for QMP Partition 3 Start"},
        RefusalCase{"MapPagesWithoutA528ByteSection", Parts({{0, 9, 4, Attr(3)}}), Geometry(1024, 64, 256, 8), 0, 553,
                    "The bad block map needs pages of 1 sections of 528 bytes, the device's pages hold 0"},
        RefusalCase{"MapLargerThanABlock", Parts({{0, 9, 4, Attr(2)}}), Geometry(4096, 1, 512, 16), 0, 553,
                    "The bad block map needs 2 pages per copy, a block has 1"},
        RefusalCase{"NoMemoryForAMapPage", kLayout, kThisDevice, 1, 553, "No enough memory for the map page"},
        RefusalCase{"NoMemoryForTheExchangedPage", kLayout, kThisDevice, 5, 553,
                    "No enough memory for the exchanged page"},
        RefusalCase{"NoMemoryForTheBadBlockInfo", kLayout, kThisDevice, 6, 32, "assert failed: m_BadBlockInfo_p"}),
    RowName<RefusalCase>);

TEST_F(MixedRig, GeometriesWithoutMapPartitionsAreNotAsked)
{
    // Pages too small for a map section are fine while no partition has one.
    BadBlockMgr::BB_SCHEME_PARAMS p = Geometry(1024, 64, 256, 8);
    p.api_p = &host;
    ASSERT_NE(Start(ID, Parts({{0, 9, 4, Attr(1)}}), p), nullptr);
    EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_DEFAULT);
}

// --- Layouts --------------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    Settings settings;
    BlockList bad[4];
    std::vector<Place> places;
    std::vector<std::pair<int, int>> reports; // (operation, DUT mask)
    std::vector<std::string> lines;           // the scheme's lines after the power up
    bool refused;
};

BBT_ROW_NAMED(LayoutCase)

struct MixedLayouts : MixedRig, ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MixedLayouts, PlacesRejectionsAndLines)
{
    const LayoutCase& c = GetParam();
    ASSERT_NE(Start(ID, c.settings), nullptr);
    host.ClearEventLog();
    EXPECT_EQ(PowerUpReports(scheme, c.bad), c.refused);
    EXPECT_EQ(FailureReports(), c.reports);
    EXPECT_EQ(SchemeLines(), c.lines);
    ExpectPlaces(c.places);
}

const BlockList kNone;
const std::vector<Place> kIdentity = {{0, {0, 0, 0, 0}},      {7, {7, 7, 7, 7}},      {10, {10, 10, 10, 10}},
                                      {13, {13, 13, 13, 13}}, {15, {15, 15, 15, 15}}, {22, {22, 22, 22, 22}},
                                      {23, {23, 23, 23, 23}}};

INSTANTIATE_TEST_SUITE_P(
    Mixed, MixedLayouts,
    ::testing::Values(LayoutCase{"NoBadBlocks", kLayout, {kNone, kNone, kNone, kNone}, kIdentity, {}, {}, false},
                      LayoutCase{"ASkipPartitionSkipsForwardWithinItself",
                                 kLayout,
                                 {kNone, {2}, {8, 9}, kNone},
                                 {{1, {1, 1, 1, 1}}, {2, {2, 3, 2, 2}}, {7, {7, 8, 7, 7}}, {10, {10, 10, 10, 10}}},
                                 {},
                                 {},
                                 false},
                      LayoutCase{"AMapSkipPartitionSkipsDownFromItsEnd",
                                 kLayout,
                                 {kNone, kNone, {23}, {22, 20}},
                                 {{23, {23, 23, 22, 23}}, {22, {22, 22, 21, 21}}},
                                 {},
                                 {},
                                 false},
                      LayoutCase{"BadBlocksOfTheBlockForBlockStylesKeepTheirPlace",
                                 kLayout,
                                 {{11, 14}, {13}, kNone, kNone},
                                 {{11, {11, 11, 11, 11}}, {13, {13, 13, 13, 13}}, {14, {14, 14, 14, 14}}},
                                 {},
                                 {},
                                 false},
                      LayoutCase{"ASocketOverASkipPartitionsLimitIsDropped",
                                 kLayout,
                                 {kNone, {1, 2, 3}, kNone, kNone},
                                 {{1, {1, 4, 1, 1}}},
                                 {{7, 0x02}},
                                 {"There are too many bad blocks(3) in partition#0 on DUT1, only #2 BB allowed\n"},
                                 false},
                      LayoutCase{"ASocketOverAMapNoneLimitIsDropped",
                                 kLayout,
                                 {kNone, kNone, kNone, {10, 11, 12}},
                                 {{10, {10, 10, 10, 10}}},
                                 {{7, 0x08}},
                                 {"There are too many bad blocks(3) in partition#1 on DUT3, only #2 BB allowed\n"},
                                 false},
                      LayoutCase{"ASkipWithoutLimitOrRoomDropsTheSocketInsteadOfLeavingItsPartition",
                                 With(kLayout, {{"QMP Partition 1 maxBB", 0xFFFFFFFF}}),
                                 {kNone, kNone, {1, 2, 3}, kNone},
                                 {{5, {5, 5, 8, 5}}, {6, {6, 6, 9, 6}}, {7, {7, 7, N, 7}}},
                                 {{7, 0x04}},
                                 {"DUT2: 3 bad blocks in partition#0 leave too few blocks for its 8 blocks of data"},
                                 false},
                      LayoutCase{"AMapSkipWithoutRoomDropsTheSocket",
                                 With(kLayout, {{"QMP Partition 4 Attribute", 0x00100002}}),
                                 {{18, 19, 20, 21, 22}, kNone, kNone, kNone},
                                 {{23, {23, 23, 23, 23}}, {22, {N, 22, 22, 22}}},
                                 {{7, 0x01}},
                                 {"DUT0: 5 bad blocks in partition#3 leave too few blocks for its 2 blocks of data"},
                                 false},
                      LayoutCase{"EverySocketDroppedEndsTheCheck",
                                 kLayout,
                                 {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
                                 {},
                                 {{7, 0x01}, {7, 0x02}, {7, 0x04}, {7, 0x08}},
                                 {"There are too many bad blocks(3) in partition#0 on DUT0, only #2 BB allowed\n",
                                  "There are too many bad blocks(3) in partition#0 on DUT1, only #2 BB allowed\n",
                                  "There are too many bad blocks(3) in partition#0 on DUT2, only #2 BB allowed\n",
                                  "There are too many bad blocks(3) in partition#0 on DUT3, only #2 BB allowed\n"},
                                 true},
                      LayoutCase{"BadBlock0FailsTheSocketInTheCommonCheck",
                                 kLayout,
                                 {kNone, kNone, kNone, {0}},
                                 {},
                                 {{6, 0x08}},
                                 {"Block 0 is bad on Skt1"},
                                 false},
                      LayoutCase{"BadBlocksInSpareBlocksOrOutsideEveryPartitionDropNoSocket",
                                 kLayout,
                                 {{8, 9, 16, 17, 500}, kNone, kNone, kNone},
                                 kIdentity,
                                 {},
                                 {},
                                 false}),
    RowName<LayoutCase>);

TEST_F(MixedRig, SelectionStylesAndTheMapBlock)
{
    host.SelectRange(1, 2, 1, false); // the job's own choice inside a partition stays
    ASSERT_NE(Start(ID, kLayout), nullptr);
    EXPECT_EQ(Selected(), Blocks({{0, 2}, {3, 5}, {10, 6}, {22, 2}}));
    EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
    EXPECT_TRUE(scheme->BBMDisturbBlankCheck());
    EXPECT_EQ(Mixed()->m_BBMapBlock, 23u);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1024u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 1024u);
    EXPECT_EQ(scheme->BB_TableGetNumPages(), 4);
    EXPECT_EQ(Mixed()->m_BBTablepagesPerBlock, 1u);
}

TEST_F(MixedRig, SkipPartitionsAloneAskNeitherTablesNorTheBlankCheck)
{
    ASSERT_NE(Start(ID, Parts({{0, 9, 8, NONE}, {10, 19, 8, Attr(1)}})), nullptr);
    EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_DEFAULT);
    EXPECT_FALSE(scheme->BBMDisturbBlankCheck());
    EXPECT_EQ(Mixed()->m_BBMapBlock, N);
    EXPECT_EQ(scheme->BB_TableGetNumPages(), 0);
}

TEST_F(MixedRig, BlocksOfNoPartitionOrOfAnUnknownStyleAreError40)
{
    ASSERT_NE(Start(ID, With(Parts({{0, 9, 8, NONE}, {10, 19, 8, Attr(5)}}), {})), nullptr);
    const BlockList bad[4];
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    u32 phys[4];
    for (u32 logical : {8u, 12u, 1023u}) {
        SCOPED_TRACE(logical);
        const sim::HostError e = RaisedBy([&] { scheme->BlockNumTranslate(logical, phys); });
        EXPECT_EQ(e.code, 40u);
        EXPECT_EQ(e.file, kFile);
        EXPECT_FALSE(e.hasMessage);
    }
    bbm::ImageWindow w = Window(10);
    const sim::HostError e = RaisedBy([&] { Page(w, 8, 0); });
    EXPECT_EQ(e.code, 40u);
    EXPECT_FALSE(e.hasMessage);
}

// --- Pages ----------------------------------------------------------------------------------

// What a socket gets for a page: nothing, the image page itself, or a map page.
enum Handed { NOTHING, IMAGE, MAP };

struct PageCase {
    const char* name;
    BlockList bad[4];
    u32 block, page;
    BadBlockMgr::DATA_MODE_E mode;
    Handed handed[4];
    u32 deviceBlock; // the map page's block (its signature)
};

BBT_ROW_NAMED(PageCase)

struct MixedPages : MixedRig, ::testing::WithParamInterface<PageCase> {};

TEST_P(MixedPages, ImagePagesPagesLeftOutAndMapPages)
{
    const PageCase& c = GetParam();
    ASSERT_NE(Start(ID, kLayout), nullptr);
    ASSERT_FALSE(PowerUpReports(scheme, c.bad));
    bbm::ImageWindow w = Window(24);
    const HandedPage h = Page(w, c.block, c.page);
    EXPECT_EQ(h.mode, c.mode);
    const std::vector<u8> image = ImagePage(w, c.block, c.page);
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        switch (c.handed[d]) {
        case NOTHING:
            EXPECT_TRUE(h.Null(d));
            break;
        case IMAGE:
            ASSERT_FALSE(h.Null(d));
            EXPECT_EQ(h.Bytes(d), image);
            break;
        case MAP:
            ASSERT_FALSE(h.Null(d));
            EXPECT_EQ(h.Bytes(d), mixedmap::Expected(image.data(), c.bad[d], c.deviceBlock));
            break;
        }
    }
}

const auto GANG = BadBlockMgr::DATA_MODE_GANG;
const auto PER = BadBlockMgr::DATA_MODE_PER_SOCKET;

INSTANTIATE_TEST_SUITE_P(
    Mixed, MixedPages,
    ::testing::Values(
        PageCase{
            "ASkipPartitionsPageIsTheImages", {{1}, kNone, kNone, kNone}, 1, 0, GANG, {IMAGE, IMAGE, IMAGE, IMAGE}, 0},
        PageCase{"AStyle0BadBlockIsLeftOutOnItsSocket",
                 {{14}, kNone, kNone, {14}},
                 14,
                 5,
                 PER,
                 {NOTHING, IMAGE, IMAGE, NOTHING},
                 0},
        PageCase{"MapPagesCarryEachSocketsBadBlocks",
                 {kNone, {2, 500, 1023}, {12}, {16, 17, 22}},
                 10,
                 0,
                 PER,
                 {MAP, MAP, MAP, MAP},
                 10},
        PageCase{"APageAfterTheMapIsTheImages",
                 {kNone, {2, 500}, kNone, kNone},
                 10,
                 1,
                 GANG,
                 {IMAGE, IMAGE, IMAGE, IMAGE},
                 0},
        PageCase{"AMapNoneBadBlockHasNoMapPage", {kNone, kNone, {12}, kNone}, 12, 0, PER, {MAP, MAP, NOTHING, MAP}, 12},
        PageCase{"AMapNoneBadBlocksOtherPagesAreLeftOut",
                 {kNone, kNone, {12}, kNone},
                 12,
                 9,
                 PER,
                 {IMAGE, IMAGE, NOTHING, IMAGE},
                 0},
        PageCase{"AMapSkipBlockHasMapPagesWhereverItLands",
                 {kNone, kNone, {23}, kNone},
                 23,
                 0,
                 PER,
                 {MAP, MAP, MAP, MAP},
                 23}),
    RowName<PageCase>);

TEST_F(MixedRig, TheMapPagesBytesOnThisDevice)
{
    ASSERT_NE(Start(ID, kLayout), nullptr);
    const BlockList bad[4] = {kNone, {2, 500, 1023}, kNone, kNone};
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    bbm::ImageWindow w = Window(24);
    const HandedPage h = Page(w, 10, 0);
    const std::vector<u8> image = ImagePage(w, 10, 0);
    const std::vector<u8> p = h.Bytes(1);
    // One page holds the whole map in section 0: block 2 in byte 0, 500 in byte 125, 1023 in
    // byte 255, two bits each, 00 for bad.
    EXPECT_EQ(p[0], 0xCF);
    EXPECT_EQ(p[125], 0xFC);
    EXPECT_EQ(p[255], 0x3F);
    for (u32 i = 0; i < 512; i++)
        if (i != 0 && i != 125 && i != 255) {
            ASSERT_EQ(p[i], 0xFF) << i;
        }
    EXPECT_EQ(std::string(p.begin() + 514, p.begin() + 518), "1tbB");
    EXPECT_EQ(p[512], image[512]);
    EXPECT_EQ(p[513], image[513]);
    EXPECT_EQ(p[1040], 0x01);
    static const ReedSolomonECC rs;
    for (u32 s = 0; s < 4; s++) {
        SCOPED_TRACE(s);
        if (s > 0) {
            for (u32 i = 0; i < 512; i++)
                ASSERT_EQ(p[s * 528 + i], 0xFF);
            // Only section 0 carries the signature.
            EXPECT_EQ(std::vector<u8>(p.begin() + s * 528 + 514, p.begin() + s * 528 + 518),
                      std::vector<u8>(image.begin() + s * 528 + 514, image.begin() + s * 528 + 518));
        }
        EXPECT_TRUE(rs.Check(&p[s * 528], &p[s * 528 + 518]));
    }
    EXPECT_EQ(std::vector<u8>(p.begin() + 1041, p.begin() + 1046),
              std::vector<u8>(image.begin() + 1041, image.begin() + 1046));
    // Sections 1 to 3 hold no entries and the same parity: that of 512 bytes of 0xFF.
    EXPECT_EQ(std::vector<u8>(p.begin() + 1046, p.begin() + 1056),
              (std::vector<u8>{0x3F, 0x27, 0x56, 0xF5, 0x29, 0xD8, 0x61, 0xD9, 0x9D, 0x14}));
    EXPECT_EQ(std::vector<u8>(p.begin() + 2102, p.end()), std::vector<u8>(p.begin() + 1046, p.begin() + 1056));
}

TEST_F(MixedRig, TheCopyInTheDevicesLastBlockIsBbt0)
{
    ASSERT_NE(Start(ID, Parts({{0, 9, 8, NONE}, {1019, 1023, 3, Attr(2)}})), nullptr);
    const BlockList bad[4] = {kNone, kNone, {1023}, kNone};
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    bbm::ImageWindow w(3 * BLOCK_BYTES, 1021 * BLOCK_BYTES);
    for (u32 block : {1021u, 1022u, 1023u}) {
        SCOPED_TRACE(block);
        const HandedPage h = Page(w, block, 0);
        const u8* image = w.At(static_cast<u64>(block) * BLOCK_BYTES);
        for (int d = 0; d < 4; d++) {
            EXPECT_EQ(h.Bytes(d), mixedmap::Expected(image, bad[d], block));
            EXPECT_EQ(std::string(h.data[d] + 514, h.data[d] + 518), block == 1023 ? "Bbt0" : "1tbB");
        }
    }
    u32 phys[4];
    scheme->BlockNumTranslate(1023, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{1023, 1023, 1022, 1023}));
}

// --- The exchange of block 0 with the map block ----------------------------------------------

struct MixedExchange : MixedRig {
    const BlockList bad[4] = {kNone, kNone, kNone, {23}};
    std::vector<u8> image;

    void Ready(u32 imageBlocks)
    {
        ASSERT_NE(Start(ID, kLayout), nullptr);
        ASSERT_FALSE(PowerUpReports(scheme, bad));
        image = MapImage(imageBlocks, {10, 11, 12, 13, 22, 23});
        WindowOpen();
    }
    std::vector<u32> Translated(u32 logical)
    {
        u32 phys[4];
        scheme->BlockNumTranslate(logical, phys);
        return std::vector<u32>(phys, phys + 4);
    }
};

TEST_F(MixedExchange, ProgrammingWritesTheMapBlockFirstAndBlock0WhenItComesToTheMapBlock)
{
    Ready(24);
    for (int op : {3, 10}) {
        SCOPED_TRACE(op);
        host.SetOperation(op);
        EXPECT_EQ(Translated(0), (std::vector<u32>{23, 23, 23, 22}));
        EXPECT_EQ(Translated(23), (std::vector<u32>{0, 0, 0, 0}));
        Page(0, 0);
        EXPECT_EQ(mode, PER);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(std::vector<u8>(data[d], data[d] + PAGE_BYTES), mixedmap::Expected(ImagePage(23, 0), bad[d], 23));
        Page(0, 5);
        EXPECT_EQ(mode, GANG);
        EXPECT_EQ(std::vector<u8>(data[0], data[0] + PAGE_BYTES), HostImagePage(23, 5));
        Page(23, 3);
        EXPECT_EQ(mode, GANG);
        EXPECT_EQ(std::vector<u8>(data[0], data[0] + PAGE_BYTES), HostImagePage(0, 3));
        EXPECT_EQ(Translated(22), (std::vector<u32>{22, 22, 22, 21})) << "other blocks keep their place";
    }
}

TEST_F(MixedExchange, NoExchangeOutsideProgrammingOrWhenThePassCannotReachTheMapBlock)
{
    const struct {
        const char* what;
        int op;
        u32 imageBlocks;
        bool block0Deselected;
    } cases[] = {
        {"verify", 5, 24, false},
        {"blank check", 1, 24, false},
        {"an image that ends before the map block", 3, 23, false},
        {"block 0 left out by the job", 3, 24, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (scheme)
            scheme->DeleteObj();
        scheme = nullptr;
        host.SelectRange(1, 0, 1024, true);
        if (c.block0Deselected)
            host.SelectRange(1, 0, 1, false);
        Ready(c.imageBlocks);
        host.SetOperation(c.op);
        EXPECT_EQ(Translated(0), (std::vector<u32>{0, 0, 0, 0}));
        if (c.imageBlocks == 24) {
            EXPECT_EQ(Translated(23), (std::vector<u32>{23, 23, 23, 22}));
        }
        Page(0, 0);
        EXPECT_EQ(mode, GANG);
        EXPECT_EQ(std::vector<u8>(data[0], data[0] + PAGE_BYTES), HostImagePage(0, 0));
    }
}

TEST_F(MixedExchange, ImageDataWhereTheMapPagesGoIsRefusedUnlessErased)
{
    Ready(24);
    host.SetOperation(3);
    host.ClearEventLog();
    Page(1, 0);
    EXPECT_EQ(AllLines(), std::vector<std::string>{"Erased image bytes left out where the bad block map pages go"});

    // The spare bytes the map page keeps may hold anything; a byte it writes may not.
    image[static_cast<size_t>(12) * BLOCK_BYTES + 2105] = 0x00; // parity of section 3
    host.SetImage(image);
    ASSERT_FALSE(PowerUpReports(scheme, bad)); // a new power up looks again
    WindowOpen();
    const sim::HostError e = RaisedBy([&] { Page(1, 0); });
    EXPECT_EQ(e.code, 41u);
    EXPECT_EQ(e.file, kFile);
    EXPECT_EQ(e.message, "Image block 12 page 0 holds data where the bad block map page goes");

    image[static_cast<size_t>(12) * BLOCK_BYTES + 2105] = 0xFF;
    image[static_cast<size_t>(12) * BLOCK_BYTES + 513] = 0x00;
    image[static_cast<size_t>(22) * BLOCK_BYTES + 1041] = 0x00;
    host.SetImage(image);
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    WindowOpen();
    Page(1, 0);
}

// --- The map read back --------------------------------------------------------------------------

struct MixedReadBack : MixedRig {
    // DUT d's map page as the writer builds it for the copy at logical block `block`.
    std::vector<u16> Written(int d, u32 block = 10)
    {
        bbm::ImageWindow w = Window(24);
        const HandedPage h = Page(w, block, 0);
        return mixedmap::AsBusWords(h.Bytes(d));
    }
    bool Analyze(int index, std::vector<u16> pages[4])
    {
        u16* p[4] = {pages[0].data(), pages[1].data(), pages[2].data(), pages[3].data()};
        return scheme->BB_TableAnalyzeResult(index, p);
    }
    // The DUTs marked bad per block, where any is.
    static std::map<u32, u8> Marked(const std::vector<u8>& info)
    {
        std::map<u32, u8> out;
        for (u32 b = 0; b < info.size(); b++)
            if (info[b])
                out[b] = info[b];
        return out;
    }
};

TEST_F(MixedReadBack, TablePagesAreThePartitionsFirstPages)
{
    const struct {
        const char* what;
        Settings settings;
        std::vector<std::pair<int, int>> pages;
    } cases[] = {
        {"map none: from its start", kLayout, {{10, 0}, {11, 0}, {12, 0}, {13, 0}}},
        {"map skip: its top blocks",
         Parts({{0, 9, 8, NONE}, {18, 23, 2, Attr(2)}, {30, 31, 2, Attr(3)}}),
         {{22, 0}, {23, 0}}},
        {"the first map partition by number",
         Parts({{100, 109, 3, Attr(1)}, {50, 59, 1, Attr(0)}, {40, 49, 3, Attr(2)}, {10, 13, 4, Attr(3)}}),
         {{47, 0}, {48, 0}, {49, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (scheme)
            scheme->DeleteObj();
        scheme = nullptr;
        PartitionsForget();
        ASSERT_NE(Start(ID, c.settings), nullptr);
        ASSERT_EQ(scheme->BB_TableGetNumPages(), static_cast<int>(c.pages.size()));
        std::vector<std::pair<int, int>> got;
        for (int i = 0;; i++) {
            int block = -1, page = -1;
            if (!scheme->BB_TableQueryPage(i, block, page))
                break;
            got.push_back({block, page});
        }
        EXPECT_EQ(got, c.pages);
    }
}

TEST_F(MixedReadBack, EachSocketsMapIsTakenFromAnyValidCopy)
{
    ASSERT_NE(Start(ID, kLayout), nullptr);
    const BlockList bad[4] = {{5}, {2, 500, 1023}, {12, 16}, {700}};
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    std::vector<u16> pages[4] = {Written(0), Written(1), Written(2), Written(3)};
    // DUT 1's copy has a wrong signature, DUT 2's an entry its parity does not cover.
    pages[1][514] = 'X';
    pages[2][1] = 0x00;
    std::vector<u8> info(1024, 0xEE);

    scheme->BB_InitialHandleBBMark();
    EXPECT_TRUE(Analyze(0, pages));
    EXPECT_FALSE(scheme->BB_GetBadBlockInfo(info.data())) << "no valid copy for DUTs 1 and 2 yet";
    EXPECT_EQ(Mixed()->m_TablePageValid[0], 0);
    EXPECT_EQ(Mixed()->m_TablePageValid[1], -1);
    EXPECT_EQ(Mixed()->m_TablePageValid[2], -1);

    std::vector<u16> good[4] = {Written(0, 11), Written(1, 11), Written(2, 11), Written(3, 11)};
    EXPECT_TRUE(Analyze(1, good));
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    EXPECT_EQ(Marked(info), (std::map<u32, u8>{
                                {2, 0x02}, {5, 0x01}, {12, 0x04}, {16, 0x04}, {500, 0x02}, {700, 0x08}, {1023, 0x02}}));

    EXPECT_FALSE(Analyze(4, good)) << "past the table";
    EXPECT_FALSE(scheme->BB_GetBadBlockInfo(nullptr));
    // A new detection starts again from nothing.
    scheme->BB_InitialHandleBBMark();
    EXPECT_FALSE(scheme->BB_GetBadBlockInfo(info.data()));
}

TEST_F(MixedReadBack, SocketsOutOfTheJobAreNotAsked)
{
    SetDutsInJob(0x07);
    ASSERT_NE(Start(ID, kLayout), nullptr);
    const BlockList bad[4] = {{5}, kNone, kNone, kNone};
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    std::vector<u16> pages[4] = {Written(0), Written(1), Written(2), std::vector<u16>(2112, 0x00)};
    std::vector<u8> info(1024, 0xEE);
    scheme->BB_InitialHandleBBMark();
    EXPECT_TRUE(Analyze(0, pages));
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    EXPECT_EQ(Marked(info), (std::map<u32, u8>{{5, 0x01}}));
}

TEST_F(MixedReadBack, ALargerDevicesMapReadsBackFromEverySectionTheWriterWrites)
{
    // 4096 blocks: sections 0 and 1 hold entries; only section 0 carries the signature.
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(4096);
    p.dev_blocks = 4096;
    ASSERT_NE(Start(ID, Parts({{0, 9, 8, NONE}, {10, 13, 4, Attr(3)}}), p), nullptr);
    const BlockList bad[4] = {{3000}, {2047, 2048, 4095}, kNone, kNone};
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    bbm::ImageWindow w = Window(14);
    const HandedPage h = Page(w, 10, 0);
    for (int d = 0; d < 4; d++)
        EXPECT_EQ(h.Bytes(d), mixedmap::Expected(ImagePage(w, 10, 0).data(), bad[d], 10, 4096));
    std::vector<u16> pages[4];
    for (int d = 0; d < 4; d++)
        pages[d] = mixedmap::AsBusWords(h.Bytes(d));
    std::vector<u8> info(4096, 0xEE);
    scheme->BB_InitialHandleBBMark();
    EXPECT_TRUE(Analyze(0, pages));
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    EXPECT_EQ(Marked(info), (std::map<u32, u8>{{2047, 0x02}, {2048, 0x02}, {3000, 0x01}, {4095, 0x02}}));
}

TEST_F(MixedReadBack, AMapOfTwoPagesIsCompleteOnlyWithBothPages)
{
    // 512-byte pages: 2048 entries a page, two pages per copy of a 4096-block map.
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(4096, 20, 512, 16);
    p.dev_blocks = 4096;
    ASSERT_NE(Start(ID, Parts({{0, 9, 8, NONE}, {10, 11, 2, Attr(3)}}), p), nullptr);
    BBMgr_MixedStyleMPF* s = Mixed();
    ASSERT_EQ(s->m_BBTablepagesPerBlock, 2u);
    ASSERT_EQ(scheme->BB_TableGetNumPages(), 4);
    const BlockList bad[4] = {{100, 3000}, kNone, kNone, kNone};
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    bbm::ImageWindow w(12 * 64 * 528, 0);
    auto written = [&](u32 block, u32 page) {
        BadBlockMgr::DATA_MODE_E mode;
        u8* data[4] = {};
        scheme->PageDataGet(block, page, mode, data, w.info);
        std::vector<u16> out[4];
        for (int d = 0; d < 4; d++)
            out[d] = std::vector<u16>(data[d], data[d] + 528);
        return std::vector<std::vector<u16>>(out, out + 4);
    };
    std::vector<u8> info(4096, 0);
    scheme->BB_InitialHandleBBMark();
    // Copy 0's page 0 is damaged on every socket; its page 1 is read: not complete yet.
    std::vector<std::vector<u16>> c0p0 = written(10, 0), c0p1 = written(10, 1);
    for (auto& page : c0p0)
        page[514] = 0;
    std::vector<u16> pages[4];
    for (int d = 0; d < 4; d++)
        pages[d] = c0p0[d];
    EXPECT_TRUE(Analyze(0, pages));
    for (int d = 0; d < 4; d++)
        pages[d] = c0p1[d];
    EXPECT_TRUE(Analyze(1, pages));
    EXPECT_FALSE(scheme->BB_GetBadBlockInfo(info.data())) << "page 0 of the map has not been read";
    std::vector<std::vector<u16>> c1p0 = written(11, 0);
    for (int d = 0; d < 4; d++)
        pages[d] = c1p0[d];
    EXPECT_TRUE(Analyze(2, pages));
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    EXPECT_EQ(Marked(info), (std::map<u32, u8>{{100, 0x01}, {3000, 0x01}}));
}

} // namespace
} // namespace mpf
