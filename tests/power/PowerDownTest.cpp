// Power down: the second read of the marks and its comparison with power up, the scheme's
// listed blocks, the bit-error statistics, and the supplies going off.
#include "PowerRig.h"

#include "host/SimHost.h"

namespace {

using powertest::Blocks;
using powertest::PowerRig;

const char kInconsistent[] = "Inconsistent Bad Block Info";

TEST_F(PowerRig, AMarkThatChangedDuringTheJobIsReportedAndFailsItsSocket)
{
    FactoryBad(0, {30});
    FactoryBad(3, {50});
    InitializeOk();
    ASSERT_FALSE(PowerUp().raised);
    ASSERT_TRUE(Host().Failures().empty());

    // A mark appears on block 17 in DUT 2; the factory mark of block 30 in DUT 0 is gone; DUT 3
    // leaves the job, so the mark it no longer shows is none of the comparison's business.
    PokeByte(2, 17, 0, 2048, 0x00);
    PokeByte(0, 30, 0, 2048, 0xFF);
    PokeByte(0, 30, 1, 2048, 0xFF);
    ASSERT_TRUE(Host().SocketFailReport(AlgorithmTypes::DEV_OP_PROGRAM, 0x8, 0, 0));

    sim::CallResult down = PowerDown();
    ASSERT_FALSE(down.raised) << down.error.message;
    EXPECT_EQ(LinesWith(kInconsistent), 2u);
    EXPECT_TRUE(Host().EventLogHas("Inconsistent Bad Block Info: Block 17 was 0x0, now it's 0x4\n"));
    EXPECT_TRUE(Host().EventLogHas("Inconsistent Bad Block Info: Block 30 was 0x1, now it's 0x0\n"));
    ASSERT_EQ(Host().Failures().size(), 2u);
    const sim::FailureReport& f = Host().Failures()[1];
    EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_READ);
    EXPECT_EQ(f.dutMask, 0x5);
    EXPECT_EQ(f.address, 0u);
    EXPECT_EQ(f.data, 0u);
    EXPECT_EQ(Host().ActiveDutMask(), 0x2);
    // Both tables are cleared for the next device set.
    for (u32 b = 0; b < alg->m_DevBlocks; ++b) {
        ASSERT_EQ(alg->m_PrimaryBadBlockInfo_p[b], 0) << b;
        ASSERT_EQ(alg->m_SecondaryBadBlockInfo_p[b], 0) << b;
    }
}

TEST_F(PowerRig, WithoutTheMarkCheckOrWhenTheHostStopsNothingIsReadAgain)
{
    for (int stop = 0; stop < 2; ++stop) {
        SCOPED_TRACE(stop ? "the host asks to stop" : "Check BB Marker In DataFile off");
        Fresh(sim::RigOptions());
        if (!stop)
            Host().SetValue("Check BB Marker In DataFile", 0);
        InitializeOk();
        ASSERT_FALSE(PowerUp().raised);
        PokeByte(1, 17, 0, 2048, 0x00);
        const size_t before = Host().Timeline().size();
        if (stop)
            Host().AbortNow();
        ASSERT_FALSE(PowerDown().raised);
        EXPECT_EQ(LinesWith(kInconsistent), 0u);
        EXPECT_TRUE(Host().Failures().empty());
        for (size_t i = before; i < Host().Timeline().size(); ++i) {
            EXPECT_NE(Host().Timeline()[i].kind, sim::TL_BB_DETECT);
        }
    }
}

// The scheme's listed blocks count as bad from power up on. Once their marks are written
// (answer 1) or the job has read the devices, the second read that does not show them is no
// change; answer 0 in a job that wrote nothing finds each listed block changed; answer 2
// lists nothing.
struct ListedCase {
    const char* what;
    int answer;
    bool readDone;
    size_t inconsistent;
    bool copied;
};

