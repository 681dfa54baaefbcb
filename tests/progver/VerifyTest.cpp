// Verify against chips whose reads carry bit flips: the allowances per page, block, chip and
// sector on the engine path, the page allowance and the refused allowances on the host-driven
// path, "Verify Level", "Verify After Programming", and per-socket pages whose bit errors are
// booked once per page.
#include "ProgVerRig.h"

#include "BBMgr_Skip.h"
#include "BBSchemeRegister.h"

#include <utility>

namespace progver {
namespace {

// A skip scheme whose page and block allowances the test sets.
int s_pageAllowance = -1;
int s_blockAllowance = -1;

class BBMgr_TestAllowance : public BBMgr_Skip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params)
    {
        return new (ALIGNED_BUF_POOL) BBMgr_TestAllowance(BB_SCHEME_ARGS(params), 0);
    }
    BBMgr_TestAllowance(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS) {}
    int ErrorBitsAllowedPerPage(int) override { return s_pageAllowance; }
    int TotallyErrorBitsAllowedInBlock(int) override { return s_blockAllowance; }
};

const u32 SCHEME_TEST_ALLOWANCE = 60001;
BB_SCHEME_REGISTER(60001, "Test allowance", BBMgr_TestAllowance, BBMgr_TestAllowance);

struct VerifyRig : ProgVerRig {
    void SetUp() override
    {
        s_pageAllowance = -1;
        s_blockAllowance = -1;
    }
    // Programs the image and then adds the flips, so that only the verify reads see them.
    void ProgramThenFlip(int dut, u32 block, const std::vector<std::pair<u32, u32>>& flips, u32 column = 16,
                         u32 span = 64)
    {
        sim::CallResult r = Program();
        ASSERT_FALSE(r.raised) << r.error.text;
        ASSERT_EQ(0, r.result);
        for (const auto& f : flips)
            FlipBits(dut, block, f.first, f.second, column, span);
    }
};

struct Allowance {
    const char* name;
    std::map<std::string, u32> settings;
    int schemePage, schemeBlock;
    std::vector<std::pair<u32, u32>> flips; // page and bits flipped on DUT 1, block 0
    u32 column;                              // where in the page
    std::vector<std::string> failures;                  // as the host was told
    std::vector<std::string> lines;                     // event-log lines expected
};

class EngineAllowanceTest : public VerifyRig, public ::testing::WithParamInterface<Allowance> {};

TEST_P(EngineAllowanceTest, FlipsWithinPassAndBeyondFailTheSocketOnly)
{
    const Allowance& c = GetParam();
    Job j;
    j.scheme = SCHEME_TEST_ALLOWANCE;
    j.settings = c.settings;
    s_pageAllowance = c.schemePage;
    s_blockAllowance = c.schemeBlock;
    ASSERT_TRUE(Start(j));
    ProgramThenFlip(1, 0, c.flips, c.column);
    sim::CallResult r = Verify();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(c.failures, FailureList());
    for (const std::string& line : c.lines)
        EXPECT_TRUE(EventHas(line)) << line << "\n" << Host().EventText();
    EXPECT_TRUE(rig->Board().Violations().empty()) << rig->Board().Violations()[0];
}

const std::map<std::string, u32> PAGE8 = {{"Error bits allowed in one page", 8}};

INSTANTIATE_TEST_SUITE_P(
    Allowances, EngineAllowanceTest,
    ::testing::Values(
        Allowance{"Exact", {}, -1, -1, {{3, 1}}, 16, {"op5 skt3 blk0 pg3"},
                  {"Verify blk 0 page 3 - fail Skt3 (1 bit-errors) - PageErrorBitsAllowed 0\n"}},
        Allowance{"PageWithin", {{"Error bits allowed in one page", 2}}, -1, -1, {{3, 2}}, 16, {}, {}},
        Allowance{"PageBeyond", {{"Error bits allowed in one page", 2}}, -1, -1, {{3, 3}}, 16,
                  {"op5 skt3 blk0 pg3"}, {"Verify blk 0 page 3 - fail Skt3 (3 bit-errors) - PageErrorBitsAllowed 2\n"}},
        Allowance{"SchemePageLower", PAGE8, 1, -1, {{3, 2}}, 16, {"op5 skt3 blk0 pg3"},
                  {"Verify blk 0 page 3 - fail Skt3 (2 bit-errors) - PageErrorBitsAllowed 1\n"}},
        Allowance{"BlockWithin", PAGE8, -1, 5, {{1, 2}, {2, 2}}, 16, {}, {}},
        Allowance{"BlockBeyond", PAGE8, -1, 5, {{1, 2}, {2, 2}, {3, 2}}, 16,
                  {"op5 skt3 blk0 pg3"},
                  {"Verify blk 0 page 3 - fail Skt3 (2 bit-errors) - m_pdwErrorBitsAllowLeftInBlock left #1\n",
                   "Verify blk 0 page 3 - fail Skt3 (2 bit-errors, only 1 bit-errors left allowed in this block)\n"}},
        Allowance{"ChipWithin", {{"Error bits allowed in one page", 8}, {"Error bits allowed per chip", 4}}, -1, -1,
                  {{1, 2}, {2, 2}}, 16, {}, {}},
        Allowance{"ChipBeyond", {{"Error bits allowed in one page", 8}, {"Error bits allowed per chip", 3}}, -1, -1,
                  {{1, 2}, {2, 2}}, 16, {"op5 skt3 blk0 pg2"},
                  {"Verify blk 0 page 2 - fail Skt3 (2 bit-errors) - m_pErrorBitsAllowLeftPerChip left #1\n"}},
        Allowance{"SectorWithin", {{"Error bits allowed in one page", 8}, {"Error bits allowed per sector", 1}}, -1, -1,
                  {{3, 1}}, 600, {}, {}},
        Allowance{"SectorBeyond", {{"Error bits allowed in one page", 8}, {"Error bits allowed per sector", 1}}, -1, -1,
                  {{3, 2}}, 600, {"op5 skt3 blk0 pg3"},
                  {"Verify blk 0 page 3 sector 1 - fail Skt3 (2 bit-errors)- ErrBitsAllowedPerSector 1\n"}}),
    [](const ::testing::TestParamInfo<Allowance>& i) { return std::string(i.param.name); });

