// An image streamed from storage programs and verifies to the same chips as the image held in
// memory, and the stream passes over every byte of a first pass's range exactly once, however
// the pass ends.
#include "StreamRig.h"
#include "StreamScheme.h"

#include <cstring>

namespace streamtest {
namespace {

const u64 B = BLOCK_BYTES;

bool AllErased(const std::vector<u8>& page)
{
    for (u8 b : page)
        if (b != 0xFF)
            return false;
    return true;
}

// --- Streamed as in memory -------------------------------------------------------------------

struct Landing {
    const char* name;
    u16 fpga;
    u8 revision;
    u32 scheme;
};

class StreamLandingTest : public StreamRig, public ::testing::WithParamInterface<Landing> {
protected:
    Job MakeJob() const
    {
        Job j;
        j.fpga = GetParam().fpga;
        j.fpgaRevision = GetParam().revision;
        j.scheme = GetParam().scheme;
        j.blocks = 3;
        if (j.scheme == SCHEME_SKIP) {
            // Factory bad blocks inside the image's reach, different in every chip.
            j.bad[0] = {1};
            j.bad[1] = {2, 3};
            j.bad[3] = {3};
        } else {
            j.bad[0] = {7};
            j.bad[2] = {5};
        }
        return j;
    }
};

TEST_P(StreamLandingTest, ChipsEqualTheImageProgrammedFromMemoryAndTheStreamIsReadOnce)
{
    const u32 kept = 8; // blocks compared: the image's, its bad blocks and some beyond
    ASSERT_TRUE(Start(MakeJob()));
    ASSERT_TRUE(alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_TL));
    sim::CallResult r = Program();
    ASSERT_FALSE(r.raised) << r.error.text;
    ASSERT_EQ(0, r.result);
    const std::vector<std::vector<u8>> fromMemory = Snapshot(kept);

    ASSERT_TRUE(StartJob(MakeJob()));
    r = ProgramStreamed(0, 3);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_GT(Engine().streamLoads, 0u);
    ExpectLanded();
    EXPECT_TRUE(Snapshot(kept) == fromMemory) << "the streamed job left other chip contents";

    // The image's bytes went through once, the host's priming and the loads; the report
    // names the position the loads reached.
    EXPECT_EQ(PRIMED_BYTES + Engine().streamBytes, 3 * B);
    ASSERT_EQ(Host().StreamReports(), std::vector<u64>{3 * B - PRIMED_BYTES});
    ExpectStreamedOnce(3 * B);
    EXPECT_FALSE(DebugHas("runnning Seek")) << "the stream stood at the window's start";

