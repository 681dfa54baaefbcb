// The engine's page operations in virtual time, with the chips' typical timing: each takes no
// less than the data-sheet minimum of what the chips were asked to do, and no more than that,
// the engine's closing status cycles and the driver's read that finds it done, whatever the
// processor does on the bus meanwhile. A loop of result polls that is skipped ahead ends at
// the very nanosecond the loop read one by one does.
#include "BoardBench.h"

#include "rig/JobRunner.h"

namespace {

using namespace boardtest;

struct TimingCase {
    const char* name;
    u32 startBit;
    u32 extraConfig;
    bool loadOther; // the next page copied into the other buffer while the engine runs
    bool blank;     // the chips' pages erased (a blank check); else programmed with the data
};

const u32 kProgram = 0x100, kCompare = 0x200, kInterleaved = 0x20;

const TimingCase kTimingCases[] = {
    {"Program", kProgram, 0, false, true},
    {"ProgramWhileTheOtherBufferLoads", kProgram, 0, true, true},
    {"ProgramWithItsReadBack", kProgram, kInterleaved, false, true},
    {"ProgramWithItsReadBackWhileTheOtherBufferLoads", kProgram, kInterleaved, true, true},
    {"BlankCheck", kCompare, 0, false, true},
    {"Verify", kCompare, 0, false, false},
    {"VerifyWhileTheOtherBufferLoads", kCompare, 0, true, false},
};

struct Timing {
    u64 ns = 0;      // from the start write to the read that found the engine idle
    u64 minimum = 0; // the data-sheet minimum of the chips' work in between
    u64 pollNs = 0;  // one result poll
    u64 polls = 0;
    u32 ctrl = 0;
};

Timing RunOne(const TimingCase& c, bool skipPolls)
{
    Bench b;
    b.rig.SetTiming(RigTiming_E::TYPICAL);
    b.rig.Board().MutableConfig().skipPolls = skipPolls;
    const std::vector<u8> data = Pattern(7);
    const u32 rows[4] = {Row(9, 3), Row(9, 3), Row(9, 3), Row(9, 3)};
    if (!c.blank) {
        for (int d = 0; d < 4; ++d)
            b.Poke(d, rows[d], data);
    }
    b.EngineSetup(c.extraConfig);
    b.AddressSet(0, rows);
    BusWrite32(SM_BRAM_ADDR, 0);
    b.FirstBuffer(c.blank && c.startBit == kCompare ? std::vector<u8>(nand::kPageBytes, 0xFF) : data);

    Timing t;
    u64 at = NowNs();
    BusRead32(SM_CTRL);
    t.pollNs = NowNs() - at;
    const ChipCounters before = b.rig.Chip(0).Counters();
    b.Start(c.startBit, nand::kPageBytes);
    at = NowNs();
    if (c.loadOther) {
        b.FirstBuffer(Pattern(8), map::kTlPageRam + 0x2400);
        const u32 next[4] = {Row(9, 4), Row(9, 4), Row(9, 4), Row(9, 4)};
        b.AddressSet(1, next);
    }
    t.polls = b.PollCtrl(1000001, &t.ctrl);
    t.ns = NowNs() - at;
    t.minimum = JobRunner::DatasheetNs(b.rig.Chip(0).Counters() - before);
    EXPECT_TRUE(b.rig.Board().Violations().empty()) << b.rig.Board().Violations()[0];
    return t;
}

struct EngineTiming : ::testing::TestWithParam<TimingCase> {};

TEST_P(EngineTiming, StaysWithinItsMinimumAndTheReadThatFindsItDone)
{
    const TimingCase& c = GetParam();
    const Timing skipped = RunOne(c, true);
    const Timing every = RunOne(c, false);
    EXPECT_EQ(skipped.ctrl & 0xFF, 0u);
    EXPECT_GT(skipped.minimum, 0u);
    // The engine's status read after a program, 70h and its data cycle.
    const u64 closing = c.startBit == kProgram ? 2 * Bench().rig.Board().Config().engineCycleNs : 0;
    EXPECT_GE(skipped.ns, skipped.minimum);
    EXPECT_LE(skipped.ns, skipped.minimum + closing + skipped.pollNs);
    // Skipping ahead changes nothing but the number of reads.
    EXPECT_EQ(skipped.ns, every.ns);
    EXPECT_EQ(skipped.minimum, every.minimum);
    // Two reads show the loop's period; then each read stands for all of them up to the
    // engine's next step.
    EXPECT_LE(skipped.polls, 8u);
    EXPECT_GT(every.polls, 100u);
}

INSTANTIATE_TEST_SUITE_P(Operations, EngineTiming, ::testing::ValuesIn(kTimingCases),
                         [](const ::testing::TestParamInfo<TimingCase>& i) { return std::string(i.param.name); });

} // namespace
