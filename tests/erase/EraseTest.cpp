// The erase of a job on four simulated chips: the whole device with the factory bad blocks
// spared under every scheme but None, an erase failure that takes one socket out, the
// erase block by block through the scheme's translation, and the host's stop.
#include "EraseRig.h"

#include "core/DebugLog.h"

namespace {

using erasetest::Blocks;
using erasetest::EraseRig;

const u32 kNone = 0;
const u32 kSkip = 1;

struct FullErase : EraseRig {
    // Some programmed pages on every socket: low, high, past the scheme's block count.
    const Blocks programmed = {0, 3, 7, 500, 1003, 1010, 1023};

    void Prepare(u32 scheme)
    {
        Host().SetValue("Bad block handling type", scheme);
        FactoryBad(0, {7});
        FactoryBad(1, {500, 1010});
        FactoryBad(3, {3});
        for (int d = 0; d < 4; ++d)
            for (u32 b : programmed) {
                Fill(d, b, 2, 0x5A);
                Fill(d, b, 63, 0x00);
            }
        Up();
    }
    bool FactoryMarkKept(int dut, u32 block) { return Page(dut, block, 0)[2048] == 0x00; }
};

struct SchemeCase {
    u32 scheme;
    bool marksKept;
};

class FullEraseBySchemes : public FullErase, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(FullEraseBySchemes, EveryGoodBlockErasedAndMarksKeptUnlessNone)
{
    const SchemeCase c = GetParam();
    Prepare(c.scheme);
    // Below the scheme's count the erase list decides; block 1003 stays as it is only
    // under a scheme that counts it (None counts every block).
    Host().SelectRange(0, 1003, 1, false);
    sim::CallResult r = Erase();
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(Host().Failures().empty());

    const u32 count = alg->m_bb_mgr_p->NumBlocksProgGet();
    for (int d = 0; d < 4; ++d) {
        for (u32 b : programmed) {
            const bool bad = alg->IsBlockBad(static_cast<u32>(d), b);
            SCOPED_TRACE(::testing::Message() << "DUT " << d << " block " << b);
            if (b == 1003 && b < count) {
                EXPECT_FALSE(Erased(d, b)) << "deselected for the erase";
            } else if (bad && c.marksKept) {
                EXPECT_TRUE(FactoryMarkKept(d, b));
                EXPECT_EQ(Page(d, b, 2)[0], 0x5A) << "a bad block's socket sat it out";
            } else {
                EXPECT_TRUE(Erased(d, b));
            }
        }
    }
    // Sockets taken out for a bad block are back afterwards.
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(Host().State(s), sim::SOCKET_ACTIVE);
}

INSTANTIATE_TEST_SUITE_P(Schemes, FullEraseBySchemes,
                         ::testing::Values(SchemeCase{kNone, false}, SchemeCase{kSkip, true},
                                           SchemeCase{erasetest::kPrepSchemeId, true}));

TEST_F(FullErase, FailureOnOneSocketFailsThatSocketOnly)
{
    Chip(2).AddFault(sim::FaultRule::EraseFail(300));
    Prepare(kSkip);
    sim::DebugClear();
    sim::CallResult r = Erase();
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_EQ(r.result, 0);

    ASSERT_EQ(Host().Failures().size(), 1u);
    const sim::FailureReport& f = Host().Failures()[0];
    EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_ERASE);
    EXPECT_EQ(f.dutMask, 0x4);
    EXPECT_EQ(f.address, 300u << 12);
    EXPECT_EQ(Host().State(sim::SocketOfDut(2)), sim::SOCKET_FAILED);
    EXPECT_NE(sim::DebugText().find("StdNand::EraseBlock(): Erase fail on logblock = #300, die blocks num: "
                                    "DUT1=#300, DUT2=#300, DUT3=#300, DUT4=#300\n"),
              std::string::npos);
    // The others went on to the device's end.
    for (int d : {0, 1, 3})
        EXPECT_TRUE(Erased(d, 1023)) << d;
    EXPECT_FALSE(Erased(2, 1023));
}

TEST_F(FullErase, FailureOnEverySocketEndsWithEraseFailed)
{
    for (int d = 0; d < 4; ++d)
        Chip(d).AddFault(sim::FaultRule::EraseFail(200));
    Prepare(kNone);
    sim::CallResult r = Erase();
    ASSERT_FALSE(r.raised);
    EXPECT_EQ(r.result, AlgorithmTypes::OP_RESULT_ERASE_FAIL);
    EXPECT_EQ(FailedWith(AlgorithmTypes::DEV_OP_ERASE), 0x0F);
    EXPECT_FALSE(Erased(0, 500)) << "nothing after the failing block";
}