    // Verify of the same window: a repeat pass that moves the stream back.
    sim::DebugClear();
    r = VerifyStreamed(0, 3);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_TRUE(DebugHas("runnning Seek"));
    EXPECT_GT(Engine().compares, 0u);
    EXPECT_EQ(Host().StreamReports(), (std::vector<u64>{3 * B - PRIMED_BYTES, 3 * B - PRIMED_BYTES}));
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    ExpectClean();
}

INSTANTIATE_TEST_SUITE_P(Fpgas, StreamLandingTest,
                         ::testing::Values(Landing{"F117None", 0xF117, 1, SCHEME_NONE},
                                           Landing{"F117Skip", 0xF117, 1, SCHEME_SKIP},
                                           Landing{"F112Rev2None", 0xF112, 2, SCHEME_NONE},
                                           Landing{"F112Rev2Skip", 0xF112, 2, SCHEME_SKIP}),
                         [](const ::testing::TestParamInfo<Landing>& i) { return std::string(i.param.name); });

// --- Paging and positions ------------------------------------------------------------------------

TEST_F(StreamRig, WindowWithoutAStreamPositionStartsAtItsOffsetAndSeeksOnlyWhenTheStreamStandsElsewhere)
{
    Job j;
    j.blocks = 4;
    j.bad[2] = {1};
    ASSERT_TRUE(StartJob(j));
    ASSERT_EQ(0, ProgramStreamed(0, 1).result);
    EXPECT_FALSE(DebugHas("runnning Seek"));
    // The host stands its stream at block 1's 0x21000 before the next window, as a host
    // that follows its windows does.
    u64 a = 1, b = B, c = 0;
    ASSERT_TRUE(Host().StorageStreamCtl(3, &a, &b, &c));
    // A window whose stream position is unset starts at its byte offset.
    Host().SetOperation(3);
    window = Host().Window(sim::WINDOW_STREAM, 1, 3);
    window.stream_pos = ~static_cast<u64>(0);
    ASSERT_EQ(window.offset_lo, 0x21000u);
    sim::CallResult r = Run("Program", [this]() { return alg->Program(window); });
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    ExpectLanded();
    EXPECT_FALSE(DebugHas("runnning Seek"));
    EXPECT_EQ(Host().StreamReports(), (std::vector<u64>{B - PRIMED_BYTES, 4 * B - PRIMED_BYTES}));
    // Every image byte went through the stream, the first window's last primed bytes twice.
    EXPECT_EQ(Engine().streamBytes + 2 * PRIMED_BYTES, 4 * B);
    ExpectClean();

    // The same window once more: a repeat pass, and the stream stands elsewhere.
    sim::DebugClear();
    r = Run("Program", [this]() { return alg->Program(window); });
    EXPECT_TRUE(DebugHas("runnning Seek"));
}

TEST_F(StreamRig, BlockOutOfTheSelectionIsPassedOverAndTheNextGetsItsOwnBytes)
{
    Job j;
    j.blocks = 3;
    ASSERT_TRUE(StartJob(j));
    Host().SelectRange(1, 1, 1, false);
    sim::CallResult r = ProgramStreamed(0, 3);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    for (int d = 0; d < 4; ++d) {
        for (u32 p = 0; p < PAGES; ++p) {
            EXPECT_TRUE(AllErased(ChipPage(d, 1, p))) << "DUT " << d << " page " << p;
            ASSERT_EQ(0, std::memcmp(ChipPage(d, 2, p).data(), ImagePage(2, p), PAGE_BYTES))
                << "DUT " << d << " block 2 page " << p;
        }
    }
    EXPECT_EQ(Host().StreamReports(), std::vector<u64>{3 * B - PRIMED_BYTES});
    ExpectStreamedOnce(3 * B);
    ExpectClean();
}

// --- Stops and refusals --------------------------------------------------------------------------

struct Stop {
    const char* name;
    u32 blocksBefore;     // blocks programmed before the stop
};

class StreamStopTest : public StreamRig, public ::testing::WithParamInterface<Stop> {};

TEST_P(StreamStopTest, FirstPassStoppedStreamsTheRestOfTheRangeThroughTheWindowsFirstPage)
{
    Job j;
    j.scheme = SCHEME_NONE;
    j.blocks = 5;
    // The polls before the streaming pass, from a job that runs to its end: one before the
    // block loop and one per block follow them.
    ASSERT_TRUE(StartJob(j));
    ASSERT_EQ(0, ProgramStreamed(0, j.blocks).result);
    const u64 before = Host().Polls() - (1 + j.blocks);

    ASSERT_TRUE(StartJob(j));
    const u32 k = GetParam().blocksBefore;
    Host().AbortAfterPolls(before + (k == 0 ? 0 : 1 + k));
    sim::CallResult r = ProgramStreamed(0, j.blocks);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(1, r.result);
    for (int d = 0; d < 4; ++d) {
        for (u32 b = 0; b < j.blocks; ++b) {
            const std::vector<u8> got = ChipPage(d, b, 7);
            if (b < k) {
                EXPECT_EQ(0, std::memcmp(got.data(), ImagePage(b, 7), PAGE_BYTES)) << "block " << b;
            } else {
                EXPECT_TRUE(AllErased(got)) << "block " << b;
            }
        }
    }
    EXPECT_TRUE(DebugHas("StdNand::Program_TL() blk " + std::to_string(k) + " to 4 - Calc CRC"));
    EXPECT_EQ(Host().StreamReports(), std::vector<u64>{5 * B - PRIMED_BYTES});
    ExpectStreamedOnce(5 * B);
    // The drain copied every page there, the range's last one last.
    EXPECT_EQ(0, std::memcmp(window.beg_data_p, ImagePage(4, PAGES - 1), PAGE_BYTES));
    ExpectClean();
}

INSTANTIATE_TEST_SUITE_P(Points, StreamStopTest,
                         ::testing::Values(Stop{"BeforeTheBlockLoop", 0}, Stop{"AfterBlock2", 2}),
                         [](const ::testing::TestParamInfo<Stop>& i) { return std::string(i.param.name); });

TEST_F(StreamRig, DrainIntoAWindowWithoutRoomForAPageIsRefused)
{
    Job j;
    j.blocks = 2;
    ASSERT_TRUE(StartJob(j));
    Host().SetOperation(3);
    window = Host().Window(sim::WINDOW_STREAM, 0, 2);
    window.end_data_p = window.beg_data_p + 100;
    Host().AbortNow();
    sim::CallResult r = Run("Program", [this]() { return alg->Program(window); });
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 552u);
}

