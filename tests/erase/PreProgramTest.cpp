// The scheme's blocks written and verified ahead of the main program pass: a block inside
// the image with its image data, a block beyond it with the scheme's own pages, the host's
// program selection taken and given back, verify failures, and the refusals.
#include "EraseRig.h"

#include <algorithm>

namespace {

using erasetest::EraseRig;
using erasetest::PreProgBlock;
using erasetest::Script;

const u32 kImageBlocks = 4;
const u32 kInside = 2;   // lies in the image
const u32 kBeyond = 900; // lies beyond it

struct PreProgram : EraseRig {
    void SetUp() override
    {
        EraseRig::SetUp();
        Image(kImageBlocks);
        Script().preProg = {PreProgBlock{kInside, {kInside, kInside, kInside, kInside}},
                            PreProgBlock{kBeyond, {kBeyond, kBeyond, kBeyond, kBeyond}}};
        Script().ownBlocks = {kBeyond};
    }

    // The index of the first PageDataGet for this block, or the number of asks.
    size_t FirstAsk(u32 block) const
    {
        const auto& asks = erasetest::PageAsks();
        for (size_t i = 0; i < asks.size(); ++i)
            if (asks[i].first == block)
                return i;
        return asks.size();
    }
};

// With the chips' own program times a block's last page is still being written when its
// compare would start: the compare waits for it.
TEST_F(PreProgram, PassesWithTheChipsTypicalTimes)
{
    rig->SetTiming(sim::RigTiming_E::TYPICAL);
    Up();
    sim::CallResult r = Program(kImageBlocks);
    ASSERT_FALSE(r.raised) << r.error.code << " " << r.error.message;
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(Host().Failures().empty()) << sim::SimHost::Describe(Host().Failures()[0]);
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(Programs(d, kInside), 64u);
        EXPECT_EQ(Programs(d, kBeyond), 64u);
    }
}

TEST_F(PreProgram, WrittenAndVerifiedBeforeTheMainPassAndNotProgrammedTwice)
{
    Up();
    sim::CallResult r = Program(kImageBlocks);
    ASSERT_FALSE(r.raised) << r.error.code << " " << r.error.message;
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(Host().Failures().empty());

    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        for (u32 b = 0; b < kImageBlocks; ++b)
            for (u32 p : {0u, 33u, 63u}) {
                const std::vector<u8> page = Page(d, b, p);
                EXPECT_TRUE(All(page, ImageByte(b, p), 0, 2048)) << b << "/" << p;
                EXPECT_TRUE(All(page, 0xFF, 2048)) << b << "/" << p;
            }
        EXPECT_EQ(Programs(d, kInside), 64u) << "each page of the block once";
        EXPECT_TRUE(All(Page(d, kBeyond, 5), erasetest::OwnByte(kBeyond), 0, 2048));
        EXPECT_EQ(Programs(d, kBeyond), 64u);
    }
    // Both blocks came before the main pass's first block; the block inside the image was
    // taken out of the host's program selection.
    EXPECT_LT(FirstAsk(kInside), FirstAsk(0));
    EXPECT_LT(FirstAsk(kBeyond), FirstAsk(0));
    EXPECT_FALSE(Host().SectorSelectedGet(1, kInside));
    EXPECT_TRUE(Host().SectorSelectedGet(1, kBeyond));
    EXPECT_TRUE(Host().EventLogHas("PreProgVeriBlocks() LogicBlock 2, ImageSize 0x84000"));
    EXPECT_TRUE(Host().EventLogHas("PreProgVeriBlocks() LogicBlock 900, ImageSize 0x84000"));

    // A second Program of the same power-up does not pre-program again.
    erasetest::PageAsks().clear();
    r = Program(kImageBlocks);
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_EQ(FirstAsk(kBeyond), erasetest::PageAsks().size());
}

TEST_F(PreProgram, NextPowerUpSelectsTheBlockAgain)
{
    Up();
    ASSERT_EQ(Program(kImageBlocks).result, 0);
    ASSERT_FALSE(Host().SectorSelectedGet(1, kInside));
    ASSERT_FALSE(PowerDown().raised);
    sim::CallResult r = PowerUp();
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_TRUE(Host().SectorSelectedGet(1, kInside));
    EXPECT_EQ(alg->m_PreProgBlocks_p[0], 0);
}