TEST_F(FullErase, FailureOfABlockWhoseBadSocketSatOutDoesNotEndTheErase)
{
    // Block 3 is bad in DUT 3 only; the three others fail its erase.
    for (int d = 0; d < 3; ++d)
        Chip(d).AddFault(sim::FaultRule::EraseFail(3));
    Prepare(kSkip);
    sim::CallResult r = Erase();
    ASSERT_FALSE(r.raised);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(FailedWith(AlgorithmTypes::DEV_OP_ERASE), 0x07);
    EXPECT_TRUE(Erased(3, 1023)) << "the socket that sat block 3 out went on";
}

TEST_F(FullErase, HostStopEndsWithStopped)
{
    Prepare(kSkip);
    Host().AbortAfterPolls(10);
    sim::CallResult r = Erase();
    ASSERT_FALSE(r.raised);
    EXPECT_EQ(r.result, AlgorithmTypes::OP_RESULT_STOPPED);
    EXPECT_TRUE(Erased(0, 3));
    EXPECT_FALSE(Erased(0, 500));
}

TEST_F(FullErase, DieRecordPastTheDeviceStopsAtItsEnd)
{
    Prepare(kNone);
    alg->m_DieInfo_p[0].last_block = 2047;
    sim::CallResult r = Erase();
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(Host().Failures().empty());
    EXPECT_TRUE(Erased(0, 1023));
}

// --- Erase through the scheme ----------------------------------------------------------------

struct BbmErase : EraseRig {
    void SetUp() override
    {
        EraseRig::SetUp();
        erasetest::Script().bbmStyleErase = true;
        FactoryBad(0, {3});
        for (int d = 0; d < 4; ++d)
            for (u32 b : {3u, 4u, 5u, 6u, 1010u, 1023u})
                Fill(d, b, 1, 0x11);
    }
};

TEST_F(BbmErase, ErasesEachLogicalBlocksPhysicalBlockPerSocket)
{
    Up();
    sim::CallResult r = Erase();
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_EQ(r.result, 0);
    // DUT 0 skips its bad block 3: its logical blocks 3.. are physical 4..
    EXPECT_EQ(Page(0, 3, 1)[0], 0x11);
    EXPECT_EQ(Page(0, 3, 0)[2048], 0x00) << "the factory mark stays";
    EXPECT_TRUE(Erased(0, 4));
    for (int d = 1; d < 4; ++d)
        EXPECT_TRUE(Erased(d, 3));
    // Past the scheme's logical blocks nothing is erased.
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(Page(d, 1023, 1)[0], 0x11) << d;
    EXPECT_TRUE(Host().Failures().empty());
}

TEST_F(BbmErase, NoBlockSitsOutAndBlockPastTheDeviceFailsThatSocketAlone)
{
    // Logical 5: no place on DUT 1, past the device's end on DUT 3.
    erasetest::Script().translate[5] = {5, erasetest::kNoBlock, 5, 2000};
    Up();
    sim::CallResult r = Erase();
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_EQ(r.result, 0);

    ASSERT_EQ(Host().Failures().size(), 1u);
    EXPECT_EQ(Host().Failures()[0].dutMask, 0x8);
    EXPECT_EQ(Host().Failures()[0].op, AlgorithmTypes::DEV_OP_ERASE);
    EXPECT_EQ(Host().Failures()[0].block, 5u);
    // DUT 1 kept its block 5 and came back for logical 6.
    EXPECT_EQ(Page(1, 5, 1)[0], 0x11);
    EXPECT_TRUE(Erased(1, 6));
    EXPECT_EQ(Host().State(sim::SocketOfDut(1)), sim::SOCKET_ACTIVE);
    EXPECT_TRUE(Erased(2, 5));
    EXPECT_EQ(Page(3, 5, 1)[0], 0x11) << "failed before its block went on the bus";
}

TEST_F(BbmErase, HostStopEndsWithStopped)
{
    Up();
    Host().AbortAfterPolls(4);
    sim::CallResult r = Erase();
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_EQ(r.result, AlgorithmTypes::OP_RESULT_STOPPED);
    EXPECT_EQ(Page(1, 6, 1)[0], 0x11);
}

TEST_F(BbmErase, DeviceFlagChoosesItWithoutTheScheme)
{
    erasetest::Script().bbmStyleErase = false;
    parms.DevFlags3 |= 0x1;
    Up();
    sim::CallResult r = Erase();
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(Page(0, 1023, 1)[0], 0x11) << "a full-device erase would have reached it";
    EXPECT_TRUE(Erased(0, 4));
}

} // namespace