struct Refusal {
    const char* name;
    u8 failing;  // DUTs whose chips fail the page
    int result;  // of the program
};

class StreamFirstPassFailTest : public StreamRig, public ::testing::WithParamInterface<Refusal> {};

TEST_P(StreamFirstPassFailTest, FirstPassRunsToTheEndOfItsRange)
{
    Job j;
    j.scheme = SCHEME_NONE;
    j.blocks = 3;
    ASSERT_TRUE(StartJob(j));
    const u8 failing = GetParam().failing;
    for (int d = 0; d < 4; ++d)
        if (failing & (1 << d))
            rig->Chip(d).AddFault(sim::FaultRule::ProgramFail(1, 3));
    sim::CallResult r = ProgramStreamed(0, 3);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(GetParam().result, r.result);
    ASSERT_EQ(Host().Failures().size(), 1u);
    EXPECT_EQ(Host().Failures()[0].dutMask, failing);
    EXPECT_EQ(Host().Failures()[0].block, 1u);
    EXPECT_EQ(Host().Failures()[0].page, 3u);
    ExpectLanded(static_cast<u8>(0x0F & ~failing));
    EXPECT_EQ(Host().StreamReports(), std::vector<u64>{3 * B - PRIMED_BYTES});
    ExpectStreamedOnce(3 * B);
}

INSTANTIATE_TEST_SUITE_P(Sockets, StreamFirstPassFailTest,
                         ::testing::Values(Refusal{"OneSocketFailsTheOthersGoOn", 0x04, 0},
                                           Refusal{"NoSocketLeftFailsTheProgram", 0x0F, 6}),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

TEST_F(StreamRig, SocketThatTimesOutIsReportedByItsOwnBitOnly)
{
    Job j;
    j.scheme = SCHEME_NONE;
    j.blocks = 2;
    ASSERT_TRUE(StartJob(j));
    rig->Chip(2).AddFault(sim::FaultRule::StuckBusy(sim::ChipOp_E::PROGRAM, 1, 3));
    sim::CallResult r = ProgramStreamed(0, 2);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    ASSERT_EQ(Host().Failures().size(), 1u);
    EXPECT_EQ(Host().Failures()[0].rawMask, 0x04);
    EXPECT_EQ(Host().Failures()[0].block, 1u);
    EXPECT_EQ(Host().Failures()[0].page, 3u);
    ExpectLanded(0x0B);
}

TEST_F(StreamRig, RepeatPassEndsWhenNoSocketIsLeft)
{
    Job j;
    j.scheme = SCHEME_NONE;
    j.blocks = 3;
    ASSERT_TRUE(StartJob(j));
    ASSERT_EQ(0, ProgramStreamed(0, 3).result);
    for (int d = 0; d < 4; ++d)
        FlipBits(d, 1, 10, 3);
    sim::CallResult r = VerifyStreamed(0, 3);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(11, r.result);
    ASSERT_FALSE(Host().Failures().empty());
    EXPECT_EQ(Host().Failures().back().block, 1u);
    EXPECT_EQ(Host().Failures().back().page, 10u);
    EXPECT_FALSE(Host().Failures().back().socketsLeft);
    EXPECT_TRUE(Host().Failures().back().op == AlgorithmTypes::DEV_OP_VERIFY);
    ExpectClean();
}

// --- The scheme's pages ----------------------------------------------------------------------------

class StreamSchemeTest : public StreamRig {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        StreamRig::TearDown();
        Reset();
    }

    // Started as a job of that many image blocks under the test scheme.
    bool StartSchemeJob(u32 blocks)
    {
        Job j;
        j.scheme = kStreamSchemeId;
        j.blocks = blocks;
        return StartJob(j);
    }
};

