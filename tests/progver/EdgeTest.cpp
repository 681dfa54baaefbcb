// The edges of the program and verify loops: sockets whose block has no place on the device
// or lies past its end, the host's stop, deselected blocks, the path the device flags force,
// the once-per-power-up flag and an engine compare that times out.
#include "ProgVerRig.h"

#include "BBMgr_None.h"
#include "BBSchemeRegister.h"

namespace progver {
namespace {

// Block for block, except that logical block 1 has no place on DUT 2 and lies past the
// device's end on DUT 3.
class BBMgr_TestPlacement : public BBMgr_None {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params)
    {
        return new (ALIGNED_BUF_POOL) BBMgr_TestPlacement(BB_SCHEME_ARGS(params), 0);
    }
    BBMgr_TestPlacement(BB_SCHEME_CTOR_PARAMS) : BBMgr_None(BB_SCHEME_CTOR_ARGS) {}
    void BlockNumTranslate(u32 logical, u32* phys) override
    {
        // The base fills in every DUT first; the two entries for block 1 are replaced afterwards,
        // since the other way round they would be overwritten.
        BBMgr_None::BlockNumTranslate(logical, phys);
        if (logical == 1) {
            phys[2] = BB_NO_BLOCK;
            // Blocks count from 0, so the device's block count is the first number past its end:
            // 1024 on this chip, as the expected event line says.
            phys[3] = m_dev_blocks;
        }
    }
};

// Must equal the literal in the registration below: the job selects the scheme by this constant,
// the registration enters it by the number.
const u32 SCHEME_TEST_PLACEMENT = 60002;
// One registration per namespace: each brings its own statics.
namespace placement {
BB_SCHEME_REGISTER(60002, "Test placement", BBMgr_TestPlacement, BBMgr_TestPlacement);
}

// Block for block, with page word counts past the chip's page, and page 5 of every block
// without data.
class BBMgr_TestPages : public BBMgr_None {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params)
    {
        return new (ALIGNED_BUF_POOL) BBMgr_TestPages(BB_SCHEME_ARGS(params), 0);
    }
    BBMgr_TestPages(BB_SCHEME_CTOR_PARAMS) : BBMgr_None(BB_SCHEME_CTOR_ARGS) {}
    // Asks for 100 words more than a page holds, so the loops have to cut the count down to the
    // chip's page themselves.
    u32 NumWordsProgPerPageGet(u32, u32) override { return m_page_sz + 100; }
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override
    {
        // The base sets mode and page info as usual; only the data pointers are taken away
        // afterwards, so page 5 looks normal apart from having no data.
        BBMgr_None::PageDataGet(block, page, mode, data, info);
        if (page == 5)
            data[0] = data[1] = data[2] = data[3] = nullptr;
    }
};

const u32 SCHEME_TEST_PAGES = 60003;
namespace pages {
BB_SCHEME_REGISTER(60003, "Test pages", BBMgr_TestPages, BBMgr_TestPages);
}

// The parameter is the FPGA ID that selects the programming path. Jobs must be built from Base(),
// or both instances would run on the rig's default ID.
class EdgeTest : public ProgVerRig, public ::testing::WithParamInterface<u16> {
protected:
    Job Base()
    {
        Job j;
        j.fpga = GetParam();
        return j;
    }
};

TEST_P(EdgeTest, NoBlockSitsOutAndPastTheEndFailsThatSocketAlone)
{
    Job j = Base();
    j.scheme = SCHEME_TEST_PLACEMENT;
    ASSERT_TRUE(Start(j));
    // Counted as a difference, so programs made before this call do not matter.
    const u64 before = rig->Chip(2).Counters().programs;
    sim::CallResult r = Program();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    // DUT 2 took blocks 0 and 2, each page once.
    EXPECT_EQ(2 * PAGES, rig->Chip(2).Counters().programs - before);
    // Sockets run opposite to DUTs: socket = 4 - DUT, so DUT 3 is skt1 and DUT 2 would be skt2.
    // Operation 3 is program. The single entry also proves that DUT 2, which merely had no place
    // for the block, is not failed.
    const std::vector<std::string> failed = {"op3 skt1 blk1 pg0"};
    EXPECT_EQ(failed, FailureList());
    EXPECT_TRUE(EventHas("Skt1: logical block 1 maps to block 1024, past the device's end")) << Host().EventText();
    // Only DUTs 0 and 1 hold the complete image; the other two are checked by hand below.
    ExpectLanded(0x03);
    // DUT 2 sits block 1 out and takes the blocks around it; nothing reaches another row.
    for (u32 l : {0u, 2u})
        for (u32 p = 0; p < PAGES; ++p)
            ASSERT_EQ(0, std::memcmp(ChipPage(2, l, p).data(), ImagePage(l, p), PAGE_BYTES)) << l << " " << p;
    for (int d : {2, 3})
        EXPECT_EQ(std::vector<u8>(PAGE_BYTES, 0xFF), ChipPage(d, 1, 0)) << d;
    EXPECT_EQ(0, std::memcmp(ChipPage(3, 0, 0).data(), ImagePage(0, 0), PAGE_BYTES));

    r = Verify();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    // The list is unchanged after the verify: socket 1 left the job at its program failure, so its
    // block past the end is not reported a second time.
    EXPECT_EQ(failed, FailureList());
    // The streamed element is evaluated only when the check fails, so the empty list is never
    // indexed.
    EXPECT_TRUE(rig->Board().Violations().empty()) << rig->Board().Violations()[0];
}

