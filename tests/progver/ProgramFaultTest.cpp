// Program status failures fail their socket with the page at which the status was collected;
// the other sockets are programmed and verify. Image pages with a bad-block mark for a good
// block are refused; free pages are left out when the settings ask for it.
#include "ProgVerRig.h"

namespace progver {
namespace {

// The status is collected one page late (or at the end of the range), and the failure is
// booked at the page that failed.
struct StatusFailure {
    const char* name;
    u16 fpga;
    u32 block, page; // the logical block and page whose program fails on DUT 1
};

class StatusFailureTest : public ProgVerRig, public ::testing::WithParamInterface<StatusFailure> {};

TEST_P(StatusFailureTest, FailingSocketIsOutOthersAreProgrammedAndVerify)
{
    const StatusFailure& c = GetParam();
    Job j;
    j.fpga = c.fpga;
    j.bad[1] = {2};
    ASSERT_TRUE(Start(j));
    rig->Chip(1).AddFault(sim::FaultRule::ProgramFail(static_cast<s32>(Placed(1, c.block)), static_cast<s32>(c.page)));

    sim::CallResult r = Program();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    const std::vector<std::string> expected = {"op3 skt3 blk" + std::to_string(c.block) + " pg" +
                                               std::to_string(c.page)};
    EXPECT_EQ(expected, FailureList());
    EXPECT_NE(1, Host().State(3));
    ExpectLanded(0x0D);

    r = Verify();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(expected, FailureList());
}

INSTANTIATE_TEST_SUITE_P(Paths, StatusFailureTest,
                         ::testing::Values(StatusFailure{"EnginePage5", 0xF117, 1, 5},
                                           StatusFailure{"EngineLastPage", 0xF117, 1, 63},
                                           StatusFailure{"EngineLastPageOfTheRange", 0xF117, 2, 63},
                                           StatusFailure{"HostDrivenPage0", FPGA_STANDARD, 1, 0},
                                           StatusFailure{"HostDrivenPage5", FPGA_STANDARD, 1, 5},
                                           StatusFailure{"HostDrivenLastPage", FPGA_STANDARD, 1, 63},
                                           StatusFailure{"HostDrivenLastPageOfTheRange", FPGA_STANDARD, 2, 63}),
                         [](const ::testing::TestParamInfo<StatusFailure>& i) { return std::string(i.param.name); });

// Pages the engine does not program itself: those the processor writes per socket (None_IgnoreBB
// with block 1 bad on DUT 0) and those left out as free. Their status is read from the chips,
// and with "Verify After Programming" the separate verify of a program-and-verify operation
// still compares them.
struct Uncompared {
    const char* name;
    std::map<std::string, u32> settings;
    int operation;         // of the program and the verify
    bool programFails;     // the page's program fails; otherwise its reads flip bits
    u32 block, page;       // on DUT 1
    const char* op;        // of the failure the host is told about
    bool wordAdded;        // a per-socket compare names the first differing word too
};

void PrintTo(const Uncompared& c, std::ostream* os) { *os << c.name; }

class UncomparedPageTest : public ProgVerRig, public ::testing::WithParamInterface<Uncompared> {};

TEST_P(UncomparedPageTest, FailingPageFailsItsSocket)
{
    const Uncompared& c = GetParam();
    Job j;
    j.scheme = SCHEME_NONE_IGNORE_BB;
    j.bad[0] = {1};
    j.settings = c.settings;
    ASSERT_TRUE(Start(j));
    std::memset(ImagePage(0, 10), 0xFF, PAGE_BYTES);
    ImageChanged();
    if (c.programFails)
        rig->Chip(1).AddFault(sim::FaultRule::ProgramFail(static_cast<s32>(c.block), static_cast<s32>(c.page)));

    sim::CallResult r = Program(c.operation);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    if (!c.programFails) {
        EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
        FlipBits(1, c.block, c.page, 1);
    }
    r = Verify(c.operation);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    const u32 word = c.wordAdded ? ByteOverAllowance(1, c.block, c.page, 0) : 0;
    const std::string failure = std::string(c.op) + " skt3 blk" + std::to_string(c.block) + " pg" +
                                std::to_string(c.page + word);
    EXPECT_EQ(std::vector<std::string>{failure}, FailureList());
    EXPECT_NE(1, Host().State(3));
    ExpectLanded(0x0C);
    EXPECT_TRUE(rig->Board().Violations().empty()) << rig->Board().Violations()[0];
}

const std::map<std::string, u32> kVerifyAfter = {{"Verify After Programming", 1}};

INSTANTIATE_TEST_SUITE_P(
    Engine, UncomparedPageTest,
    ::testing::Values(Uncompared{"PerSocketProgramFails", {}, 3, true, 1, 5, "op3", false},
                      Uncompared{"PerSocketProgramFailsVerifyAfter", kVerifyAfter, 10, true, 1, 5, "op3", false},
                      Uncompared{"PerSocketPageComparedAfter", kVerifyAfter, 10, false, 1, 5, "op5", true},
                      Uncompared{"FreePageComparedAfter",
                                 {{"Verify After Programming", 1}, {"Skip Free Pages", 1}}, 10, false, 0, 10, "op5",
                                 false}),
    [](const ::testing::TestParamInfo<Uncompared>& i) { return std::string(i.param.name); });

class ProgramTest : public ProgVerRig, public ::testing::WithParamInterface<u16> {};

TEST_P(ProgramTest, FailureOfTheLastSocketEndsProgramWithSix)
{
    Job j;
    j.fpga = GetParam();
    j.chips = 0x04;
    ASSERT_TRUE(Start(j));
    rig->Chip(2).AddFault(sim::FaultRule::ProgramFail(0, 3));
    sim::CallResult r = Program();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(6, r.result);
    EXPECT_EQ(std::vector<std::string>{"op3 skt2 blk0 pg3"}, FailureList());
    EXPECT_TRUE(rig->Board().Violations().empty()) << rig->Board().Violations()[0];
}

TEST_P(ProgramTest, ImagePageWithABadBlockMarkForAGoodBlockIsRefused)
{
    Job j;
    j.fpga = GetParam();
    ASSERT_TRUE(Start(j));
    ImagePage(1, 0)[sim::nand::kMainBytes + alg->m_BadBlkmarkOffset] = 0x00;
    ImageChanged();
    sim::CallResult r = Program();
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(553u, r.error.code);
    EXPECT_TRUE(EventHas("Datafile has invalid bad block mark: blk=1, page=0")) << Host().EventText();
    // Block 0 went out before the refusal; nothing of block 1 did.
    EXPECT_EQ(0, std::memcmp(ChipPage(0, 0, 0).data(), ImagePage(0, 0), PAGE_BYTES));
    EXPECT_EQ(std::vector<u8>(PAGE_BYTES, 0xFF), ChipPage(0, 1, 0));
}

TEST_P(ProgramTest, MarkCheckIsOffWhenTheSettingSaysSo)
{
    Job j;
    j.fpga = GetParam();
    j.settings["Check BB Marker In DataFile"] = 0;
    ASSERT_TRUE(Start(j));
    ImagePage(1, 0)[sim::nand::kMainBytes + alg->m_BadBlkmarkOffset] = 0x00;
    ImageChanged();
    sim::CallResult r = Program();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    ExpectLanded();
}

struct FreePages {
    const char* name;
    const char* setting;
    u32 programsSkipped; // per chip
};

class FreePageTest : public ProgVerRig, public ::testing::WithParamInterface<std::tuple<u16, FreePages>> {};

TEST_P(FreePageTest, FreePagesAreLeftOut)
{
    const FreePages& c = std::get<1>(GetParam());
    Job j;
    j.fpga = std::get<0>(GetParam());
    j.blocks = 2;
    if (c.setting)
        j.settings[c.setting] = 1;
    ASSERT_TRUE(Start(j));
    // Block 0: a free page in the middle and a free run at the end (pages 60-63).
    for (u32 p : {10u, 60u, 61u, 62u, 63u})
        std::memset(ImagePage(0, p), 0xFF, PAGE_BYTES);
    ImageChanged();
    const u64 before = rig->Chip(0).Counters().programs;
    sim::CallResult r = Program();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(2 * PAGES - c.programsSkipped, rig->Chip(0).Counters().programs - before);
    ExpectLanded();
    r = Verify();
    EXPECT_EQ(0, r.result);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramTest, ::testing::Values(0xF117, FPGA_STANDARD));
INSTANTIATE_TEST_SUITE_P(
    Paths, FreePageTest,
    ::testing::Combine(::testing::Values(0xF117, FPGA_STANDARD),
                       ::testing::Values(FreePages{"Off", nullptr, 0}, FreePages{"SkipFreePages", "Skip Free Pages", 5},
                                         FreePages{"SkipLastFreeSpace", "Skip Last Free Space", 4})),
    [](const ::testing::TestParamInfo<std::tuple<u16, FreePages>>& i) {
        return std::string(std::get<1>(i.param).name) + (std::get<0>(i.param) == FPGA_STANDARD ? "HostDriven" : "Engine");
    });

} // namespace
} // namespace progver
