// Schemes 88 and 94 fail a socket, with an event-log line, as a bad block of their
// required-good area is reported, and never list it; scheme 107 limits the image to its
// private area. Each row: settings and bad
// blocks per socket in; the reports, lines, traces, summaries and places out.
#include "SkipRig.h"

#include "skip/BBMgr_OwnLoopSkip.h"

namespace skiptest {
namespace {

const char kStart[] = "Required good block area: Start block";
const char kCount[] = "Required good block area: Number of blocks";
const char kPrivate[] = "Blocks of Private Area";

struct AreaRow {
    const char* name;
    u32 id;
    Settings settings;
    u8 duts; // in the job
    BlockList bad[4];
    Reports reports;
    std::vector<std::string> lines;    // the scheme's event-log lines
    std::vector<std::string> traces;   // debug lines that must be there
    std::vector<u32> found;            // per DUT, the bad blocks counted, listed or not; {}: all
    u32 count;                         // NumBlocksProgGet
    std::vector<Place> places;
};
BBT_ROW_NAMED(AreaRow)

struct GoodArea : SkipRig, ::testing::WithParamInterface<AreaRow> {};

TEST_P(GoodArea, ReportsAndPlaces)
{
    const AreaRow& r = GetParam();
    sim::DebugClear();
    ASSERT_NE(Start(r.id, r.settings), nullptr);
    SetDutsInJob(r.duts);
    EXPECT_FALSE(PowerUpReports(scheme, r.bad));
    EXPECT_EQ(HostReports(), r.reports);
    EXPECT_EQ(SchemeLines(), r.lines);
    for (const std::string& t : r.traces)
        EXPECT_NE(sim::DebugText().find(t), std::string::npos) << t;
    for (int d = 0; d < 4; d++) {
        const u32 reported = static_cast<u32>(r.bad[d].size());
        EXPECT_EQ(scheme->m_bb_found[d], r.found.empty() ? reported : r.found[d]) << "DUT " << d;
    }
    EXPECT_EQ(scheme->NumBlocksProgGet(), r.count);
    EXPECT_EQ(scheme->NumBlocksReadGet(), r.count);
    EXPECT_FALSE(scheme->HasSpecialBBmark());
    ExpectPlaces(r.places);
}

// The line of a socket failed for a bad block in its required-good area.
std::string Area(int socket) { return "Bad block in Required good block area on Skt" + std::to_string(socket); }

// The address of a required-good report: the block's first page, spare area.
u32 SpareOf(u32 block) { return block * 4096 + 2048; }

std::string Trace(const char* cls, u32 block, u32 first, u32 last)
{
    return std::string(cls) + "::ReportBadBlock() ERROR:  badblk#" + std::to_string(block) + " found within the block#" +
           std::to_string(first) + "~#" + std::to_string(last) + " is not allowed\n";
}

const Settings kRgb100 = {{kStart, 100}, {kCount, 20}};

INSTANTIATE_TEST_SUITE_P(
    SkipAreas, GoodArea,
    ::testing::Values(
        AreaRow{"Id88_Block9FailsBlock10IsSkipped", 88, {}, 0x0F, {{}, {9, 10}, {}, {}},
                {{6, 0x02, 38912, 0}}, {Area(3)}, {Trace("BBMgr_Skip_Inventec", 9, 0, 9)},
                {0, 2, 0, 0}, 1004,
                {{9, {9, 9, 9, 9}}, {10, {10, 11, 10, 10}}}},
        AreaRow{"Id88_TwoSocketsAtOnceTwoReports", 88, {}, 0x0F, {{3}, {}, {3}, {12}},
                {{6, 0x01, SpareOf(3), 0}, {6, 0x04, SpareOf(3), 0}}, {Area(4), Area(2)}, {}, {}, 1004,
                {{3, {3, 3, 3, 3}}, {12, {12, 12, 12, 13}}}},
        AreaRow{"Id88_Block0FailsAtItsReport", 88, {}, 0x0F, {{}, {}, {}, {0}},
                {{6, 0x08, SpareOf(0), 0}}, {Area(1)}, {Trace("BBMgr_Skip_Inventec", 0, 0, 9)}, {}, 1004,
                {{0, {0, 0, 0, 0}}}},
        AreaRow{"Id94_Range100To119", 94, kRgb100, 0x0F, {{119}, {120}, {0}, {99, 100}},
                {{6, 0x08, SpareOf(100), 0}, {6, 0x01, SpareOf(119), 0}, {6, 0x04, 0, 1}}, {Area(1), Area(4), "Block 0 is bad on Skt2"},
                {Trace("BBMgr_Skip_RGB", 119, 100, 119), Trace("BBMgr_Skip_RGB", 100, 100, 119),
                 "RequiredGood Block start=#100, Number of Required good block=#20\n"},
                {1, 1, 1, 2}, 1004,
                {{119, {119, 119, 120, 120}}, {120, {120, 121, 121, 121}}}},
        AreaRow{"Id94_RangeHoldingBlock0", 94, {{kStart, 0}, {kCount, 1}}, 0x0F, {{}, {0, 1}, {}, {}},
                {{6, 0x02, SpareOf(0), 0}}, {Area(3)}, {Trace("BBMgr_Skip_RGB", 0, 0, 0)}, {}, 1004,
                {{0, {0, 0, 0, 0}}, {1, {1, 2, 1, 1}}}},
        AreaRow{"Id94_EmptyRangeListsEverything", 94, {{kStart, 0}, {kCount, 0}}, 0x0F, {{}, {1}, {}, {}}, {}, {}, {},
                {}, 1004, {{1, {1, 2, 1, 1}}}},
        AreaRow{"Id94_TooManyOutsideTheRange", 94, kRgb100, 0x0F, {{}, {}, mpf::MpfRig::Blocks({{200, 21}}), {}},
                {{6, 0x04, 0, 1}}, {"To many bad blocks on Skt2, need:22 blocks"}, {}, {}, 1004, {}},
        AreaRow{"Id107_PrivateArea33", 107, {{kPrivate, 33}}, 0x0F, {{}, {1, 2}, {}, {40}}, {}, {},
                {"Blocks of Private Area=#33\n"}, {}, 33, {{32, {32, 34, 32, 32}}, {0, {0, 0, 0, 0}}}},
        AreaRow{"Id107_LargestArea", 107, {{kPrivate, 1004}}, 0x0F, {{}, mpf::MpfRig::Blocks({{1, 20}}), {}, {}}, {},
                {}, {}, {}, 1004, {{1003, {1003, 1023, 1003, 1003}}}},
        AreaRow{"Id107_EmptyArea", 107, {{kPrivate, 0}}, 0x0F, {}, {}, {}, {}, {}, 0, {}}),
    bbt::RowName<AreaRow>);

TEST_F(SkipRig, PrivateAreaNoLargerThanTheImage)
{
    ASSERT_NE(Start(107, {{kPrivate, 33}}, Params(10)), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 10u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 10u);
}

TEST_F(SkipRig, RequiredGoodReports)
{
    for (u32 id : {88u, 94u}) {
        SCOPED_TRACE(id);
        // Before Initialize: no lists to report into.
        scheme = Build(id, Params());
        ASSERT_NE(scheme, nullptr);
        const sim::HostError e = RaisedBy([&] { scheme->ReportBadBlock(0x01, 4); });
        EXPECT_EQ(e.code, 32u);
        EXPECT_EQ(e.file, "BBMgr_Skip_Inventec.cpp");
        EXPECT_EQ(e.message, "not intialized");
        scheme->DeleteObj();
        scheme = nullptr;

        // A report of the last socket in the job is refused: the answer says so.
        SetDutsInJob(0x02);
        ASSERT_NE(Start(id, {{kStart, 0}, {kCount, 10}}), nullptr);
        scheme->NewDevicesNotify();
        EXPECT_EQ(scheme->ReportBadBlock(0x02, 12), 0);
        EXPECT_EQ(scheme->ReportBadBlock(0x02, 5), 1);
        scheme->DeleteObj();
        scheme = nullptr;
        SetDutsInJob(0x0F);
    }
}

} // namespace
} // namespace skiptest