TEST_F(VerifyRig, EnginePathCountsEvaluatedPagesByTheirBitErrors)
{
    Job j;
    j.settings = {{"Error bits allowed in one page", 4}};
    ASSERT_TRUE(Start(j));
    ProgramThenFlip(1, 0, {{1, 1}, {2, 2}, {3, 2}, {4, 4}});
    ProgramThenFlip(2, 1, {{5, 3}});
    ASSERT_EQ(0, Verify().result);
    EXPECT_TRUE(FailureList().empty());
    const u32 dut1[4] = {1, 2, 0, 1};
    const u32 dut2[4] = {0, 0, 1, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(dut1[k], alg->m_BitErrorPages[k][1]) << k + 1 << " bit errors";
        EXPECT_EQ(dut2[k], alg->m_BitErrorPages[k][2]) << k + 1 << " bit errors";
        EXPECT_EQ(0u, alg->m_BitErrorPages[k][0]);
    }
    EXPECT_EQ(0x0FFFFFFF - 9, alg->m_pErrorBitsAllowLeftPerChip[1]);
}

TEST_F(VerifyRig, HostDrivenPageAllowance)
{
    Job j;
    j.fpga = FPGA_STANDARD;
    j.settings = {{"Error bits allowed in one page", 2}};
    ASSERT_TRUE(Start(j));
    ProgramThenFlip(1, 0, {{2, 2}, {3, 3}});
    const u32 over = ByteOverAllowance(1, 0, 3, 2);
    sim::CallResult r = Verify();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(std::vector<std::string>{"op5 skt3 blk0 pg3"}, FailureList());
    EXPECT_TRUE(EventHas("Dut#1 found ErrorBits#3 till byte#" + std::to_string(over) +
                         " (in one page), block=#0, page=#3\n"))
        << Host().EventText();
}

struct Refused {
    const char* name;
    std::map<std::string, u32> settings;
    int schemeBlock;
    const char* message;
};

class HostDrivenRefusalTest : public VerifyRig, public ::testing::WithParamInterface<Refused> {};

TEST_P(HostDrivenRefusalTest, AllowancesBeyondThePageAreRefused)
{
    Job j;
    j.fpga = FPGA_STANDARD;
    j.scheme = SCHEME_TEST_ALLOWANCE;
    j.settings = GetParam().settings;
    s_blockAllowance = GetParam().schemeBlock;
    ASSERT_TRUE(Start(j));
    ASSERT_EQ(0, Program().result);
    sim::CallResult r = Verify();
    if (!GetParam().message) {
        EXPECT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(0, r.result);
        return;
    }
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(552u, r.error.code);
    EXPECT_EQ(GetParam().message, r.error.message);
}

INSTANTIATE_TEST_SUITE_P(
    Allowances, HostDrivenRefusalTest,
    ::testing::Values(Refused{"ChipNoLimit", {{"Error bits allowed per chip", 0x0FFFFFFF}}, -1, nullptr},
                      Refused{"Chip1000", {{"Error bits allowed per chip", 1000}}, -1,
                              "Error bits allowed per chip not supported on ZHI"},
                      Refused{"Block5", {}, 5, "TotallyErrorBitsAllowedInBlock not supported on ZHI"}),
    [](const ::testing::TestParamInfo<Refused>& i) { return std::string(i.param.name); });

struct Level {
    u32 setting;
    u32 pages; // verified at the start of every block
};

class VerifyLevelTest : public VerifyRig, public ::testing::WithParamInterface<Level> {};

