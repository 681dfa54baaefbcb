// The engine's page operations in virtual time, with the chips' typical timing: each takes no
// less than the data-sheet minimum of what the chips were asked to do, and no more than that,
// the engine's closing status cycles and the driver's read that finds it done, whatever the
// processor does on the bus meanwhile. A loop of result polls that is skipped ahead ends at
// the very nanosecond the loop read one by one does.
#include "BoardBench.h"

#include "common/RigHelpers.h"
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

// Whole jobs on the engine path, with the result polls skipped ahead and with every one read:
// each step takes the same virtual time and ends the same way, also where a failed page or a
// DUT the engine gave up on makes the driver's wait run to its budget.
struct JobCase {
    const char* name;
    bool stream;
    bool readBack;  // "Verify After Programming": the engine reads back each page it programs
    int fault;      // 0 none, 1 a page of DUT 1 fails its program, 2 it stays busy, 3 a bit flips
};

const JobCase kJobCases[] = {
    {"Engine", false, false, 0},
    {"Stream", true, false, 0},
    {"EngineReadBack", false, true, 0},
    {"FailedProgram", false, false, 1},
    {"FailedProgramWithReadBack", false, true, 1},
    {"ProgramTimesOut", false, false, 2},
    {"StreamedProgramTimesOut", true, false, 2},
    {"VerifyFindsABitFlipped", false, false, 3},
};

struct JobRun {
    std::vector<StepRecord> steps;
    std::vector<FailureReport> failures;
};

JobRun RunJob(const JobCase& c, bool skipPolls)
{
    testcommon::ResetServices();
    RigOptions o;
    o.timing = RigTiming_E::TYPICAL;
    SimRig rig(o);
    rig.Board().MutableConfig().skipPolls = skipPolls;
    if (c.fault == 1)
        rig.Chip(1).AddFault(FaultRule::ProgramFail(1, 5));
    if (c.fault == 2)
        rig.Chip(1).AddFault(FaultRule::StuckBusy(ChipOp_E::PROGRAM, 1, 5));
    if (c.fault == 3)
        rig.Chip(1).AddFault(FaultRule::ReadBitFlips(1, 7, 1, false));
    rig.Host().SetValue("Bad block handling type", 1);
    if (c.readBack)
        rig.Host().SetValue("Verify After Programming", 1);
    std::vector<u8> image;
    for (u32 p = 0; p < 2 * nand::kPagesPerBlock; ++p) {
        std::vector<u8> page = Pattern(p);
        std::fill(page.begin() + nand::kMainBytes, page.end(), 0xFF); // no bad-block mark
        image.insert(image.end(), page.begin(), page.end());
    }
    rig.Host().SetImage(image);
    JobSpec spec;
    spec.steps = {JobStep_E::ERASE, JobStep_E::PROGRAM, JobStep_E::VERIFY};
    spec.stream = c.stream;
    const JobResult r = JobRunner(rig).Run(spec);
    EXPECT_TRUE(r.loaded) << r.loadError;
    return JobRun{r.steps, rig.Host().Failures()};
}

struct SkippedPolls : ::testing::TestWithParam<JobCase> {};

TEST_P(SkippedPolls, LeaveEveryStepsTimeAndResultAsTheyAre)
{
    const JobRun skipped = RunJob(GetParam(), true);
    const JobRun every = RunJob(GetParam(), false);
    ASSERT_EQ(skipped.steps.size(), every.steps.size());
    for (size_t i = 0; i < every.steps.size(); ++i) {
        const StepRecord& a = skipped.steps[i];
        const StepRecord& b = every.steps[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.run, b.run) << b.name;
        EXPECT_EQ(a.timeNs, b.timeNs) << b.name;
        EXPECT_EQ(a.call.result, b.call.result) << b.name;
        EXPECT_EQ(a.call.raised, b.call.raised) << b.name;
    }
    // A fault fails DUT 1 alone, at the same moment either way.
    ASSERT_EQ(every.failures.size(), GetParam().fault ? 1u : 0u);
    ASSERT_EQ(skipped.failures.size(), every.failures.size());
    for (size_t i = 0; i < every.failures.size(); ++i) {
        EXPECT_EQ(skipped.failures[i].dutMask, 0x2);
        EXPECT_EQ(skipped.failures[i].op, every.failures[i].op);
        EXPECT_EQ(skipped.failures[i].address, every.failures[i].address);
        EXPECT_EQ(skipped.failures[i].timeNs, every.failures[i].timeNs);
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, SkippedPolls, ::testing::ValuesIn(kJobCases),
                         [](const ::testing::TestParamInfo<JobCase>& i) { return std::string(i.param.name); });

} // namespace
