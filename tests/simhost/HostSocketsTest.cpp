// Sockets, their coupling to the DUT control register, failure reports and block selection.
#include "core/BoardMap.h"
#include "core/SimBus.h"
#include "core/VirtualClock.h"
#include "host/SimHost.h"
#include "platform/bus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::SimHost;

// A bus with plain storage where the board's host registers are, so that the host's writes
// to the DUT control register can be read back as the module would.
struct RegisterFixture : ::testing::Test {
    sim::SimBus bus;
    sim::MemoryRegion regs{sim::map::kHostRegsEnd - sim::map::kEngineBase};
    SimHost host;
    void SetUp() override
    {
        sim::ResetClock();
        bus.Map(sim::map::kEngineBase, regs.size(), &regs, "host registers");
        sim::SetBus(&bus);
    }
    void TearDown() override { sim::SetBus(nullptr); }
    u16 DutControl() { return platform::BusRead16(sim::map::kDutControl); }
    u8 ActiveBits() { return static_cast<u8>(DutControl() >> 12); }
};

TEST_F(RegisterFixture, CycleStartActivatesTheSocketsInTheJobAndKeepsOtherBits)
{
    platform::BusWrite16(sim::map::kDutControl, 0x0800); // byte swap, set by someone else
    host.SetDutsInJob(0x05);                              // DUT 0 (socket 4) and DUT 2 (socket 2)
    host.BeginCycle();
    EXPECT_EQ(DutControl(), 0x5800);
    EXPECT_EQ(host.SocketStateGet(4), sim::SOCKET_ACTIVE);
    EXPECT_EQ(host.SocketStateGet(3), sim::SOCKET_EMPTY);
    EXPECT_EQ(host.SocketStateGet(2), sim::SOCKET_ACTIVE);
    EXPECT_EQ(host.SocketStateGet(1), sim::SOCKET_EMPTY);
    // A read job: the single-socket port reads DUT 2.
    host.SetReadDut(2);
    EXPECT_EQ(DutControl(), 0x5A00);
}

// Each row: a sequence of socket calls from a fresh cycle with all four sockets, and what the
// register's active bits and the states are afterwards.
TEST_F(RegisterFixture, StateTransitionsFollowedByTheActiveBits)
{
    enum Kind { SET, FAIL };
    struct Step {
        Kind kind;
        int a; // SET: state; FAIL: DUT mask
        int socket;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        u8 active;       // DUT bits after the steps
        int states[4];   // sockets 1..4
        size_t violations;
    } cases[] = {
        {"pause socket 4", {{SET, 4, 4}}, 0x0E, {1, 1, 1, 4}, 0},
        {"pause and resume", {{SET, 4, 4}, {SET, 1, 4}}, 0x0F, {1, 1, 1, 1}, 0},
        {"pause all but socket 1", {{SET, 4, 2}, {SET, 4, 3}, {SET, 4, 4}}, 0x08, {1, 4, 4, 4}, 0},
        {"fail DUT 1 (socket 3)", {{FAIL, 0x02, 0}}, 0x0D, {1, 1, 2, 1}, 0},
        {"a failed socket never comes back", {{FAIL, 0x02, 0}, {SET, 1, 3}}, 0x0D, {1, 1, 2, 1}, 1},
        {"pausing a failed socket changes nothing", {{FAIL, 0x02, 0}, {SET, 4, 3}}, 0x0D, {1, 1, 2, 1}, 0},
        {"a paused socket can fail", {{SET, 4, 1}, {FAIL, 0x08, 0}, {SET, 1, 1}}, 0x07, {2, 1, 1, 1}, 1},
        {"no such socket", {{SET, 4, 0}, {SET, 4, 5}}, 0x0F, {1, 1, 1, 1}, 2},
        {"unknown state", {{SET, 2, 1}}, 0x0F, {1, 1, 1, 1}, 1},
    };
    for (const Case& c : cases) {
        host.SetDutsInJob(0x0F);
        host.BeginCycle();
        host.ClearViolations();
        for (const Step& s : c.steps) {
            if (s.kind == SET)
                host.SocketStateSet(s.a, s.socket);
            else
                host.SocketFailReport(AlgorithmTypes::DEV_OP_PROGRAM, static_cast<u8>(s.a), 0, 0);
        }
        EXPECT_EQ(ActiveBits(), c.active) << c.name;
        EXPECT_EQ(host.ActiveDutMask(), c.active) << c.name;
        for (int sk = 1; sk <= 4; ++sk)
            EXPECT_EQ(host.SocketStateGet(sk), c.states[sk - 1]) << c.name << " socket " << sk;
        EXPECT_EQ(host.Violations().size(), c.violations) << c.name;
    }
}

