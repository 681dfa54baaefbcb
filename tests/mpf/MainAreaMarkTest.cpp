// Scheme 219's main-area mark: the settings that place it (each ignored outside its range),
// the pages and compare masks it names, how a page's compare result goes into its table, and
// the table the algorithm takes over. Its layout is scheme 26's (the layout table's rows run
// as its whole job).
#include "MpfRig.h"

#include "common/RigHelpers.h"
#include "core/DebugLog.h"

#include <map>

namespace mpf {
namespace {

const Settings kOne = Parts16({{0, 99, 90}});

struct MarkRow {
    std::string what;
    Settings settings;
    u8 width;        // 8 or 16
    u32 pageWords;   // main-area words
    u32 firstPage, pages;
    std::map<u32, u16> masks; // the opened words and their masks; every other word 0xFFFF
    std::string location;     // the event-log text of the mark's place
};

void PrintTo(const MarkRow& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

std::vector<MarkRow> MarkRows()
{
    const char* byte0 = "BB location in Main Area: #0(byte or word, depends on device, 0 based), takes #1 bytes\n";
    return {
        {"no settings on this device", {}, 8, 2048, 0, 2, {{0, 0xFF00}}, byte0},
        {"first page past the block: ignored", {{"BBM location Page within Block", 64}}, 8, 2048, 0, 2,
         {{0, 0xFF00}}, byte0},
        {"more pages than remain after the first: ignored",
         {{"BBM location Page within Block", 1}, {"BBM location Pages", 64}}, 8, 2048, 1, 2, {{0, 0xFF00}}, byte0},
        {"every page from the first", {{"BBM location Page within Block", 60}, {"BBM location Pages", 4}}, 8, 2048, 60,
         4, {{0, 0xFF00}}, byte0},
        {"three bytes at 2045, to the main area's end",
         {{"BBM location in Main Area", 2045}, {"BBM bytes in Main Area", 3}}, 8, 2048, 0, 2,
         {{2045, 0xFF00}, {2046, 0xFF00}, {2047, 0xFF00}},
         "BB location in Main Area: #2045(byte or word, depends on device, 0 based), takes #3 bytes\n"},
        {"a location past the main area and bytes past its end: ignored",
         {{"BBM location in Main Area", 2048}, {"BBM bytes in Main Area", 2049}}, 8, 2048, 0, 2, {{0, 0xFF00}},
         byte0},
        {"x16 default: the whole first word", {}, 16, 1024, 0, 2, {{0, 0x0000}},
         "BB location in Main Area: #0(byte or word, depends on device, 0 based), takes #2 bytes\n"},
        {"x16 word 10, three bytes: a whole word and a low byte",
         {{"BBM location in Main Area", 10}, {"BBM bytes in Main Area", 3}}, 16, 1024, 0, 2,
         {{10, 0x0000}, {11, 0xFF00}},
         "BB location in Main Area: #10(byte or word, depends on device, 0 based), takes #3 bytes\n"},
    };
}

struct MainAreaMark : MpfRig, ::testing::WithParamInterface<MarkRow> {};

TEST_P(MainAreaMark, PagesMasksAndLines)
{
    const MarkRow& c = GetParam();
    host.ClearEventLog();
    ASSERT_NE(Start(219, kOne + c.settings, Params(1024, 20, c.pageWords, c.pageWords / 32, c.width)), nullptr);
    EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_PAGECHECK);
    EXPECT_EQ(scheme->BB_MarkGetNumPages(7), static_cast<int>(c.pages));
    const std::vector<std::string> lines = {
        // Too long for one event-log line, the place's text is cut after its last comma.
        "If use the BBM specified BBM detection, then:\n", c.location.substr(0, c.location.find(", takes") + 1),
        c.location.substr(c.location.find(", takes") + 1),
        "In page #" + std::to_string(c.firstPage) + " to #" + std::to_string(c.firstPage + c.pages - 1) +
            ", (0 based) of each block\n",
        "----------------------------------------------\n"};
    EXPECT_EQ(SchemeLines(), lines);
    for (u32 j = 0; j < c.pages; j++) {
        std::vector<u16> data(c.pageWords + 64, 0x1234), mask(c.pageWords + 64, 0x1234);
        int page = -1;
        EXPECT_TRUE(scheme->BB_MarkQueryPage(static_cast<int>(j), 7, page, data.data(), mask.data()));
        EXPECT_EQ(page, static_cast<int>(c.firstPage + j));
        for (u32 w = 0; w < c.pageWords; w++) {
            EXPECT_EQ(data[w], 0xFFFF) << "word " << w;
            const auto it = c.masks.find(w);
            EXPECT_EQ(mask[w], it == c.masks.end() ? 0xFFFF : it->second) << "word " << w;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MainAreaMark, ::testing::ValuesIn(MarkRows()),
                         [](const ::testing::TestParamInfo<MarkRow>& i) { return testcommon::TestName(i.param.what); });

struct MainAreaTable : MpfRig {};

// A DUT whose mark differs in page 1 only is bad in that block; results outside the mark and
// of DUTs beyond four are not taken; a new detection starts from a clear table.
TEST_F(MainAreaTable, ResultsCollectIntoTheTable)
{
    ASSERT_NE(Start(219, kOne + Settings{{"BBM location in Main Area", 10}, {"BBM bytes in Main Area", 2}}), nullptr);
    std::vector<u16> result(2048 + 64, 0);
    std::vector<u8> info(1024, 0xEE);
    EXPECT_EQ(scheme->BB_InitialHandleBBMark(), 1);
    // Block 5: DUT 3 (bit 2) differs at byte 11 in page 1; every DUT differs outside the mark.
    result[9] = 0x0F;
    result[12] = 0x0F;
    EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(0, 5, result.data()), 0);
    result[11] = 0x04;
    EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(1, 5, result.data()), 0x04);
    // Block 6: bits above the four DUTs are not kept.
    result.assign(result.size(), 0);
    result[10] = 0xF1;
    EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(0, 6, result.data()), 0x01);
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    for (u32 b = 0; b < 1024; b++)
        EXPECT_EQ(info[b], b == 5 ? 0x04 : b == 6 ? 0x01 : 0x00) << b;
    // The next power up's detection begins from nothing.
    EXPECT_EQ(scheme->BB_InitialHandleBBMark(), 1);
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    EXPECT_EQ(info, std::vector<u8>(1024, 0));
}

// The debug lines of construction, initialisation and destruction.
TEST_F(MainAreaTable, DebugLines)
{
    sim::DebugClear();
    ASSERT_NE(Start(219, kOne), nullptr);
    const std::string t = sim::DebugText();
    EXPECT_NE(t.find("BBMgr_QMP_spBBM construct\n"), std::string::npos) << t;
    EXPECT_NE(t.find("BBMgr_QMP_spBBM Initialize()\n"), std::string::npos) << t;
    sim::DebugClear();
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_NE(sim::DebugText().find("BBMgr_QMP_spBBM Destruct()\nBBMgr_QualcommMPF: dtor\nBBMgr_Qualcomm: dtor\n"),
              std::string::npos)
        << sim::DebugText();
}

} // namespace
} // namespace mpf