TEST_F(PowerRig, TheSchemesListedBlocksCountAsBadFromPowerUpOn)
{
    const std::vector<ListedCase> cases = {
        {"answer 0, nothing written or read", 0, false, 2, true},
        {"answer 0 after a read", 0, true, 0, true},
        {"answer 1", 1, false, 0, true},
        {"answer 2", 2, false, 0, false},
    };
    for (const ListedCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(sim::RigOptions());
        FactoryBad(1, {5});
        powertest::Script().markBadResult = c.answer;
        powertest::Script().markBad[1] = {40, 41};
        InitializeOk();
        ASSERT_FALSE(PowerUp().raised);

        Blocks bad[4] = {{}, {5}, {}, {}};
        const std::vector<u8> factory = InfoOf(bad);
        if (c.answer != 2)
            bad[1] = {5, 40, 41};
        EXPECT_EQ(Primary(), InfoOf(bad));
        ASSERT_EQ(alg->m_BadBlockInfoCopy_p != nullptr, c.copied);
        if (c.copied) {
            EXPECT_EQ(std::vector<u8>(alg->m_BadBlockInfoCopy_p, alg->m_BadBlockInfoCopy_p + 1024), factory);
        }
        EXPECT_NE(powertest::CallText().find(c.answer != 2 ? "ReportBadBlock 0x2 40\nReportBadBlock 0x2 41\n" : "ReportBadBlock 0x2 5\nReportBackBadBlock"),
                  std::string::npos);

        alg->m_ReadDone = c.readDone;
        ASSERT_FALSE(PowerDown().raised);
        EXPECT_EQ(LinesWith(kInconsistent), c.inconsistent);
        if (c.inconsistent) {
            EXPECT_TRUE(Host().EventLogHas("Inconsistent Bad Block Info: Block 40 was 0x2, now it's 0x0\n"));
            EXPECT_EQ(FailedWith(AlgorithmTypes::DEV_OP_READ), 0x2);
        } else {
            EXPECT_TRUE(Host().Failures().empty());
        }
        EXPECT_FALSE(alg->m_ReadDone);
        EXPECT_EQ(alg->m_BadBlockInfoCopy_p, nullptr);
    }
}

TEST_F(PowerRig, PowerDownPostsTheBitErrorsPerSocketAndRemovesPower)
{
    Host().SetValue("Debug Messages in Eventlog", 1);
    InitializeOk();
    ASSERT_FALSE(PowerUp().raised);
    EXPECT_TRUE(Host().PowerOn());
    EXPECT_EQ(Host().Supply(1), 330);
    alg->m_BitErrorPages[0][0] = 1;
    alg->m_BitErrorPages[3][0] = 7;
    alg->m_BitErrorPages[1][3] = 123;
    alg->m_BlankPage_p[5] = 0x00;

    ASSERT_FALSE(PowerDown().raised);
    EXPECT_TRUE(Host().EventLogHas("BitErrors Skt4-> 1:001 2:000 3:000 4:007\n"));
    EXPECT_TRUE(Host().EventLogHas("BitErrors Skt3-> 1:000 2:000 3:000 4:000\n"));
    EXPECT_TRUE(Host().EventLogHas("BitErrors Skt1-> 1:000 2:123 3:000 4:000\n"));
    EXPECT_EQ(LinesWith("BitErrors Skt"), 4u);
    EXPECT_FALSE(Host().PowerOn());
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ(Host().Supply(s), 0) << s;
    EXPECT_EQ(Host().PinLevel(12), 0);
    EXPECT_EQ(alg->m_BlankPage_p[5], 0xFF);
    EXPECT_EQ(powertest::Calls().back().name, "CleanUpGetBlocksToMarkBad");
}

TEST_F(PowerRig, WithoutTheDebugSettingNoStatisticsArePosted)
{
    InitializeOk();
    ASSERT_FALSE(PowerUp().raised);
    alg->m_BitErrorPages[0][0] = 1;
    ASSERT_FALSE(PowerDown().raised);
    EXPECT_EQ(LinesWith("BitErrors"), 0u);
}

// A power up that ended before its detection leaves no marks to compare with: the power down
// that follows reports no change although the chips carry factory marks.
TEST_F(PowerRig, APowerUpThatEndedEarlyLeavesNothingToCompare)
{
    FactoryBad(0, {3});
    FactoryBad(2, {4});
    InitializeOk();
    alg->m_AleStyle = 8;
    sim::CallResult up = PowerUp();
    ASSERT_TRUE(up.raised);
    EXPECT_EQ(up.error.code, 552u);
    EXPECT_EQ(up.error.message, "m_AleStyle invalid");
    alg->m_AleStyle = 2;

    ASSERT_FALSE(PowerDown().raised);
    EXPECT_EQ(LinesWith(kInconsistent), 0u);
    EXPECT_TRUE(Host().Failures().empty());
    EXPECT_FALSE(Host().PowerOn());
}

} // namespace