TEST_F(PreProgram, UnselectedBlockInsideTheImageIsLeftAloneOneBeyondItIsNot)
{
    Host().SelectRange(1, kInside, 1, false);
    Host().SelectRange(1, kBeyond, 1, false);
    Up();
    ASSERT_EQ(Program(kImageBlocks).result, 0);
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(Programs(d, kInside), 0u) << d;
        EXPECT_EQ(Programs(d, kBeyond), 64u) << d;
    }
    EXPECT_EQ(alg->m_PreProgBlocks_p[0], 0) << "nothing to give back";
}

TEST_F(PreProgram, VerifyFailureOnOneSocketFailsItAndTheOthersGoOn)
{
    // DUT 1 loses bits in the scheme's own block as it is read back.
    Chip(1).AddFault(sim::FaultRule::ReadBitFlips(kBeyond, 7, 1));
    Up();
    sim::CallResult r = Program(kImageBlocks);
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(FailedWith(AlgorithmTypes::DEV_OP_VERIFY), 0x2);
    ASSERT_NE(Host().FirstFailure(sim::SocketOfDut(1)), nullptr);
    EXPECT_EQ(Host().FirstFailure(sim::SocketOfDut(1))->block, kBeyond);
    EXPECT_TRUE(All(Page(0, 3, 63), ImageByte(3, 63), 0, 2048)) << "the main pass went on";
}

TEST_F(PreProgram, VerifyFailureOnEverySocketEndsBeforeTheMainPassAndStaysDue)
{
    for (int d = 0; d < 4; ++d)
        Chip(d).AddFault(sim::FaultRule::ReadBitFlips(kBeyond, 7, 1).Times(1));
    Up();
    sim::CallResult r = Program(kImageBlocks);
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_EQ(r.result, AlgorithmTypes::OP_RESULT_VERIFY_FAIL);
    EXPECT_EQ(Programs(0, 0), 0u) << "the main pass never started";
    EXPECT_EQ(alg->m_PowerUpFlags & 1, 1) << "the preparations stay due";
}

TEST_F(PreProgram, HostStopEndsBeforeAnyBlockIsWritten)
{
    Up();
    Host().AbortNow();
    sim::CallResult r = Program(kImageBlocks);
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_EQ(r.result, AlgorithmTypes::OP_RESULT_STOPPED);
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(Programs(d, kInside), 0u) << d;
        EXPECT_EQ(Programs(d, kBeyond), 0u) << d;
    }
    EXPECT_EQ(alg->m_PowerUpFlags & 1, 1);
}

TEST_F(PreProgram, ShortImageDataIsRefused)
{
    Up();
    Host().SetImageBufShort(true);
    const size_t live = Host().Memory().LiveCount();
    sim::CallResult r = Program(kImageBlocks);
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 552u);
    EXPECT_EQ(r.error.message, "ImageBufGet Failed");
    EXPECT_EQ(Host().Memory().LiveCount(), live) << "the block buffer went back to the host";
}

TEST_F(PreProgram, NoBufferIsRefused)
{
    Up();
    Host().Memory().FailAbove(erasetest::kBlockBytes - 1);
    sim::CallResult r = Program(kImageBlocks);
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 553u);
    EXPECT_EQ(r.error.message, "No Enough Memory!");
}

TEST_F(PreProgram, BlockTheSectorTableDoesNotDescribeTakesTheSchemesPagesOnly)
{
    // Past the sector table: no place in the image, so no image data and no deselection.
    const u32 unknown = 1500;
    Script().preProg = {PreProgBlock{unknown, {950, 950, 950, 950}}};
    Script().ownBlocks = {unknown};
    // The free-page tables cover the image only; this block has no entry there.
    Host().SetValue("Skip Free Pages", 1);
    Up();
    sim::CallResult r = Program(kImageBlocks);
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_EQ(r.result, 0);
    for (int d = 0; d < 4; ++d)
        EXPECT_TRUE(All(Page(d, 950, 0), erasetest::OwnByte(unknown), 0, 2048)) << d;
    EXPECT_TRUE(Host().SectorSelectedGet(1, 0));
}

} // namespace