TEST_F(StreamSchemeTest, GangPageFromTheSchemesOwnBufferIsRefused)
{
    Script().ownGang = {{1, 4}};
    ASSERT_TRUE(StartSchemeJob(2));
    sim::CallResult r = ProgramStreamed(0, 2);
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 553u);
    EXPECT_EQ(r.error.message, "buf_p != data_pp[0]");
    EXPECT_TRUE(DebugHas("This special BBM might can't run with TL\n"));
}

TEST_F(StreamSchemeTest, PerSocketPageIsWrittenByTheProcessorAndTheStreamStaysInStep)
{
    Script().perSocket = {{1, 5}};
    ASSERT_TRUE(StartSchemeJob(3));
    sim::CallResult r = ProgramStreamed(0, 3);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(PseudoAsks(), 1u);
    for (int d = 0; d < 4; ++d) {
        for (u32 b = 0; b < 3; ++b) {
            for (u32 p = 0; p < PAGES; ++p) {
                const std::vector<u8> got = ChipPage(d, b, p);
                if (b == 1 && p == 5) {
                    std::vector<u8> want(PAGE_BYTES, 0xFF);
                    std::memset(want.data(), SocketByte(d), 2048);
                    EXPECT_TRUE(got == want) << "DUT " << d;
                } else {
                    ASSERT_EQ(0, std::memcmp(got.data(), ImagePage(b, p), PAGE_BYTES))
                        << "DUT " << d << " block " << b << " page " << p;
                }
            }
        }
    }
    r = VerifyStreamed(0, 3);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    ExpectClean();
}

TEST_F(StreamSchemeTest, PerSocketPageWhoseProgramFailsFailsItsSocketAtThatPage)
{
    Script().perSocket = {{1, 5}};
    ASSERT_TRUE(StartSchemeJob(3));
    rig->Chip(1).AddFault(sim::FaultRule::ProgramFail(1, 5));
    sim::CallResult r = ProgramStreamed(0, 3);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(FailureList(), std::vector<std::string>{"op3 skt3 blk1 pg5"});
    r = VerifyStreamed(0, 3);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(FailureList(), std::vector<std::string>{"op3 skt3 blk1 pg5"});
    ExpectClean();
}

TEST_F(StreamSchemeTest, PartialPageIsRefused)
{
    Script().halfPages = {{0, 9}};
    ASSERT_TRUE(StartSchemeJob(1));
    sim::CallResult r = ProgramStreamed(0, 1);
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 553u);
    EXPECT_EQ(r.error.message, "TL des not support  partial page yet\n");
}

// A per-socket page that no socket passes ends the verify inside its block; the stream still
// runs over the rest of the block, and on a first pass over the rest of the range.
struct PerSocketFail {
    const char* name;
    u32 start; // the verify's window starts here; the program's at block 0
};

class StreamPerSocketFailTest : public StreamSchemeTest, public ::testing::WithParamInterface<PerSocketFail> {};

TEST_P(StreamPerSocketFailTest, VerifyEndsWithItsFailureCode)
{
    Script().perSocket = {{1, 5}};
    ASSERT_TRUE(StartSchemeJob(3));
    ASSERT_EQ(0, ProgramStreamed(0, 3).result);
    for (int d = 0; d < 4; ++d)
        FlipBits(d, 1, 5, 2);
    const u32 start = GetParam().start;
    const u64 loadsBefore = Engine().streamBytes;
    sim::CallResult r = VerifyStreamed(start, 3 - start);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(11, r.result);
    ASSERT_FALSE(Host().Failures().empty());
    EXPECT_EQ(Host().Failures().back().block, 1u);
    EXPECT_EQ(Host().Failures().back().op, AlgorithmTypes::DEV_OP_VERIFY);
    // A repeat pass stops at the failing block's end, a first pass streams its whole range.
    const u64 through = start == 0 ? 2 * B : 3 * B;
    EXPECT_EQ(PRIMED_BYTES + Engine().streamBytes - loadsBefore, through - start * B);
    ExpectClean();
}