// Verify and blank check of blank chips: the socket whose block lies past the device fails
// with the operation that met it, the others pass.
TEST_P(EdgeTest, PastTheEndFailsVerifyAndBlankCheckWithTheirOwnOperation)
{
    for (const int op : {AlgorithmTypes::DEV_OP_VERIFY, AlgorithmTypes::DEV_OP_BLANKCHECK}) {
        SCOPED_TRACE(op);
        Job j = Base();
        j.scheme = SCHEME_TEST_PLACEMENT;
        ASSERT_TRUE(Start(j));
        // The chips are blank, so the image has to be all 0xFF for the other sockets to pass the
        // verify.
        std::fill(image.begin(), image.end(), 0xFF);
        ImageChanged();
        // Deselects everything from the job's last block to the end of the device, so that the run
        // stays within the job's blocks.
        Host().SelectRange(1, j.blocks, sim::nand::kBlocks - j.blocks, false);
        sim::CallResult r;
        if (op == AlgorithmTypes::DEV_OP_VERIFY) {
            r = Verify();
        } else {
            Host().SetOperation(op);
            r = Run("BlankCheck", [this] { return alg->BlankCheck(); });
        }
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(0, r.result);
        // Nothing was programmed before, so each operation meets block 1 itself and must report it
        // under its own number.
        EXPECT_EQ(std::vector<std::string>{"op" + std::to_string(op) + " skt1 blk1 pg0"}, FailureList());
        EXPECT_TRUE(EventHas("Skt1: logical block 1 maps to block 1024, past the device's end")) << Host().EventText();
        EXPECT_TRUE(rig->Board().Violations().empty()) << rig->Board().Violations()[0];
    }
}

// With two blocks, the one DUT 2 sits out is the last. No later block can bring the socket back,
// so Program() and Verify() must each restore its state before they return.
TEST_P(EdgeTest, SocketThatSatTheLastBlockOutIsBackAfterTheRange)
{
    Job j = Base();
    j.scheme = SCHEME_TEST_PLACEMENT;
    j.blocks = 2;
    ASSERT_TRUE(Start(j));
    EXPECT_EQ(0, Program().result);
    EXPECT_EQ(1, Host().State(2));
    EXPECT_EQ(0, Verify().result);
    EXPECT_EQ(1, Host().State(2));
    EXPECT_EQ(std::vector<std::string>{"op3 skt1 blk1 pg0"}, FailureList());
}

TEST_P(EdgeTest, StopLeavesTheChipsAloneAndTheNextProgramDoesAll)
{
    ASSERT_TRUE(Start(Base()));
    Host().AbortNow();
    sim::CallResult r = Program();
    // A stop answers 1, unlike the 0 of a run that went to its end, which is returned even when
    // sockets failed.
    EXPECT_EQ(1, r.result);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(0u, rig->Chip(d).Counters().programs);
    Host().ClearAbort();
    EXPECT_EQ(0, Program().result);
    // The whole image must be there, so the stopped call may not have marked anything as already
    // done.
    ExpectLanded();
    Host().AbortNow();
    EXPECT_EQ(1, Verify().result);
}

TEST_P(EdgeTest, DeselectedBlockIsNeitherProgrammedNorVerified)
{
    ASSERT_TRUE(Start(Base()));
    Host().SelectRange(1, 1, 1, false);
    EXPECT_EQ(0, Program().result);
    // Page 5 of the deselected block is still blank, while the same page of block 2 right behind
    // it holds its image.
    EXPECT_EQ(std::vector<u8>(PAGE_BYTES, 0xFF), ChipPage(0, 1, 5));
    EXPECT_EQ(0, std::memcmp(ChipPage(0, 2, 5).data(), ImagePage(2, 5), PAGE_BYTES));
    // The blank block 1 does not match the image, so comparing it would fail sockets. The result
    // is 0 in that case too, which is why the failure list is checked as well.
    EXPECT_EQ(0, Verify().result);
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
}

TEST_P(EdgeTest, PreparationsAreDueOnlyUntilTheFirstProgramAfterPowerUp)
{
    ASSERT_TRUE(Start(Base()));
    // Power up sets all the flags and the first program clears bit 0; the second program then has
    // to work without the preparations.
    EXPECT_EQ(1, alg->m_PowerUpFlags & 1);
    EXPECT_EQ(0, Program().result);
    EXPECT_EQ(0, alg->m_PowerUpFlags & 1);
    EXPECT_EQ(0, Program().result); // the same data once more: nothing changes
    ExpectLanded();
}

