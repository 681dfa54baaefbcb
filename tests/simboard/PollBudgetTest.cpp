// The board's access costs against the module's poll counts: with the chips' typical busy
// times every wait ends within its budget, and a chip stuck busy exhausts it.
#include "BoardBench.h"

#include "platform/cpu.h"

namespace {

using namespace boardtest;

enum Op_E { READ, PROGRAM, ERASE, RESET };

struct BudgetCase {
    const char* name;
    Op_E op;
    u32 polls;       // status reads allowed
    u32 idleBetween; // idle iterations after each poll
    u32 idleBefore;  // idle iterations between the confirm and the status command
    ChipOp_E stuck;
};

const BudgetCase kBudgets[] = {
    {"read", READ, 30, 10, 0, ChipOp_E::READ},
    {"program", PROGRAM, 750, 10, 10, ChipOp_E::PROGRAM},
    {"erase", ERASE, 3000, 100, 10, ChipOp_E::ERASE},
    {"reset", RESET, 500, 10, 0, ChipOp_E::RESET},
    // The erase before a zero fill is waited for only by the next program set-up's ready
    // wait, with the program count.
    {"erase with the program count", ERASE, 750, 10, 100, ChipOp_E::ERASE},
};

// Issues the operation on every DUT and polls the status as the module does; returns the DUTs
// still not ready (or failed) after the budget, and the polls used.
u16 RunAndPoll(Bench& b, const BudgetCase& c, u32* used)
{
    const u32 row = Row(33, 0);
    switch (c.op) {
    case READ:
        b.PageRead(row, 0);
        break;
    case PROGRAM:
        b.Cmd(0x80);
        for (u8 a : {0, 0, static_cast<int>(row & 0xFF), static_cast<int>(row >> 8)})
            b.Addr(a);
        for (u32 i = 0; i < nand::kPageBytes; ++i)
            BusWrite16(map::kGangPort, static_cast<u16>(i & 0xFF));
        b.Cmd(0x10);
        break;
    case ERASE:
        b.Cmd(0x60);
        b.Addr(static_cast<u8>(row));
        b.Addr(static_cast<u8>(row >> 8));
        b.Cmd(0xD0);
        break;
    case RESET:
        b.Cmd(0xFF);
        break;
    }
    platform::IdleLoop(c.idleBefore);
    b.Cmd(0x70);
    if (c.op == PROGRAM || c.op == ERASE)
        b.Compare(0x00C0, 0xFF3E);
    else
        b.Compare(0x0040, 0xFFBF);
    u16 v = 0xF;
    for (*used = 1; *used <= c.polls; ++*used) {
        v = b.GangRead();
        if (!v)
            return 0;
        platform::IdleLoop(c.idleBetween);
    }
    return v;
}

struct PollBudgets : ::testing::TestWithParam<BudgetCase> {};

TEST_P(PollBudgets, CoverTypicalTimesAndRunOutOnAStuckChip)
{
    const BudgetCase& c = GetParam();
    {
        RigOptions o;
        o.timing = RigTiming_E::TYPICAL;
        Bench b(o);
        u32 used = 0;
        EXPECT_EQ(RunAndPoll(b, c, &used), 0) << c.name;
        EXPECT_GT(used, 1u) << "the chips were busy for a while";
        EXPECT_LT(used, c.polls) << "with room to spare";
    }
    {
        RigOptions o;
        o.timing = RigTiming_E::TYPICAL;
        Bench b(o);
        b.rig.Chip(2).AddFault(FaultRule::StuckBusy(c.stuck));
        u32 used = 0;
        EXPECT_EQ(RunAndPoll(b, c, &used), 0x4) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PollBudgets, ::testing::ValuesIn(kBudgets),
                         [](const ::testing::TestParamInfo<BudgetCase>& i) { return "case" + std::to_string(i.index); });

TEST(EngineBudgets, ResultPollsOutlastTheEngineAndItsTimeOut)
{
    struct EngineCase {
        bool program;
        u64 reads; // the driver's result polls
        bool stuck;
    };
    for (const EngineCase& c : {EngineCase{true, 1000001, false}, EngineCase{false, 100001, false},
                                EngineCase{true, 1000001, true}, EngineCase{false, 100001, true}}) {
        RigOptions o;
        o.timing = RigTiming_E::TYPICAL;
        Bench b(o);
        b.rig.Board().MutableConfig().skipPolls = false; // every read counted
        if (c.stuck)
            b.rig.Chip(1).AddFault(FaultRule::StuckBusy(c.program ? ChipOp_E::PROGRAM : ChipOp_E::READ));
        b.EngineSetup();
        const u32 rows[4] = {Row(8, 1), Row(8, 1), Row(8, 1), Row(8, 1)};
        b.AddressSet(0, rows);
        BusWrite32(SM_BRAM_ADDR, 0);
        b.Start(c.program ? 0x100 : 0x200, nand::kPageBytes);
        u32 last = 0;
        const u64 used = b.PollCtrl(c.reads, &last);
        if (!c.stuck) {
            EXPECT_LE(used, c.reads);
            EXPECT_GT(used, 100u);
        } else {
            // Reported as the DUT's time-out, not as a hung engine.
            EXPECT_EQ(used, c.reads + 1);
            EXPECT_EQ(last & 0xFF, 0x20u) << "program " << c.program;
        }
    }
}

TEST(IdleChips, FourChipsReadEverywhereCostAlmostNothing)
{
    Bench b;
    b.Compare(0xFFFF, 0xFF00);
    for (u32 block = 0; block < nand::kBlocks; ++block) {
        for (u32 page = 0; page < 2; ++page) {
            b.PageRead(Row(block, page), 2048);
            b.Cmd(0x00);
            ASSERT_EQ(b.GangRead(), 0) << block;
        }
    }
    u64 bytes = 0;
    for (int d = 0; d < 4; ++d)
        bytes += b.rig.Chip(d).StorageBytes();
    EXPECT_LT(bytes, 10u << 20);
    EXPECT_EQ(bytes, 0u);
}

} // namespace
