// The preparations of the first Program after a power-up on four simulated chips: the blocks
// the scheme names are marked bad and found again at power down, factory bad blocks are
// filled with zeros or marked on every page, and the zero fill of the factory mark pages.
#include "EraseRig.h"

#include "core/DebugLog.h"

namespace {

using erasetest::Blocks;
using erasetest::EraseRig;
using erasetest::Script;

const u32 kMarkColumn = 2048;

struct Marking : EraseRig {
    void SetUp() override
    {
        EraseRig::SetUp();
        Image(2);
    }

    // DUT 0 lists 10 and 20 (20 bad at the factory there); DUT 1 lists 20, good there.
    void ListBlocks(int pages)
    {
        FactoryBad(0, {20});
        Script().markBadResult = 0;
        Script().markBad[0] = {10, 20};
        Script().markBad[1] = {20};
        Script().markPages = pages;
    }

    bool Marked(int dut, u32 block, u32 pages)
    {
        for (u32 p = 0; p < pages; ++p) {
            const std::vector<u8> page = Page(dut, block, p);
            if (page[kMarkColumn] != 0x00 || !All(page, 0xFF, 0, kMarkColumn))
                return false;
        }
        return true;
    }
};

struct MarkCase {
    bool program;
    std::vector<std::string> inconsistent; // power-down lines expected
};

class MarkedAndFoundAgain : public Marking, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkedAndFoundAgain, ListedBlocksCarryTheMarkAfterTheFirstProgram)
{
    ListBlocks(2);
    Up();
    if (GetParam().program) {
        sim::CallResult r = Program(2);
        ASSERT_FALSE(r.raised) << r.error.code << " " << r.error.message;
        ASSERT_EQ(r.result, 0);
        EXPECT_TRUE(Marked(0, 10, 2));
        EXPECT_TRUE(Marked(1, 20, 2));
        EXPECT_EQ(Chip(0).ProgramCount(10 * 64 + 2), 0) << "only the mark pages";
        // Bad at the factory in DUT 0: left as it is.
        EXPECT_EQ(Programs(0, 20), 0u);
        // Each mark went to its own socket only.
        EXPECT_EQ(Programs(1, 10), 0u);
        for (int d : {2, 3}) {
            EXPECT_EQ(Programs(d, 10), 0u) << d;
            EXPECT_EQ(Programs(d, 20), 0u) << d;
        }
        // A second Program of the power-up writes nothing more.
        ASSERT_EQ(Program(2).result, 0);
        EXPECT_EQ(Programs(0, 10), 2u);
    }
    ASSERT_FALSE(PowerDown().raised);
    std::vector<std::string> lines;
    for (const sim::EventLine& e : Host().EventLog())
        if (e.text.rfind("Inconsistent Bad Block Info", 0) == 0)
            lines.push_back(e.text);
    EXPECT_EQ(lines, GetParam().inconsistent);
    EXPECT_EQ(FailedWith(AlgorithmTypes::DEV_OP_READ) != 0, !GetParam().inconsistent.empty());
}

// Without a Program the marks are never written, and power down finds the listed blocks
// still good on the devices.
INSTANTIATE_TEST_SUITE_P(
    Jobs, MarkedAndFoundAgain,
    ::testing::Values(MarkCase{true, {}},
                      MarkCase{false,
                               {"Inconsistent Bad Block Info: Block 10 was 0x1, now it's 0x0\n",
                                "Inconsistent Bad Block Info: Block 20 was 0x3, now it's 0x1\n"}}));

TEST_F(Marking, NoMarkPagesWritesNothingButNamesTheBlocks)
{
    ListBlocks(0);
    Up();
    sim::DebugClear();
    ASSERT_EQ(Program(2).result, 0);
    EXPECT_EQ(Programs(0, 10), 0u);
    EXPECT_EQ(Programs(1, 20), 0u);
    const std::string& debug = sim::DebugText();
    EXPECT_NE(debug.find("StdNand::WriteNewBadBlocks(): Marking New Bad Blocks:DUT0-10, DUT1-20, \n"),
              std::string::npos)
        << debug;
}

TEST_F(Marking, ListEntriesOutsideTheDeviceNeverReachTheBus)
{
    Script().markBadResult = 0;
    Script().markBad[0] = {erasetest::kNoBlock, 10};
    Script().markBad[2] = {2000, 30};
    // More mark pages than a block has: the next block is never touched.
    Script().markPages = 100;
    Up();
    sim::CallResult r = Program(2);
    ASSERT_FALSE(r.raised) << r.error.code << " " << r.error.message;
    EXPECT_EQ(r.result, 0);

    EXPECT_TRUE(Marked(0, 10, 64));
    EXPECT_EQ(Programs(0, 11), 0u);
    // DUT 2 failed alone for its block past the end and marked nothing more.
    ASSERT_EQ(Host().Failures().size(), 1u);
    EXPECT_EQ(Host().Failures()[0].dutMask, 0x4);
    EXPECT_EQ(Host().Failures()[0].op, AlgorithmTypes::DEV_OP_PROGRAM);
    EXPECT_EQ(Host().Failures()[0].address, 2000u << 12);
    EXPECT_EQ(Programs(2, 30), 0u);
    EXPECT_TRUE(All(Page(1, 1, 0), ImageByte(1, 0), 0, 2048)) << "the others were programmed";
}

