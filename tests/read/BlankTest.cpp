// Blank check on both paths: fresh chips pass; one programmed byte fails only its socket, with
// its block and page (and word on the host-driven path); deselected blocks, pages beyond the
// verify level and the scheme's skipped blocks are not checked; the last socket's failure ends
// the check.
#include "ReadRig.h"

namespace {

using readtest::FPGA_STANDARD;

const u16 kPaths[] = {0xF117, FPGA_STANDARD};

struct Blank : readtest::ReadRig {
    progver::Job FreshJob(u16 fpga, u32 blocks = 4)
    {
        progver::Job j;
        j.fpga = fpga;
        j.blocks = blocks;
        return j;
    }
    bool HostDriven() const { return job.fpga == FPGA_STANDARD; }
};

TEST_F(Blank, FreshChipsPass)
{
    for (u16 fpga : kPaths) {
        SCOPED_TRACE(fpga);
        ASSERT_TRUE(StartSmall(FreshJob(fpga)));
        const size_t live = Host().Memory().LiveCount();
        sim::CallResult r = BlankCheck();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(Host().Failures().empty());
        EXPECT_EQ(Host().Memory().LiveCount(), live);
    }
}

TEST_F(Blank, OneProgrammedByteFailsItsSocketWithBlockAndPage)
{
    for (u16 fpga : kPaths) {
        SCOPED_TRACE(fpga);
        ASSERT_TRUE(StartSmall(FreshJob(fpga, 8)));
        PokeByte(1, 7, 3, 100, 0xFE);
        sim::CallResult r = BlankCheck();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(r.result, 0);
        ASSERT_EQ(Host().Failures().size(), 1u);
        const sim::FailureReport& f = Host().Failures()[0];
        EXPECT_EQ(f.op, 1);
        EXPECT_EQ(f.dutMask, 0x2);
        EXPECT_EQ(f.data, 0xFFFF);
        EXPECT_EQ(f.address, (3u | 7u << 12) + (HostDriven() ? 100u : 0u));
        EXPECT_EQ(Host().State(3), sim::SOCKET_FAILED);
        EXPECT_EQ(Host().State(4), sim::SOCKET_ACTIVE);
    }
}

struct SkippedCase {
    const char* name;
    u32 block, page;
    u32 verifyLevel; // 0: the default
    bool deselect;
    bool engineFails, hostDrivenFails;
};

TEST_F(Blank, OnlyTheCheckedPagesCount)
{
    const SkippedCase cases[] = {
        {"deselected block", 2, 0, 0, true, false, false},
        {"block past the image", 4, 0, 0, false, false, false},
        {"page 31 at verify level 50", 1, 31, 50, false, true, true},
        {"page 32 at verify level 50", 1, 32, 50, false, false, true},
        {"page 63", 1, 63, 0, false, true, true},
    };
    for (u16 fpga : kPaths) {
        for (const SkippedCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fpga == FPGA_STANDARD ? ", host-driven" : ", engine"));
            progver::Job j = FreshJob(fpga);
            if (c.verifyLevel)
                j.settings["Verify Level"] = c.verifyLevel;
            ASSERT_TRUE(StartSmall(j));
            if (c.deselect)
                Host().SelectRange(1, c.block, 1, false);
            PokeByte(0, c.block, c.page, 5, 0x00);
            EXPECT_EQ(BlankCheck().result, 0);
            const bool fails = HostDriven() ? c.hostDrivenFails : c.engineFails;
            EXPECT_EQ(Host().Failures().size(), fails ? 1u : 0u);
        }
    }
}

TEST_F(Blank, SkippedBadBlocksAreNotChecked)
{
    for (u16 fpga : kPaths) {
        SCOPED_TRACE(fpga);
        progver::Job j = FreshJob(fpga);
        j.bad[3] = {1};
        ASSERT_TRUE(StartSmall(j));
        // Block 1 of DUT 3 carries its factory mark, and logical block 3 lands in block 4.
        PokeByte(3, 5, 0, 0, 0x00);
        EXPECT_EQ(BlankCheck().result, 0);
        EXPECT_TRUE(Host().Failures().empty());
        PokeByte(3, 4, 0, 0, 0x00);
        EXPECT_EQ(BlankCheck().result, 0);
        ASSERT_EQ(Host().Failures().size(), 1u);
        EXPECT_EQ(Host().Failures()[0].block, 3u);
    }
}

TEST_F(Blank, TheLastSocketsFailureEndsTheCheck)
{
    for (u16 fpga : kPaths) {
        SCOPED_TRACE(fpga);
        progver::Job j = FreshJob(fpga);
        j.chips = 0x4;
        ASSERT_TRUE(StartSmall(j));
        PokeByte(2, 0, 1, 7, 0x7F);
        EXPECT_EQ(BlankCheck().result, 3);
        ASSERT_EQ(Host().Failures().size(), 1u);
        EXPECT_EQ(Host().Failures()[0].address, 1u + (HostDriven() ? 7u : 0u));
    }
}

TEST_F(Blank, StopBeforeTheFirstBlock)
{
    for (u16 fpga : kPaths) {
        SCOPED_TRACE(fpga);
        ASSERT_TRUE(StartSmall(FreshJob(fpga)));
        const u64 reads = rig->Chip(0).Counters().reads;
        const size_t live = Host().Memory().LiveCount();
        Host().AbortAfterPolls(0);
        EXPECT_EQ(BlankCheck().result, 1);
        EXPECT_EQ(rig->Chip(0).Counters().reads, reads);
        EXPECT_EQ(Host().Memory().LiveCount(), live);
    }
}

TEST_F(Blank, ProgrammedChipsFailUntilErased)
{
    for (u16 fpga : kPaths) {
        SCOPED_TRACE(fpga);
        progver::Job j = FreshJob(fpga, 3);
        j.bad[1] = {1};
        ASSERT_TRUE(StartSmall(j));
        ASSERT_EQ(Program().result, 0);
        EXPECT_EQ(BlankCheck().result, 3);
        for (int socket = 1; socket <= 4; ++socket)
            EXPECT_EQ(Host().State(socket), sim::SOCKET_FAILED) << "socket " << socket;

        Host().BeginCycle();
        Host().SetOperation(2);
        sim::CallResult r = Run("Erase", [this] { return alg->Erase(); });
        ASSERT_FALSE(r.raised) << r.error.text;
        ASSERT_EQ(r.result, 0);
        r = BlankCheck();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(Host().Failures().empty());
    }
}

} // namespace
