// Scheme 39 "Skip PalmOne": the skip from block 0, the early-block rule, the record in page
// 15 of the first block with its CRC in the spare area, and the CRC's vectors.
#include "ExpectedPages.h"
#include "SkipRig.h"

#include "skip/BBMgr_Skip_PalmOne.h"

namespace skiptest {
namespace {

using bbt::HandedPage;

// Starts the scheme on a simulated host, hands it a bad block list for each socket and checks what
// follows: the translated places, the reports and log lines, and the bytes handed out for page 15
// of block 0. Start has to come before PowerUpReports, and that before the record page or a
// translation is asked for, because both depend on the lists delivered there. The CRC vectors need
// no bad block lists, since they call the scheme's CRC function directly.
const u32 ID = 39;
const char kFile[] = "BBMgr_Skip_PalmOne.cpp";
typedef BBMgr_Skip_PalmOne Palm;

// One row of the table: bad[d] is the list of DUT d, the rest is the expected outcome. A place
// names a logical block and its physical block on each DUT. With 7 and 300 bad, logical 298 moves
// past one bad block to 299, while logical 299 would land on 300, which is bad too, and so goes to
// 301.
struct PalmCase {
    const char* name;
    BlockList bad[4];
    std::vector<std::string> lines;
    // The second value of a report is a DUT mask, so 0x04 is DUT 2 alone.
    Reports reports;
    std::vector<Place> places;
};
void PrintTo(const PalmCase& c, std::ostream* os) { *os << c.name; }

struct PalmRecords : SkipRig, ::testing::WithParamInterface<PalmCase> {};

TEST_P(PalmRecords, SkipsAndRecordsEachSocketsBadBlocks)
{
    const PalmCase& c = GetParam();
    ASSERT_NE(Start(ID, {}), nullptr);
    // 1024 blocks less the 20 reserved for bad ones. The count is read before the bad blocks are
    // known, so it is the same for all rows.
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1004u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 1004u);
    // False also in the rows that fail a socket: the other three remain, so the check goes on.
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    EXPECT_EQ(SchemeLines(), c.lines);
    EXPECT_EQ(HostReports(), c.reports);
    ExpectPlaces(c.places);

