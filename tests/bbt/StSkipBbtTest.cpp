// Scheme 285: each logical block's place per socket and the two table blocks, the sockets
// failed, from the bad-block lists; the table and signature pages handed out; the table
// search of a device programmed before and the mixed batch; what Initialize refuses.
#include "BbtRig.h"
#include "TwoBitTablePage.h"
#include "bbt/BBMgr_ST_SKIP_BBT.h"
#include "bbt/Bch1kPageLayout.h"

#include <array>
#include <cstring>

namespace bbt {
namespace {

const u32 N = NO_BLOCK;

struct PlaceRow {
    const char* name;
    u32 imageBlocks;
    u32 badMax;
    BlockList bad[4];
    std::vector<Place> places;
    u32 blocksProg;
    u8 failed;
    std::vector<std::string> lines;
};
BBT_ROW_NAMED(PlaceRow)

struct StSkipPlaces : BbtRig, ::testing::WithParamInterface<PlaceRow> {};

TEST_P(StSkipPlaces, EachLogicalBlockGoesToItsPlace)
{
    const PlaceRow& r = GetParam();
    ASSERT_NE(Start(285, {}, Params(r.imageBlocks, r.badMax)), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), r.blocksProg);
    EXPECT_EQ(scheme->NumBlocksReadGet(), r.blocksProg);
    // Both table blocks are selected.
    const std::vector<u32> deselected = Deselected();
    EXPECT_EQ(std::count(deselected.begin(), deselected.end(), 1024 - r.badMax), 0);
    EXPECT_EQ(std::count(deselected.begin(), deselected.end(), 1025 - r.badMax), 0);
    EXPECT_FALSE(PowerUpReports(scheme, r.bad));
    ExpectPlaces(r.places);
    EXPECT_EQ(RejectedDuts(), r.failed);
    ExpectSchemeLinesHold(r.lines);
    const std::vector<std::string> lines = SchemeLines();
    if (r.lines.empty()) {
        EXPECT_TRUE(lines.empty()) << host.EventText();
    }
}

const char kNoRoom[] = "Can't find the block for bad block table in the last 4 blocks on SKT 1. \n";

INSTANTIATE_TEST_SUITE_P(
    Rows, StSkipPlaces,
    ::testing::Values(
        PlaceRow{"no bad blocks", 1024, 20, {}, {{0, {0, 0, 0}}, {1003, {1003, 1003, 1003, 1003}},
                                                {1004, {1022, 1022, 1022, 1022}}, {1005, {1023, 1023, 1023, 1023}}},
                 1006, 0, {}},
        PlaceRow{"different bad blocks",
                 30,
                 20,
                 {{}, {1, 5}, {1021, 1023}, {1022}},
                 {{0, {0, 0, 0, 0}}, {5, {5, 7, 5, 5}}, {29, {29, 31, 29, 29}},
                  {1004, {1022, 1022, 1020, 1021}}, {1005, {1023, 1023, 1022, 1023}}},
                 30, 0, {}},
        PlaceRow{"a smaller bad-block allowance moves the table's logical blocks", 1024, 4, {},
                 {{1019, {1019, 1019, 1019, 1019}}, {1020, {1022, 1022, 1022, 1022}},
                  {1021, {1023, 1023, 1023, 1023}}},
                 1022, 0, {}},
        PlaceRow{"three bad blocks among the last four", 30, 20, {{}, {}, {1021}, {1020, 1021, 1023}},
                 {{0, {0, 0, 0, N}}, {1005, {1023, 1023, 1023, N}}}, 30, 0x8, {kNoRoom}},
        // 19 bad blocks push image block 1003 onto the mirror table's block: that socket fails.
        PlaceRow{"an image block reaching the tables", 1024, 20, {{}, BbtRig::Range(1, 19), BbtRig::Range(1, 18), {}},
                 {{1003, {1003, N, 1021, 1003}}, {1004, {1022, N, 1022, 1022}}},
                 1006, 0x2, {"Skt3: image block 1003 reaches the bad block table blocks"}}),
    RowTestName<PlaceRow>);

struct StSkipPages : BbtRig {};

// The table page of a socket: two bits a block, then the 1 KB layout.
std::vector<u8> TablePage(const BlockList& bad) { return TwoBitTablePage(bad); }

TEST_F(StSkipPages, TablePagesSignaturePagesAndImageData)
{
    ASSERT_NE(Start(285, {}, Params(30)), nullptr);
    const BlockList bad[4] = {{}, {7}, {1023}, {2, 3, 1021}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    for (u32 block : {1004u, 1005u}) {
        // The image ends before the table blocks.
        bbm::ImageWindow w(BLOCK_BYTES, block * BLOCK_BYTES);
        const HandedPage table = Page(w, block, 0);
        EXPECT_EQ(table.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(table.Bytes(d), TablePage(bad[d])) << block << " DUT " << d;
        const HandedPage sig = Page(w, block, 63);
        EXPECT_EQ(sig.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        std::vector<u8> want(PAGE_BYTES);
        BBMgr_ST_SKIP_BBT::SignaturePageBuild(want.data(), block == 1005);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(sig.Bytes(d), want) << block << " DUT " << d;
        for (u32 page : {1u, 62u}) {
            const HandedPage none = Page(w, block, page);
            EXPECT_EQ(none.mode, BadBlockMgr::DATA_MODE_GANG);
            EXPECT_TRUE(none.Null(0)) << block << " page " << page;
        }
    }
    bbm::ImageWindow w = Window(1);
    const HandedPage image = Page(w, 0, 5);
    EXPECT_EQ(image.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(image.Bytes(0), ImagePage(w, 0, 5));

    // Both table blocks go ahead of the image, the main one first.
    EXPECT_EQ(scheme->GetNumBlocksPreProg(), 2u);
    u32 phys[4] = {0, 0, 0, 0};
    EXPECT_EQ(scheme->GetPreProgBlock(0, phys), 1005u);
    EXPECT_EQ(phys[0], 1023u);
    EXPECT_EQ(phys[2], 1022u);
    EXPECT_NE(host.EventText().find("PreProgram (BB-table) Block # 1023 "), std::string::npos);
    EXPECT_EQ(scheme->GetPreProgBlock(1, phys), 1004u);
    EXPECT_EQ(phys[0], 1022u);
    EXPECT_EQ(phys[2], 1021u);
    EXPECT_EQ(phys[3], 1022u);
}

// The signature pages as the devices carry them: their first code is the 1 KB code of their
// first sector with the upper bits of its last byte set as the format has them, the second
// the erased sector's with 3 there.
TEST_F(StSkipPages, SignaturePagesAreTheFormatsBytes)
{
    for (bool main : {true, false}) {
        std::vector<u8> page(PAGE_BYTES);
        BBMgr_ST_SKIP_BBT::SignaturePageBuild(page.data(), main);
        std::vector<u8> head(PAGE_BYTES, 0xFF);
        std::memcpy(head.data(), main ? "Bbt0" : "1tbB", 4);
        head[4] = 0x01;
        std::memset(&head[8], 0x10, 8);
        std::memset(&head[16], 0x20, 4);
        const char tool[] = "STMicroelectronics U-Boot (stm24_0120)";
        std::memcpy(&head[20], tool, sizeof tool);
        EXPECT_EQ(std::vector<u8>(page.begin(), page.begin() + 1024), std::vector<u8>(head.begin(), head.begin() + 1024));
        EXPECT_EQ(std::vector<u8>(page.begin() + 1056, page.begin() + 2080), std::vector<u8>(1024, 0xFF));
        std::vector<u8> coded = head;
        GenEccReConstruct(coded.data());
        coded[1055] = static_cast<u8>(coded[1055] | (main ? 0x50 : 0x00));
        coded[2111] = static_cast<u8>(coded[2111] | 0x30);
        EXPECT_EQ(page, coded) << main;
    }
    std::vector<u8> page(PAGE_BYTES);
    BBMgr_ST_SKIP_BBT::SignaturePageBuild(page.data(), true);
    EXPECT_EQ(std::vector<u8>(page.begin() + 1024, page.begin() + 1032), (std::vector<u8>{0x00, 0x72, 0xDB, 0x19, 0x57, 0xC4, 0x5A, 0xEA}));
    EXPECT_EQ(page[1055], 0x59);
    EXPECT_EQ(page[2111], 0x30);
}

struct StSkipReadBack : BbtRig {
    typedef std::vector<std::array<std::vector<u8>, 4>> Pages;

    static std::vector<u8> Signature(const char* mark)
    {
        std::vector<u8> p(PAGE_BYTES);
        BBMgr_ST_SKIP_BBT::SignaturePageBuild(p.data(), true);
        std::memcpy(p.data(), mark, 4);
        return p;
    }
    // Feeds the pages per index and DUT (an empty page: erased) and hands back the info.
    bool Search(const Pages& byIndex, std::vector<u8>* info)
    {
        scheme->NewDevicesNotify();
        EXPECT_EQ(scheme->BB_InitialHandleBBMark(), 1);
        for (size_t i = 0; i < byIndex.size(); i++) {
            std::vector<u16> w[4];
            u16* pages[4];
            for (int d = 0; d < 4; d++) {
                const std::vector<u8>& b = byIndex[i][d];
                w[d] = b.empty() ? std::vector<u16>(PAGE_BYTES, 0xFF) : std::vector<u16>(b.begin(), b.end());
                pages[d] = w[d].data();
            }
            EXPECT_TRUE(scheme->BB_TableAnalyzeResult(static_cast<int>(i), pages));
        }
        info->assign(1024, 0xAA);
        return scheme->BB_GetBadBlockInfo(info->data());
    }
};

TEST_F(StSkipReadBack, TheMainTableGivesTheBadBlocks)
{
    ASSERT_NE(Start(285, {}, Params(30)), nullptr);
    SetDutsInJob(0x0F);
    EXPECT_EQ(scheme->BB_QueryStyle(), 2);
    EXPECT_EQ(scheme->BB_TableGetNumPages(), 8);
    int block = 0, page = 0;
    EXPECT_TRUE(scheme->BB_TableQueryPage(5, block, page));
    EXPECT_EQ(block, 1021);
    EXPECT_EQ(page, 63);
    EXPECT_TRUE(scheme->BB_TableQueryPage(2, block, page));
    EXPECT_EQ(block, 1022);
    EXPECT_EQ(page, 0);

    const std::vector<u8> main = Signature("Bbt0"), mirror = Signature("1tbB"), E;
    std::vector<u8> noFF = main;
    noFF[5] = 0x00;
    // DUT 0: main table at 1023 naming 7; DUT 1: 1023 bad, the main table at 1022 naming 1023
    // and 9; DUT 2: block 1023's page 0 marks 4 but its last page is a mirror's, the main at
    // 1022 names 11; DUT 3: a "Bbt0" page without its 01 FF is no table, the next is.
    const Pages pages = {
        {TablePage({7}), TablePage({5}), TablePage({4}), TablePage({6})},
        {main, E, mirror, noFF},
        {E, TablePage({1023, 9}), TablePage({11}), TablePage({12})},
        {E, main, main, main},
        {TablePage({3}), TablePage({3}), TablePage({3}), TablePage({3})},
        {main, main, main, main},
    };
    std::vector<u8> info;
    ASSERT_TRUE(Search(pages, &info));
    EXPECT_EQ(info[7], 0x1);
    EXPECT_EQ(info[1023], 0x2);
    EXPECT_EQ(info[9], 0x2);
    EXPECT_EQ(info[11], 0x4);
    EXPECT_EQ(info[12], 0x8);
    for (u32 b : {3u, 4u, 5u, 6u, 8u, 1022u})
        EXPECT_EQ(info[b], 0x0) << b;
    EXPECT_TRUE(host.Failures().empty());
}

TEST_F(StSkipReadBack, NewAndReprogrammedDevices)
{
    ASSERT_NE(Start(285, {}, Params(30)), nullptr);
    SetDutsInJob(0x0F);
    const std::vector<u8> main = Signature("Bbt0"), E;
    std::vector<u8> info;
    // All new: the makers' marks count.
    EXPECT_FALSE(Search({{TablePage({}), TablePage({}), TablePage({}), TablePage({})}, {E, E, E, E}}, &info));
    EXPECT_TRUE(host.Failures().empty());
    // Two programmed, two new: the programmed ones fail.
    EXPECT_FALSE(Search({{TablePage({}), TablePage({}), E, E}, {main, main, E, E}}, &info));
    EXPECT_NE(host.EventText().find("BYTE 3 will to disable re-program ones"), std::string::npos) << host.EventText();
    ASSERT_EQ(host.Failures().size(), 1u);
    EXPECT_EQ(host.Failures()[0].op, AlgorithmTypes::DEV_OP_PROGRAM);
    EXPECT_EQ(host.Failures()[0].dutMask, 0x3);
}

struct Refusal {
    const char* name;
    BadBlockMgr::BB_SCHEME_PARAMS (*params)(BbtRig&);
    std::string message;
};
BBT_ROW_NAMED(Refusal)

struct StSkipRefusals : BbtRig, ::testing::WithParamInterface<Refusal> {};

TEST_P(StSkipRefusals, InitializeRefuses)
{
    const Refusal& r = GetParam();
    const sim::HostError e = RaisedBy([&] { Start(285, {}, r.params(*this)); });
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.message, r.message);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StSkipRefusals,
    ::testing::Values(Refusal{"pages of 512 words", [](BbtRig& r) { return r.Params(30, 20, 512, 16); },
                              "ST Skip Bad Blocks needs x8 pages of 2048 + 64 bytes"},
                      Refusal{"x16", [](BbtRig& r) { return r.Params(30, 20, 1024, 32, 16); },
                              "ST Skip Bad Blocks needs x8 pages of 2048 + 64 bytes"},
                      Refusal{"no bad blocks allowed", [](BbtRig& r) { return r.Params(30, 1); },
                              "ST Skip Bad Blocks needs 2 to 1023 bad blocks a device may have"}),
    RowTestName<Refusal>);

TEST_F(StSkipRefusals, AllocationsRefused) { AllocationFailuresRefused(285, {}, ""); }

} // namespace
} // namespace bbt