INSTANTIATE_TEST_SUITE_P(Passes, StreamPerSocketFailTest,
                         ::testing::Values(PerSocketFail{"RepeatPass", 0}, PerSocketFail{"FirstPass", 1}),
                         [](const ::testing::TestParamInfo<PerSocketFail>& i) { return std::string(i.param.name); });

TEST_F(StreamSchemeTest, SocketWithoutAPlaceSitsTheBlockOutAndOnePastTheDeviceFailsAlone)
{
    Script().translate[1] = {0xFFFFFFFF, 1030, 1, 1};
    ASSERT_TRUE(StartSchemeJob(3));
    sim::CallResult r = ProgramStreamed(0, 3);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_TRUE(EventHas("Skt3: logical block 1 maps to block 1030, past the device's end"));
    EXPECT_EQ(FailureList(), std::vector<std::string>{"op3 skt3 blk1 pg0"});
    for (u32 p = 0; p < PAGES; ++p) {
        EXPECT_TRUE(AllErased(ChipPage(0, 1, p))) << "DUT 0 sat block 1 out, page " << p;
        for (int d = 0; d < 4; ++d) {
            if (d != 1) {
                ASSERT_EQ(0, std::memcmp(ChipPage(d, 2, p).data(), ImagePage(2, p), PAGE_BYTES))
                    << "DUT " << d << " block 2 page " << p;
            }
            if (d >= 2) {
                ASSERT_EQ(0, std::memcmp(ChipPage(d, 1, p).data(), ImagePage(1, p), PAGE_BYTES))
                    << "DUT " << d << " block 1 page " << p;
            }
        }
    }
    ExpectStreamedOnce(3 * B);
    ExpectClean();
}

TEST_F(StreamSchemeTest, SocketPastTheDeviceFailsTheVerifyThatMetIt)
{
    Script().translate[1] = {0, 1030, 1, 1};
    ASSERT_TRUE(StartSchemeJob(3));
    std::fill(image.begin(), image.end(), 0xFF); // blank chips verify against it
    ImageChanged();
    sim::CallResult r = VerifyStreamed(0, 3);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(FailureList(), std::vector<std::string>{"op5 skt3 blk1 pg0"});
    ExpectClean();
}

// The stream cannot be looked into ahead: the image's size alone tells whether blocks past
// what the scheme places hold image data (here three of them, with "BB: max allowed" 1021).
// (A window that runs past the image is the host's own doing; its stream then reads past the
// image end, which the host flags.)
TEST_F(StreamRig, BlocksPastWhatTheSchemePlacesAreJudgedByTheImagesSize)
{
    for (const u32 blocks : {5u, 3u}) {
        SCOPED_TRACE(blocks);
        Job j;
        j.blocks = blocks;
        j.settings = {{"BB: max allowed", 1021}};
        ASSERT_TRUE(StartJob(j));
        std::fill(image.begin() + 3 * B, image.end(), 0xFF);
        ImageChanged();
        sim::CallResult r = ProgramStreamed(0, 5);
        if (blocks == 5) {
            ASSERT_TRUE(r.raised);
            EXPECT_EQ(r.error.code, 41u);
            EXPECT_EQ(r.error.message, "Image data past the blocks the scheme places (5 blocks provided, 3 blocks max)");
            EXPECT_EQ(Engine().streamLoads, 0u);
        } else {
            ASSERT_FALSE(r.raised) << r.error.text;
            EXPECT_EQ(0, r.result);
            EXPECT_TRUE(EventHas("Image blocks 3 to 4 hold only 0xFF and are left out (scheme places 3)"));
            ExpectLanded();
        }
    }
}

// --- The stream itself ---------------------------------------------------------------------------

struct StreamFault {
    const char* name;
    bool queryWrong;
    bool seekRefused;
    u32 code;
};

class StreamFaultTest : public StreamRig, public ::testing::WithParamInterface<StreamFault> {};

