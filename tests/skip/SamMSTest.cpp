// Scheme 16 "Samsung Windows CE style": the table block and the BBFI of each socket, the
// replacements from the top down, the image pages moved one page down, the image's first page
// in the table block, the pages of the image under the BBFI and the host's image copies.
#include "ExpectedPages.h"
#include "SkipRig.h"

#include "codes/HammingParity.h"
#include "skip/BBMgr_SamMS.h"

#include <map>

namespace skiptest {
namespace {

const u32 ID = 16;
const char kFile[] = "BBMgr_SamMS.cpp";
const u32 T = 1003; // the table block's logical number: 1024 less 20 bad blocks less 1

// A socket's BBFI: its count and the entries that are not FF FF.
struct Bbfi {
    u32 count; // 0xFFFF: not written
    std::map<u32, u32> entries;
};

struct SamRow {
    const char* name;
    u8 duts;
    BlockList bad[4];
    bool refused;
    Reports reports;
    std::vector<std::string> lines;
    Bbfi bbfi[4];
    std::vector<Place> places;
};
BBT_ROW_NAMED(SamRow)

struct SamTables : SkipRig, ::testing::WithParamInterface<SamRow> {};

TEST_P(SamTables, TableBlockReplacementsAndBbfi)
{
    const SamRow& r = GetParam();
    SetDutsInJob(r.duts);
    ASSERT_NE(Start(ID, {}), nullptr);
    EXPECT_EQ(scheme->GetBadBlockMarkOffset(), 2u);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1004u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 1004u);
    EXPECT_EQ(PowerUpReports(scheme, r.bad), r.refused);
    EXPECT_EQ(HostReports(), r.reports);
    EXPECT_EQ(SchemeLines(), r.lines);
    ExpectPlaces(r.places);
    if (r.refused)
        return;
    ImageSet(2);
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        const std::vector<u8> want = BbfiBytes(r.bbfi[d].count, r.bbfi[d].entries);
        for (u32 page = 1; page <= 2; page++) {
            Page(T, page);
            ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
            EXPECT_EQ(std::vector<u8>(data[d], data[d] + PAGE_BYTES),
                      std::vector<u8>(want.begin() + (page - 1) * PAGE_BYTES, want.begin() + page * PAGE_BYTES))
                << "table page " << page;
        }
    }
}

const Bbfi kClean = {0, {}};
const Bbfi kUnwritten = {0xFFFF, {}};

std::map<u32, u32> Downward(u32 firstBad, u32 firstRepl, u32 n)
{
    std::map<u32, u32> m;
    for (u32 i = 0; i < n; i++)
        m[firstBad + i] = firstRepl - i;
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    SamsungWindowsCE, SamTables,
    ::testing::Values(
        SamRow{"NoBadBlocks", 0x0F, {}, false, {}, {}, {kClean, kClean, kClean, kClean},
               {{T, {1023, 1023, 1023, 1023}}, {0, {0, 0, 0, 0}}, {1002, {1002, 1002, 1002, 1002}}}},
        // The top block bad: the table one lower, counted; each listed block counted again.
        SamRow{"BadBlocks5And1023", 0x0F, {{}, {5, 1023}, {}, {}}, false, {}, {},
               {kClean, {3, {{5, 1021}, {1023, 1020}}}, kClean, kClean},
               {{T, {1023, 1022, 1023, 1023}}, {5, {5, 1021, 5, 5}}, {6, {6, 6, 6, 6}}}},
        // A bad candidate is passed over, and counted.
        SamRow{"ABadCandidateIsPassedOver", 0x0F, {{}, {}, {7, 1021}, {}}, false, {}, {},
               {kClean, kClean, {3, {{7, 1022}, {1021, 1020}}}, kClean},
               {{7, {7, 7, 1022, 7}}, {T, {1023, 1023, 1023, 1023}}}},
        SamRow{"NineteenBadBlocksFit", 0x0F, {bbm::BbmRig::Range(100, 19), {}, {}, {}}, false, {}, {},
               {{19, Downward(100, 1022, 19)}, kClean, kClean, kClean},
               {{100, {1022, 100, 100, 100}}, {118, {1004, 118, 118, 118}}}},
        // Twenty replacements and the table block are one more than the top blocks hold.
        SamRow{"TwentyBadBlocksFailTheSocket", 0x0F, {bbm::BbmRig::Range(100, 20), {}, {}, {}}, false,
               {{6, 0x01, 0, 1}}, {"Number of bad blocks exceeds maximum on dut4"},
               {{20, Downward(100, 1022, 20)}, kClean, kClean, kClean}, {}},
        // The table block is looked for down to block 1003: its search alone reaches the
        // maximum, and the BBFI stays erased.
        SamRow{"TopTwentyBadFailAtTheTableBlock", 0x0F, {{}, {}, {}, bbm::BbmRig::Range(1004, 20)}, false,
               {{6, 0x08, 0, 1}}, {"Number of bad blocks exceeds maximum on dut1"},
               {kClean, kClean, kClean, kUnwritten}, {{T, {1023, 1023, 1023, 1003}}}},
        SamRow{"NoSocketLeftBuildsNoTables", 0x01, {{0}, {}, {}, {}}, true, {{6, 0x01, 0, 1}}, {"Block 0 is bad on Skt4"},
               {}, {}}),
    bbt::RowName<SamRow>);