TEST_F(RegisterFixture, EmptySocketsStayOutOfTheJob)
{
    host.SetDutsInJob(0x01); // socket 4 only
    host.BeginCycle();
    host.SocketStateSet(1, 2);
    host.SocketStateSet(4, 2);
    EXPECT_EQ(host.SocketStateGet(2), sim::SOCKET_EMPTY);
    EXPECT_EQ(ActiveBits(), 0x01);
    EXPECT_EQ(host.Violations().size(), 1u); // only the attempt to activate it
}

TEST_F(RegisterFixture, FailureReportsMaskTheEngineBitsAndAnswerWhetherSocketsAreLeft)
{
    struct Case {
        const char* name;
        u8 inJob;
        int pauseSocket; // 0: none
        u8 mask;
        bool left;
        u8 activeAfter;
    } cases[] = {
        {"one of four", 0x0F, 0, 0x01, true, 0x0E},
        {"engine copy in bits 4-7", 0x0F, 0, 0x11, true, 0x0E},
        {"engine all-fail 0xFF", 0x0F, 0, 0xFF, false, 0x00},
        {"only bits 4-7: nobody fails", 0x0F, 0, 0xF0, true, 0x0F},
        {"the last active socket", 0x01, 0, 0x01, false, 0x00},
        {"a paused socket does not count as left", 0x03, 3, 0x01, false, 0x00},
        {"the other socket remains", 0x03, 0, 0x02, true, 0x01},
    };
    for (const Case& c : cases) {
        host.SetDutsInJob(c.inJob);
        host.BeginCycle();
        if (c.pauseSocket)
            host.SocketStateSet(4, c.pauseSocket);
        EXPECT_EQ(host.SocketFailReport(AlgorithmTypes::DEV_OP_ERASE, c.mask, 7u << 12, 0xC0), c.left) << c.name;
        EXPECT_EQ(ActiveBits(), c.activeAfter) << c.name;
        ASSERT_EQ(host.Failures().size(), 1u) << c.name;
        EXPECT_EQ(host.Failures()[0].rawMask, c.mask) << c.name;
        EXPECT_EQ(host.Failures()[0].dutMask, c.mask & 0x0F) << c.name;
        EXPECT_EQ(host.Failures()[0].socketsLeft, c.left) << c.name;
    }
}

TEST_F(RegisterFixture, EveryReportKeptFirstFailurePerSocketAddressDecoded)
{
    host.BeginCycle();
    host.SocketFailReport(AlgorithmTypes::DEV_OP_PROGRAM, 0x02, (12u << 12) | 5, 0x00A5);
    host.SocketFailReport(AlgorithmTypes::DEV_OP_VERIFY, 0x03, (3u << 12) | 0x800, 0x0012);
    ASSERT_EQ(host.Failures().size(), 2u);

    const sim::FailureReport* s3 = host.FirstFailure(3); // DUT 1
    ASSERT_NE(s3, nullptr);
    EXPECT_EQ(s3->op, AlgorithmTypes::DEV_OP_PROGRAM);
    EXPECT_EQ(s3->block, 12u);
    EXPECT_EQ(s3->page, 5u);
    EXPECT_EQ(s3->data, 0x00A5);
    const sim::FailureReport* s4 = host.FirstFailure(4); // DUT 0, failed by the second report
    ASSERT_NE(s4, nullptr);
    EXPECT_EQ(s4->op, AlgorithmTypes::DEV_OP_VERIFY);
    EXPECT_EQ(s4->block, 3u);
    EXPECT_EQ(s4->page, 0x800u); // a column added into the page field stays visible
    EXPECT_EQ(host.FirstFailure(1), nullptr);
    EXPECT_EQ(host.FailuresOf(3).size(), 2u);
    EXPECT_EQ(host.FailuresOf(4).size(), 1u);
    EXPECT_NE(SimHost::Describe(*s3).find("block 12 page 5"), std::string::npos) << SimHost::Describe(*s3);

    // A new set of chips starts clean.
    host.BeginCycle();
    EXPECT_TRUE(host.Failures().empty());
    EXPECT_EQ(host.FirstFailure(3), nullptr);
    EXPECT_EQ(ActiveBits(), 0x0F);
}