TEST_P(StreamFaultTest, UnusableStreamEndsTheCall)
{
    Job j;
    j.blocks = 2;
    ASSERT_TRUE(StartJob(j));
    if (GetParam().queryWrong)
        Host().SetStreamQueryAnswer(0);
    Host().SetStreamSeekRefused(GetParam().seekRefused);
    // Block 1's window needs a seek: the stream stands at the image's start.
    sim::CallResult r = ProgramStreamed(1, 1);
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, GetParam().code);
    EXPECT_FALSE(r.error.hasMessage);
    EXPECT_EQ(Engine().programs, 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, StreamFaultTest,
                         ::testing::Values(StreamFault{"QueryAnswerNotOne", true, false, 552},
                                           StreamFault{"SeekRefused", false, true, 689}),
                         [](const ::testing::TestParamInfo<StreamFault>& i) { return std::string(i.param.name); });

// --- Streaming switched off ----------------------------------------------------------------------

struct SwitchOff {
    const char* name;
    const char* setting;
    const char* line;
};

class StreamSwitchOffTest : public StreamRig, public ::testing::WithParamInterface<SwitchOff> {};

TEST_P(StreamSwitchOffTest, StreamedWindowTakesTheEnginePath)
{
    Job j;
    j.blocks = 2;
    j.bad[1] = {1};
    j.settings[GetParam().setting] = 1;
    ASSERT_TRUE(StartJob(j));
    EXPECT_TRUE(EventHas(GetParam().line));
    EXPECT_FALSE(EventHas("WARNNING: Translane can't fully support"));
    EXPECT_FALSE(alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_TL));
    // The module reads the window as it reads any other.
    if (!ExpectEnginePathJob(2))
        return;
    EXPECT_GT(Engine().programs, 0u);
    ExpectClean();
}

INSTANTIATE_TEST_SUITE_P(Reasons, StreamSwitchOffTest,
                         ::testing::Values(SwitchOff{"DisableTranslane", "Disable Translane",
                                                     "Disable TL as special feature disabled it\n"},
                                           SwitchOff{"SkipFreePages", "Skip Free Pages",
                                                     "Disable TL as Skip Free Pages enabled.\n"},
                                           SwitchOff{"SkipLastFreeSpace", "Skip Last Free Space",
                                                     "Disable TL as Skip Free Pages enabled.\n"},
                                           SwitchOff{"OnChipEcc", "Hardware ECC",
                                                     "Disable TL as On-Chip ECC enabled.\n"}),
                         [](const ::testing::TestParamInfo<SwitchOff>& i) { return std::string(i.param.name); });

} // namespace
} // namespace streamtest

namespace streamtest {
namespace {

// Two dies behind one chip enable, the image in the first: streaming is off for the module's
// life, and the streamed window is programmed and verified on the engine path.
TEST_F(StreamRig, SeveralDiesSwitchStreamingOffAndTakeTheEnginePath)
{
    Job j;
    j.blocks = 2;
    j.bad[0] = {1};
    ASSERT_TRUE(Start(j));
    ASSERT_TRUE(alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_TL));

    NandDieInfo dies[2] = {{0xF1, 8, 0, 511, {}}, {0xF1, 8, 512, 1023, {}}};
    Destroy();
    parms.DevFlags3 |= 0x0100;
    alg = StdNand::CreateObj(&parms, _pins, _sects, &params, nullptr, dies, 0, 0, 0, 0, 0, false);
    ASSERT_NE(alg, nullptr);
    FlashAlg64::ToTWAlgorithm(alg)->ProgApiPtrSet(&Host());
    Host().ClearEventLog();
    sim::CallResult r = Initialize();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_TRUE(EventHas("Disable TL as Multi-Dies not supported yet\n"));
    EXPECT_FALSE(alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_TL));
    r = Run("PowerUp", [this] {
        FlashAlg64::ToTWAlgorithm(alg)->PowerUp();
        return 0;
    });
    ASSERT_FALSE(r.raised) << r.error.text;
    Host().BeginJob();

    if (!ExpectEnginePathJob(2))
        return;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    ExpectClean();
}

} // namespace
} // namespace streamtest