    bbm::ImageWindow w = Window();
    const HandedPage record = Page(w, 0, 15);
    EXPECT_EQ(record.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int d = 0; d < 4; d++) {
        // Each DUT's page is compared with one built from its own list, so a list written to the
        // wrong socket shows up here.
        EXPECT_EQ(record.Bytes(d), RecordPage(Listed(c.bad[d]))) << "DUT " << d;
    }
    // The pages just before and after the record, and page 15 of the next block, must still come
    // from the image.
    ExpectImagePages(w, {{0, 14}, {0, 16}, {1, 15}});
}

INSTANTIATE_TEST_SUITE_P(
    SkipPalmOne, PalmRecords,
    ::testing::Values(
        PalmCase{"NoBadBlocks", {}, {}, {}, {{0, {0, 0, 0, 0}}, {1003, {1003, 1003, 1003, 1003}}}},
        PalmCase{"BadBlocks7And300", {{}, {7, 300}, {}, {}}, {}, {}, {{6, {6, 6, 6, 6}}, {7, {7, 8, 7, 7}}, {298, {298, 299, 298, 298}}, {299, {299, 301, 299, 299}}}},
        // The early-block messages number the socket by the DUT's bit.
        PalmCase{"ThreeEarlyBadBlocksFailTheSocket", {{}, {}, {1, 2, 3}, {}}, {"Too many early bad blocks on Skt2"}, {{6, 0x04, 0, 1}},
                 {{0, {0, 0, 0, 0}}, {1, {1, 1, 4, 1}}}},
        PalmCase{"TwoEarlyBadBlocksPass", {{1, 3}, {}, {}, {}}, {}, {}, {{1, {2, 1, 1, 1}}, {2, {4, 2, 2, 2}}}},
        PalmCase{"FourEarlyBadBlocksAreReportedThreeTimes",
                 {{}, {}, {}, {0, 1, 2, 3}},
                 {"Block 0 is bad on Skt1", "Too many early bad blocks on Skt3", "Too many early bad blocks on Skt3"},
                 {{6, 0x08, 0, 1}, {6, 0x08, 0, 1}, {6, 0x08, 0, 1}},
                 {}},
        PalmCase{"TwentyBadBlocksFit", {{}, {}, {}, bbm::BbmRig::Range(1004, 20)}, {}, {}, {{1003, {1003, 1003, 1003, 1003}}}},
        PalmCase{"TwentyOneBadBlocksFailTheSocket", {bbm::BbmRig::Range(10, 21), {}, {}, {}},
                 {"To many bad blocks on Skt4, need:22 blocks"}, {{6, 0x01, 0, 1}}, {}}),
    [](const ::testing::TestParamInfo<PalmCase>& i) { return std::string(i.param.name); });

struct PalmRig : SkipRig {};

TEST_F(PalmRig, TheRecordsBytesAndCrcAsTheTargetReadsThem)
{
    ASSERT_NE(Start(ID, {}), nullptr);
    const BlockList lists[4] = {{7, 300}, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    bbm::ImageWindow w = Window();
    const HandedPage h = Page(w, 0, 15);
    const std::vector<u8> withBad = h.Bytes(0), without = h.Bytes(1);
    // Little-endian 32-bit words: a fixed leading word, the count 2, blocks 7 and 300 (0x012C),
    // and a fixed closing word, 20 bytes in all.
    const std::vector<u8> head = {0xCE, 0xFA, 0xAD, 0xBA, 0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x2C, 0x01,
                                  0x00, 0x00, 0xAF, 0xDE, 0xFE, 0xCA};
    EXPECT_EQ(std::vector<u8>(withBad.begin(), withBad.begin() + 20), head);
    // The rest of the main area is erased: 2048 - 20 = 2028 bytes.
    EXPECT_EQ(std::count(withBad.begin() + 20, withBad.begin() + 2048, 0xFF), 2028);
    // With this page size the CRC begins at the second spare byte; the first stays 0xFF.
    EXPECT_EQ(std::vector<u8>(withBad.begin() + 2048, withBad.begin() + 2053),
              (std::vector<u8>{0xFF, 0x15, 0xDC, 0xA9, 0x1B}));
    // An empty list still gets a record, with a CRC of its own.
    EXPECT_EQ(std::vector<u8>(without.begin() + 2048, without.begin() + 2053),
              (std::vector<u8>{0xFF, 0xA0, 0x25, 0x62, 0xC5}));
    // 2053 + 59 = 2112, the end of the page, so nothing follows the CRC.
    EXPECT_EQ(std::count(withBad.begin() + 2053, withBad.end(), 0xFF), 59);
}

TEST_F(PalmRig, CalcCrcVectors)
{
    const u8 four[4] = {0x12, 0x34, 0x56, 0x78};
    // Four bytes come back unchanged, first byte highest: they only fill the register. That is why
    // the next vector needs four zero bytes to push its nine digits through.
    EXPECT_EQ(Palm::calc_crc(four, 4), 0x12345678u);
    // "123456789" then four zero bytes: CRC-32/BZIP2 of the nine, 0xFC891918.
    const u8 check[13] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0, 0, 0};
    EXPECT_EQ(Palm::calc_crc(check, 13), 0xFC891918u);
    EXPECT_EQ(Palm::calc_crc(check, 0), 0u);
    // A buffer shorter than four bytes is filled up with zeros; 0x34 is followed by 0x56 in
    // memory, which must not appear in the result.
    EXPECT_EQ(Palm::calc_crc(four, 2), 0x12340000u) << "no byte past the buffer";
}

TEST_F(PalmRig, SmallPagesTakeTheCrcAtTheSparesStart)
{
    ASSERT_NE(Start(ID, {}, Params(1024, 20, 512, 16)), nullptr);
    const BlockList lists[4] = {{}, {}, {9}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    // Two blocks of 64 pages of 512 + 16 bytes, to match the smaller geometry.
    bbm::ImageWindow w(2 * 64 * 528, 0);
    const HandedPage h = Page(w, 0, 15);
    EXPECT_EQ(h.Bytes(2, 528), RecordPage({9}, 512, 528));
}

// The mend: with the last socket failed by the early-block rule the host refuses the report,
// and the check's result says so.
TEST_F(PalmRig, ARefusedEarlyBlockReportEndsTheCheck)
{
    // Only DUT 1 takes part, so failing it leaves no socket to go on with.
    SetDutsInJob(0x02);
    ASSERT_NE(Start(ID, {}), nullptr);
    const BlockList lists[4] = {{}, {1, 2, 3}, {}, {}};
    EXPECT_TRUE(PowerUpReports(scheme, lists));
    ASSERT_EQ(host.Failures().size(), 1u);
    EXPECT_FALSE(host.Failures()[0].socketsLeft);
}

TEST_F(PalmRig, TranslationPastTheDeviceFailsThatSocketAlone)
{
    ASSERT_NE(Start(ID, {}), nullptr);
    // Ten bad blocks from 1000 on push logical 1014 to 1024, one past the last block, 1023.
    const BlockList lists[4] = {{}, {}, bbm::BbmRig::Range(1000, 10), {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    u32 phys[4];
    scheme->BlockNumTranslate(1014, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{1014, 1014, bbm::NO_BLOCK, 1014}));
    ASSERT_EQ(host.Failures().size(), 1u);
    EXPECT_EQ(host.Failures()[0].dutMask, 0x04);
}

TEST_F(PalmRig, ImageDataUnderTheRecordEndsTheProgramWithError41)
{
    ASSERT_NE(Start(ID, {}), nullptr);
    const BlockList none[4] = {};
    EXPECT_FALSE(PowerUpReports(scheme, none));
    bbm::ImageWindow w = Window();
    const size_t at = static_cast<size_t>(15) * PAGE_BYTES;
    // Erasing the page first lets the record go in, so the later error can come only from the one
    // byte changed.
    std::fill(w.bytes.begin() + at, w.bytes.begin() + at + PAGE_BYTES, 0xFF);
    host.SetOperation(10);
    EXPECT_EQ(Page(w, 0, 15).Bytes(0), RecordPage({}));
    // Byte 100 lies beyond even a full record of 92 bytes, so the test covers the padding as well
    // as the fields.
    w.bytes[at + 100] = 0x7E;
    const sim::HostError e = RaisedBy([&] { Page(w, 0, 15); });
    EXPECT_EQ(e.code, 41u) << e.text;
    EXPECT_EQ(e.file, kFile);
    EXPECT_EQ(e.message, "Image block 0 page 15 holds data where the bad block record goes");
}

TEST_F(PalmRig, LayoutsThatDoNotFitAreRefused)
{
    const struct {
        const char* name;
        u32 pages, pageWords, spareWords;
    } cases[] = {
        {"blocks of 15 pages", 15, 2048, 64},
        {"a main area smaller than the record", 64, 64, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(1024, 20, c.pageWords, c.spareWords);
        p.pages_per_blk = c.pages;
        scheme = Build(ID, p);
        const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
        EXPECT_EQ(e.code, 553u) << e.text;
        EXPECT_EQ(e.file, kFile);
        EXPECT_EQ(e.message, "Skip PalmOne needs blocks of at least 16 pages and a main area of 92 bytes for a record of "
                             "20 bad blocks");
        // Deleting after a refused Initialize must still free everything the scheme had taken.
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
    }
}

} // namespace
} // namespace skiptest