struct SamRig : SkipRig {};

TEST_F(SamRig, TheBbfiBytesAsTheTargetReadsThem)
{
    ASSERT_NE(Start(ID, {}), nullptr);
    const BlockList lists[4] = {{}, {5, 1023}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    ImageSet(1);
    Page(T, 1);
    const std::vector<u8> page(data[1], data[1] + PAGE_BYTES);
    EXPECT_EQ(std::vector<u8>(page.begin(), page.begin() + 2), (std::vector<u8>{0x03, 0x00}));
    EXPECT_EQ(std::vector<u8>(page.begin() + 12, page.begin() + 14), (std::vector<u8>{0xFD, 0x03}));
    EXPECT_EQ(std::vector<u8>(page.begin() + 2048, page.begin() + 2050), (std::vector<u8>{0xFC, 0x03}));
    EXPECT_EQ(std::count(page.begin() + 2, page.end(), 0xFF), static_cast<long>(PAGE_BYTES - 6));
}

TEST_F(SamRig, EveryImagePageMovesOneDownAndTheFirstGoesToTheTableBlock)
{
    ImageSet(3);
    ASSERT_NE(Start(ID, {}), nullptr);
    const BlockList lists[4] = {{}, {5}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    window = host.Window(sim::WINDOW_MEMORY, 0, 2);
    const struct {
        u32 block, page;
        u32 imageBlock, imagePage;
    } moved[] = {{0, 0, 0, 1}, {0, 62, 0, 63}, {0, 63, 1, 0}, {1, 0, 1, 1}, {1, 62, 1, 63}};
    for (const auto& m : moved) {
        Page(m.block, m.page);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(data[0], WindowPage(m.imageBlock, m.imagePage)) << m.block << "/" << m.page;
    }
    // The window's last page: the image page after it, through the host, on every socket.
    Page(1, 63);
    const std::vector<u8> next(mpf::MpfRig::ImagePage(2, 0), mpf::MpfRig::ImagePage(2, 0) + PAGE_BYTES);
    for (int d = 0; d < 4; d++)
        EXPECT_EQ(std::vector<u8>(data[d], data[d] + PAGE_BYTES), next) << d;
    // The image's first page on every socket, whatever its bad blocks.
    Page(T, 0);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int d = 0; d < 4; d++)
        EXPECT_EQ(std::vector<u8>(data[d], data[d] + PAGE_BYTES), std::vector<u8>(mpf::MpfRig::ImagePage(0, 0), mpf::MpfRig::ImagePage(0, 0) + PAGE_BYTES));
    // Past the image's end the next page is erased.
    window = host.Window(sim::WINDOW_MEMORY, 0, 3);
    Page(2, 63);
    EXPECT_EQ(std::vector<u8>(data[0], data[0] + PAGE_BYTES), std::vector<u8>(PAGE_BYTES, 0xFF));
    const sim::HostError e = RaisedBy([&] { Page(T, 64); });
    ExpectError(e, 553, 534, kFile, "Bad pBFFI");
    EXPECT_TRUE(host.Violations().empty()) << host.Violations()[0];
}

// The mend: the host copies the image page into a page of the scheme's own, and a page it
// gives short is refused.
TEST_F(SamRig, AShortImagePageIsRefused)
{
    ImageSet(2);
    host.SetImageBufShort(true);
    scheme = Build(ID, Params());
    const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 552u) << e.text;
    EXPECT_EQ(e.file, kFile);
    EXPECT_EQ(e.message, "Image bytes at 0: the host gave 2111 of 2112 bytes");
}