TEST_P(EdgeTest, PagesStayWithinTheChipsPageAndPagesWithoutDataAreSkipped)
{
    Job j = Base();
    j.scheme = SCHEME_TEST_PAGES;
    j.blocks = 2;
    ASSERT_TRUE(Start(j));
    ASSERT_EQ(0, Program().result);
    for (int d = 0; d < 4; ++d) {
        for (u32 l = 0; l < j.blocks; ++l) {
            for (u32 p = 0; p < PAGES; ++p) {
                if (p == 5)
                    ASSERT_EQ(std::vector<u8>(PAGE_BYTES, 0xFF), ChipPage(d, l, p));
                else
                    ASSERT_EQ(0, std::memcmp(ChipPage(d, l, p).data(), ImagePage(l, p), PAGE_BYTES)) << l << " " << p;
            }
        }
    }
    // The compare after the skipped page names the page compared before it.
    FlipBits(1, 1, 4, 1);
    // The changed page 4 of DUT 1 is the last one compared before page 5, which has no data. The
    // report must name page 4, not the skipped page or the one after it; DUT 1 is skt3 and
    // operation 5 is verify.
    ASSERT_EQ(0, Verify().result);
    EXPECT_EQ(std::vector<std::string>{"op5 skt3 blk1 pg4"}, FailureList());
    EXPECT_TRUE(rig->Board().Violations().empty()) << rig->Board().Violations()[0];
}

// Runs every EdgeTest case once for each of the two IDs, so both paths must show the same results.
INSTANTIATE_TEST_SUITE_P(Paths, EdgeTest, ::testing::Values(0xF117, FPGA_STANDARD));

TEST_F(ProgVerRig, DeviceFlagForcesTheHostDrivenPathOnAnEngine)
{
    Job j;
    j.trace = true;
    parms.DevFlags3 |= 0x4;
    ASSERT_TRUE(Start(j));
    // Drops the cycles of start-up, so that only the program and verify below are searched.
    rig->Trace().Clear();
    EXPECT_EQ(0, Program().result);
    EXPECT_EQ(0, Verify().result);
    ExpectLanded();
    const std::string cycles = rig->CycleText();
    EXPECT_EQ(std::string::npos, cycles.find("\nEP ")) << "an engine program";
    EXPECT_EQ(std::string::npos, cycles.find("\nEC ")) << "an engine compare";
    // Missing engine entries would also be true of an empty trace. The 0x10 command that confirms
    // a page program shows that the host-driven path did the work.
    EXPECT_NE(std::string::npos, cycles.find("\nC 10\n")) << "no program confirm";
}

TEST_F(ProgVerRig, EngineCompareTimeOutFailsTheSocketWithoutWeighingIt)
{
    Job j;
    // Tolerating 4 error bits per page makes a normal mismatch something to be weighed; a time-out
    // must fail the socket without reaching that step.
    j.settings = {{"Error bits allowed in one page", 4}};
    ASSERT_TRUE(Start(j));
    ASSERT_EQ(0, Program().result);
    // Added after the program, so only the verify meets the chip that stays busy when block 1,
    // page 4 is read.
    rig->Chip(2).AddFault(sim::FaultRule::StuckBusy(sim::ChipOp_E::READ, 1, 4));
    sim::CallResult r = Verify();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(std::vector<std::string>{"op5 skt2 blk1 pg4"}, FailureList());
    // DUT 2 has no page counted in any of the four error classes, and its chip allowance is still
    // the untouched default.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0u, alg->m_BitErrorPages[k][2]);
    EXPECT_EQ(0x0FFFFFFF, alg->m_pErrorBitsAllowLeftPerChip[2]);
}

struct StreamOff {
    // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    u16 fpga;
    bool disabled; // streaming switched off for the module
};

class StreamWindowTest : public ProgVerRig, public ::testing::WithParamInterface<StreamOff> {};

TEST_P(StreamWindowTest, StreamedWindowWithoutStreamingIsReadLikeAnyOther)
{
    Job j;
    j.fpga = GetParam().fpga;
    ASSERT_TRUE(Start(j));
    // A static of the class, not of one instance, so it is written for both cases, false included.
    StdNand::bDisable_TL = GetParam().disabled;
    for (bool program : {true, false}) {
        Host().SetOperation(program ? 3 : 5);
        ImagePageInfo w = Host().Window(sim::WINDOW_STREAM, 0, job.blocks, false);
        // Makes sure that the window really comes from storage; with another source the test would
        // pass without touching the case it is about.
        ASSERT_EQ(IMAGE_SRC_STORAGE, w.src_type);
        sim::CallResult r = Run(program ? "Program" : "Verify",
                                [this, &w, program] { return program ? alg->Program(w) : alg->Verify(w); });
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(0, r.result);
    }
    ExpectLanded();
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
}

INSTANTIATE_TEST_SUITE_P(Engines, StreamWindowTest,
                         ::testing::Values(StreamOff{"NoStreamingFpga", 0xF116, false},
                                           StreamOff{"StreamingSwitchedOff", 0xF117, true}),
                         [](const ::testing::TestParamInfo<StreamOff>& i) { return std::string(i.param.name); });

} // namespace
} // namespace progver