TEST_P(VerifyLevelTest, OnlyTheFirstPagesOfEveryBlockAreCompared)
{
    Job j;
    j.settings = {{"Verify Level", GetParam().setting}};
    ASSERT_TRUE(Start(j));
    const u32 pages = GetParam().pages;
    ProgramThenFlip(1, 1, {{pages - 1, 1}});
    if (pages < PAGES)
        FlipBits(2, 1, pages, 1);
    ASSERT_EQ(0, Verify().result);
    EXPECT_EQ(std::vector<std::string>{"op5 skt3 blk1 pg" + std::to_string(pages - 1)}, FailureList());
}

INSTANTIATE_TEST_SUITE_P(Levels, VerifyLevelTest,
                         ::testing::Values(Level{10, 6}, Level{25, 16}, Level{50, 32}, Level{100, 64}),
                         [](const ::testing::TestParamInfo<Level>& i) { return std::to_string(i.param.setting); });

TEST_F(VerifyRig, VerifyAfterProgrammingComparesWhileProgramming)
{
    Job j;
    j.settings = {{"Verify After Programming", 1}};
    ASSERT_TRUE(Start(j));
    FlipBits(1, 0, 5, 1);
    Host().SetOperation(10);
    ImagePageInfo w = Host().Window(sim::WINDOW_MEMORY, 0, job.blocks);
    sim::CallResult r = Run("Program", [this, w]() mutable { return alg->Program(w); });
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(std::vector<std::string>{"op3 skt3 blk0 pg5"}, FailureList());

    // The separate verify of a program-and-verify operation leaves the chips alone...
    const u64 reads = rig->Chip(0).Counters().reads;
    EXPECT_EQ(0, Verify(10).result);
    EXPECT_EQ(reads, rig->Chip(0).Counters().reads);
    // ...and a verify by the read count compares.
    EXPECT_EQ(0, Verify(13).result);
    EXPECT_LT(reads, rig->Chip(0).Counters().reads);
}

// Per-socket pages: with None_IgnoreBB, block 1 is bad on DUT 0, so the other DUTs take it
// page by page from their own buffers.
class PerSocketTest : public VerifyRig, public ::testing::WithParamInterface<u16> {
protected:
    void StartPerSocket(u32 pageAllowance)
    {
        Job j;
        j.fpga = GetParam();
        j.scheme = SCHEME_NONE_IGNORE_BB;
        j.bad[0] = {1};
        j.settings = {{"Error bits allowed in one page", pageAllowance}};
        ASSERT_TRUE(Start(j));
    }
};

TEST_P(PerSocketTest, PageIsProgrammedAndVerifiedOnTheOtherSockets)
{
    StartPerSocket(0);
    ASSERT_EQ(0, Program().result);
    ExpectLanded(0x0E);
    // DUT 0's bad block is left as it was.
    EXPECT_EQ(std::vector<u8>(PAGE_BYTES, 0xFF), ChipPage(0, 1, 2));
    ASSERT_EQ(0, Verify().result);
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
}

TEST_P(PerSocketTest, BitErrorsOfAPageAreBookedOnce)
{
    StartPerSocket(4);
    ProgramThenFlip(1, 1, {{2, 3}}, 16, 3);
    // The flips spread over more than one word, each of which the compare meets on its own.
    ASSERT_LT(1u, Flipped(1, 1, 2).size());
    ASSERT_EQ(0, Verify().result);
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    EXPECT_EQ(0u, alg->m_BitErrorPages[0][1]);
    EXPECT_EQ(0u, alg->m_BitErrorPages[1][1]);
    EXPECT_EQ(1u, alg->m_BitErrorPages[2][1]);
    EXPECT_EQ(0x0FFFFFFF - 3, alg->m_pErrorBitsAllowLeftPerChip[1]);
}

TEST_P(PerSocketTest, SocketOverItsAllowanceFailsOncePerPage)
{
    StartPerSocket(2);
    ProgramThenFlip(1, 1, {{2, 6}}, 16, 6);
    ASSERT_LT(2u, Flipped(1, 1, 2).size());
    const u32 over = ByteOverAllowance(1, 1, 2, 2);
    int counted = 0; // the page's errors up to that word: counting stops there
    for (const auto& f : Flipped(1, 1, 2))
        if (f.first <= over)
            counted += f.second;
    ASSERT_EQ(0, Verify().result);
    // The word that took it over the allowance is added to the page.
    EXPECT_EQ(std::vector<std::string>{"op5 skt3 blk1 pg" + std::to_string(2 + over)}, FailureList());
    EXPECT_EQ(1u, coretest::Count(Host().EventText(), "Dut#1 found ErrorBits#" + std::to_string(counted) + " till byte#" + std::to_string(over) +
                                                          " (in one page), block=#1, page =#2\n"));
    EXPECT_EQ(1u, coretest::Count(Host().EventText(), "fail Skt3"));
}

INSTANTIATE_TEST_SUITE_P(Paths, PerSocketTest, ::testing::Values(0xF117, FPGA_STANDARD));

} // namespace
} // namespace progver