TEST_F(SamRig, LayoutsThatDoNotFitAreRefused)
{
    const struct {
        const char* name;
        u32 badMax, pageWords, spareWords;
        std::string message;
    } cases[] = {
        {"a table block and no room", 1023, 2048, 64,
         "Samsung Windows CE style needs table pages of 2050 bytes for 1024 blocks (133056 here), at most 65536 blocks "
         "and two more than the bad blocks allowed"},
        {"table pages too small for the entries", 20, 8, 8,
         "Samsung Windows CE style needs table pages of 4098 bytes for 1024 blocks (1008 here), at most 65536 blocks "
         "and two more than the bad blocks allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scheme = Build(ID, Params(1024, c.badMax, c.pageWords, c.spareWords));
        const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
        EXPECT_EQ(e.code, 553u) << e.text;
        EXPECT_EQ(e.message, c.message);
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
    }
}

// With 1000 bad blocks allowed the table block is logical block 23: pages 1-63 of image block
// 23 find no page of their own.
TEST_F(SamRig, ImagePagesUnderTheBbfi)
{
    const struct {
        const char* name;
        bool data;
    } cases[] = {{"erased", false}, {"data", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<u32, u32>> erased;
        for (u32 p = 1; p < 64 && !c.data; p++)
            erased.push_back({23, p});
        ImageSet(24, erased);
        host.ClearEventLog();
        ASSERT_NE(Start(ID, {}, Params(1024, 1000)), nullptr);
        EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
        host.SetOperation(3);
        if (c.data) {
            const sim::HostError e = RaisedBy([&] { Page(0, 0); });
            EXPECT_EQ(e.code, 41u) << e.text;
            EXPECT_EQ(e.message, "Image block 23 pages 1 to 63 hold data where the BBFI goes");
        } else {
            Page(0, 0);
            Page(0, 1);
            EXPECT_EQ(SchemeLines(), std::vector<std::string>{"Image block 23 pages 1 to 63 hold only 0xFF and are left out: the BBFI goes there"});
        }
        host.SetOperation(0);
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

// Pages of 256 main and 8 spare bytes close a table page after blocks 254, 510, ...: its
// spare words take the image's first spare bytes and the code of its first 512 bytes.
TEST_F(SamRig, AClosedTablePageTakesTheSpareBytesAndTheirCode)
{
    const u32 page = 264;
    host.SetBlockBytes(64 * page);
    std::vector<u8> image(2 * 64 * page);
    for (size_t i = 0; i < image.size(); i++)
        image[i] = static_cast<u8>(i * 13 + 5);
    host.SetImage(image);
    ASSERT_NE(Start(ID, {}, Params(1024, 20, 256, 8)), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
    auto* s = dynamic_cast<BBMgr_SamMS*>(scheme);
    ASSERT_NE(s, nullptr);
    const u8* bbfi = s->m_bbfi_rec[0].bbfi_p;
    // Block 254's entry ends page 0's main words (words 0-255); the spare words follow.
    EXPECT_EQ(s->GetPointerToBlockInBBFI(s->m_bbfi_rec[0].bbfi_p, 254), bbfi + 510);
    EXPECT_EQ(s->GetPointerToBlockInBBFI(s->m_bbfi_rec[0].bbfi_p, 255), bbfi + 528);
    EXPECT_EQ(std::vector<u8>(bbfi + 512, bbfi + 520), std::vector<u8>(image.begin() + 256, image.begin() + 264));
    std::vector<u8> covered(bbfi + 256, bbfi + 768);
    std::fill(covered.begin() + 264, covered.begin() + 267, 0xFF); // the code is written after it is made
    make_ecc_512(covered.data());
    EXPECT_EQ(std::vector<u8>(bbfi + 520, bbfi + 523), std::vector<u8>(ecc_gen, ecc_gen + 3));
    EXPECT_EQ(std::vector<u8>(bbfi + 2112, bbfi + 2114), (std::vector<u8>{0xFF, 0xFF})) << "block 1023's entry";
    EXPECT_EQ(std::vector<u8>(bbfi, bbfi + 2), (std::vector<u8>{0x00, 0x00}));
}

} // namespace
} // namespace skiptest