TEST(HostSocketsNoBus, StateChangesWorkWithoutABoard)
{
    SimHost host; // no bus installed: nothing to write, nothing thrown
    host.BeginCycle();
    host.SocketStateSet(4, 1);
    EXPECT_FALSE(host.SocketFailReport(AlgorithmTypes::DEV_OP_READ, 0x07, 0, 1));
    EXPECT_EQ(host.ActiveDutMask(), 0x00);
    EXPECT_EQ(host.SocketStateGet(1), sim::SOCKET_PAUSED);
}

// ---- Block selection ----------------------------------------------------------------------

TEST(HostSelection, SetAndCommitInBothModes)
{
    enum Act { SET_OFF, SET_ON, COMMIT, GET };
    struct Step {
        Act act;
        int list;
        u32 sector;
        bool expect; // GET only
    };
    struct Case {
        const char* name;
        bool commitOnly;
        std::vector<Step> steps;
    } cases[] = {
        {"at once: seen before a commit",
         false,
         {{GET, 1, 7, true}, {SET_OFF, 1, 7, false}, {GET, 1, 7, false}, {GET, 0, 7, true}, {COMMIT, 0, 0, false},
          {GET, 1, 7, false}, {SET_ON, 1, 7, false}, {GET, 1, 7, true}}},
        {"at commit: unchanged until committed",
         true,
         {{SET_OFF, 1, 7, false}, {GET, 1, 7, true}, {SET_OFF, 0, 9, false}, {GET, 0, 9, true}, {COMMIT, 0, 0, false},
          {GET, 1, 7, false}, {GET, 0, 9, false}, {GET, 1, 8, true}}},
    };
    for (const Case& c : cases) {
        SimHost host;
        host.SetSelectEffectiveAtCommit(c.commitOnly);
        int i = 0;
        for (const Step& s : c.steps) {
            switch (s.act) {
            case SET_OFF: host.SectorSelectSet(s.list, s.sector, false); break;
            case SET_ON: host.SectorSelectSet(s.list, s.sector, true); break;
            case COMMIT: host.SectorSelectCommit(); break;
            case GET: EXPECT_EQ(host.SectorSelectedGet(s.list, s.sector), s.expect) << c.name << " step " << i; break;
            }
            ++i;
        }
        EXPECT_TRUE(host.Violations().empty()) << c.name;
    }
}

TEST(HostSelection, JobSelectionBoundsAndUncommittedChanges)
{
    SimHost host;
    host.SelectRange(1, 10, 5, false);
    EXPECT_TRUE(host.SectorSelectedGet(1, 9));
    EXPECT_FALSE(host.SectorSelectedGet(1, 10));
    EXPECT_FALSE(host.SectorSelectedGet(1, 14));
    EXPECT_TRUE(host.SectorSelectedGet(1, 15));
    EXPECT_TRUE(host.SectorSelectedGet(0, 10)); // the other list is apart

    // Out of range: no entry, never selected, nothing written.
    EXPECT_FALSE(host.SectorSelectedGet(1, 1024));
    host.SectorSelectSet(1, 5000, true);
    EXPECT_FALSE(host.SectorSelectedGet(2, 0));
    EXPECT_EQ(host.Violations().size(), 3u);
    host.ClearViolations();

    // A change left uncommitted when an operation returns is reported once.
    host.Call("Program", [&] {
        host.SectorSelectSet(1, 3, false);
        return 0;
    });
    ASSERT_EQ(host.Violations().size(), 1u);
    EXPECT_NE(host.Violations()[0].find("not committed"), std::string::npos);
    host.Call("Verify", [] { return 0; });
    EXPECT_EQ(host.Violations().size(), 1u);

    // The selection persists across operations and returns to the job's at job start.
    EXPECT_FALSE(host.SectorSelectedGet(1, 3));
    host.BeginJob();
    EXPECT_TRUE(host.SectorSelectedGet(1, 3));
    EXPECT_FALSE(host.SectorSelectedGet(1, 12));
}

} // namespace