// --- Zero filling ----------------------------------------------------------------------------

struct FillCase {
    const char* name;
    bool setting;
    int schemeFills;
    int eraseFirst;
    bool filled;
};

class ZeroFill : public Marking, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ZeroFill, BadBlocksFirstTwoPagesBecomeZeroOnTheirSocketOnly)
{
    const FillCase c = GetParam();
    if (c.setting)
        Host().SetValue("Fill bad block with zero", 1);
    Script().fillZeros = c.schemeFills;
    Script().eraseBeforeFill = c.eraseFirst;
    FactoryBad(2, {30});
    Fill(2, 30, 5, 0x77);
    for (int d : {0, 1, 3})
        Fill(d, 30, 0, 0x33);
    Up();
    sim::CallResult r = Program(2);
    ASSERT_FALSE(r.raised) << r.error.code << " " << r.error.message;
    ASSERT_EQ(r.result, 0);

    for (u32 p : {0u, 1u})
        EXPECT_EQ(All(Page(2, 30, p), 0x00), c.filled) << p;
    EXPECT_TRUE(All(Page(2, 30, 2), 0xFF));
    EXPECT_EQ(Page(2, 30, 5)[0], c.eraseFirst ? 0xFF : 0x77);
    if (!c.eraseFirst) {
        for (int d : {0, 1, 3})
            EXPECT_EQ(Page(d, 30, 0)[0], 0x33) << d;
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, ZeroFill,
                         ::testing::Values(FillCase{"none", false, 0, 0, false}, FillCase{"setting", true, 0, 0, true},
                                           FillCase{"scheme", false, 1, 0, true},
                                           FillCase{"scheme_erasing_first", false, 1, 1, true}),
                         [](const ::testing::TestParamInfo<FillCase>& i) { return std::string(i.param.name); });

TEST_F(Marking, ZeroFillWithoutAPageBufferIsRefused)
{
    Host().SetValue("Fill bad block with zero", 1);
    Up();
    Host().Memory().FailAtCall(1);
    sim::CallResult r = Program(2);
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 553u);
    EXPECT_EQ(r.error.message, "No enough memory for the zero page");
}

// --- Fill00 to Initial BB --------------------------------------------------------------------

TEST_F(Marking, InitialBadBlocksMarkPagesZeroFilledAtPowerUp)
{
    Host().SetValue("Fill00 to Initial BB", 1);
    FactoryBad(1, {40});
    Up();
    for (u32 p : {0u, 1u})
        EXPECT_TRUE(All(Page(1, 40, p), 0x00, 0, 2048)) << p;
    EXPECT_TRUE(All(Page(1, 40, 2), 0xFF));
    for (int d : {0, 2, 3})
        EXPECT_EQ(Programs(d, 40), 0u) << d;
}

TEST_F(Marking, InitialBadBlockFillIsRefusedOutsideAProgramJob)
{
    Host().SetValue("Fill00 to Initial BB", 1);
    Host().SetJobType(2);
    sim::CallResult r = Initialize();
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 553u);
    EXPECT_EQ(r.error.line, 1739);
    EXPECT_EQ(r.error.message, "\"Fill00 to Initial BB\" can only be used in Program Job");
}

// --- Marks on every page of a bad block --------------------------------------------------------

TEST_F(Marking, EveryPageOfABadBlockGetsTheFourSpareMarks)
{
    FactoryBad(3, {50});
    Up();
    sim::CallResult r = Run("MarkBadBlock", [this] {
        alg->MarkBadBlock();
        return 0;
    });
    ASSERT_FALSE(r.raised) << r.error.message;
    for (u32 p = 0; p < 64; ++p) {
        std::vector<u8> page = Page(3, 50, p);
        for (u32 at : {0x805u, 0x815u, 0x825u, 0x835u}) {
            EXPECT_EQ(page[at], 0x00) << p << " " << at;
            page[at] = 0xFF;
        }
        if (p < 2)
            page[kMarkColumn] = 0xFF; // the factory mark
        EXPECT_TRUE(All(page, 0xFF)) << p;
    }
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(Programs(d, 50), 0u) << d;
}

TEST_F(Marking, EveryPageMarksNeedALargePageDevice)
{
    Up();
    alg->m_MainWords = 1024;
    const u64 calls = Host().Memory().Calls();
    sim::CallResult r = Run("MarkBadBlock", [this] {
        alg->MarkBadBlock();
        return 0;
    });
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 552u);
    EXPECT_EQ(r.error.message, "MarkBadBlock() can only run with large page device!");
    EXPECT_EQ(Host().Memory().Calls(), calls) << "refused before any buffer";
}

} // namespace
