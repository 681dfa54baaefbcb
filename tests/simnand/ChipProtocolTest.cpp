// The chip's answer to command sequences, cycle by cycle.
#include "ChipScript.h"

#include <vector>

namespace {

using chiptest::RunScript;
using sim::ChipTiming;
using sim::NandChip;

// One row of the table. The script checks the bytes and status values itself; the row adds the
// exact number of violations it must leave. In the scripts, status E0 means ready and not
// protected, and 60 is the same with the write-protect bit, 80h, cleared.
struct ProtocolCase {
    const char* name;
    const char* script;
    size_t violations;
    bool writeProtect;
    s32 presetZeroRow; // a page set to 0x00 before the script, -1 for none
};

// Rows: 69 = block 1 page 5, 64 = block 1 page 0, 127 = block 1 page 63, 128 = block 2 page 0.
const ProtocolCase kProtocol[] = {
    {"read ID gives maker, device and extra bytes, then repeats", "C90 A00 REC RF1 R00 R95 R40 REC", 0, false, -1},
    {"reset leaves the chip ready and unprotected", "CFF C70 RE0 RE0", 0, false, -1},
    {"erased page reads FF", "C00 P69,100 C30 C70 RE0 C00 RFF RFF", 0, false, -1},
    {"program then read back", "C80 P69,0 W12 W34 C10 C70 RE0 C00 P69,0 C30 R12 R34 RFF", 0, false, -1},
    {"program at a column leaves the bytes before it erased", "C80 P69,10 WAB C10 C00 P69,9 C30 RFF RAB RFF", 0, false, -1},
    {"a second program only clears bits", "C80 P69,0 WF0 C10 C80 P69,0 W3C C10 C00 P69,0 C30 R30", 0, false, -1},
    {"the spare area through the column high cycle", "C80 P69,2048 W00 C10 C00 P69,2047 C30 RFF R00 RFF", 0, false, -1},
    {"erase returns a page to FF", "C80 P69,0 W00 C10 C60 E64 CD0 C70 RE0 C00 P69,0 C30 RFF", 0, false, -1},
    {"erase ignores the page bits of its row", "C80 P69,0 W00 C10 C60 E127 CD0 C00 P69,0 C30 RFF", 0, false, -1},
    {"erase touches only its own block", "C80 P69,0 W00 C10 C60 E128 CD0 C00 P69,0 C30 R00", 0, false, -1},
    {"a read set-up abandoned by 70h, then 00h", "C70 RE0 C00 P0,0 C70 RE0 C00", 0, false, -1},
    {"00h after 70h resumes data output where it stood",
     "C80 P69,0 W11 W22 W33 C10 C00 P69,0 C30 R11 C70 RE0 C00 R22 R33", 0, false, -1},
    {"30h after a bare 00h reads the stored address again", "C80 P69,0 W11 W22 C10 C00 P69,1 C30 R22 RFF C00 C30 R22", 0, false, -1},
    {"an unknown command is refused and changes nothing", "C80 P69,0 W11 C85 W22 C10 C00 P69,0 C30 R11 R22", 1, false, -1},
    {"an address cycle nothing expects", "CFF A05", 1, false, -1},
    {"a data-in cycle outside a program", "CFF W05", 1, false, -1},
    {"data in and out past the page's end", "C80 P69,2111 W5A W77 C10 C00 P69,2111 C30 R5A RFF", 2, false, -1},
    {"30h without an address", "CFF C30", 1, false, -1},
    {"10h after an unfinished address programs nothing", "C80 A00 A00 C10 C00 P0,0 C30 RFF", 1, false, -1},
    {"D0h without an erase set-up", "CFF CD0", 1, false, -1},
    {"a read with nothing to output", "RFF", 1, false, -1},
    {"read ID with another address still answers", "C90 A20 REC", 1, false, -1},
    {"a column past the page", "C00 P69,2200 C30 RFF", 2, false, -1},
    {"70h inside a program set-up abandons it", "C80 P69,0 W00 C70 RE0 C10 C00 P69,0 C30 RFF", 2, false, -1},
    {"program refused under WP#", "C80 P69,0 W00 C10 C70 R60 C00 P69,0 C30 RFF", 0, true, -1},
    {"erase refused under WP#", "C60 E64 CD0 C70 R60 C00 P64,0 C30 R00", 0, true, 64},
};

// Instant timing lets a script go from a confirm command straight to the next cycle without
// advancing the clock.
struct ChipProtocol : ::testing::TestWithParam<ProtocolCase> {
    NandChip chip;
    void SetUp() override
    {
        sim::ResetClock();
        chip.SetTiming(ChipTiming::Instant());
    }
};

TEST_P(ChipProtocol, AnswersTheSequence)
{
    const ProtocolCase& c = GetParam();
    // The preset gives the refused erase something to destroy. On an erased page FF would be read
    // whether or not the erase ran; with zeros stored, reading 00 proves that it did not.
    if (c.presetZeroRow >= 0) {
        std::vector<u8> zeros(sim::nand::kPageBytes, 0);
        // Poked before write protection is set, and without any bus cycles that the script would
        // have to account for.
        chip.PokePage(static_cast<u32>(c.presetZeroRow), zeros.data());
    }
    chip.SetWriteProtect(c.writeProtect);
    RunScript(chip, c.script);
    EXPECT_EQ(chip.Violations().size(), c.violations) << chiptest::Violations(chip);
}

INSTANTIATE_TEST_SUITE_P(Sequences, ChipProtocol, ::testing::ValuesIn(kProtocol),
                         [](const ::testing::TestParamInfo<ProtocolCase>& info) {
                             // Test names may hold only letters, digits and underscores. CaseName
                             // joins the words with underscores and drops a trailing sign: "erase
                             // refused under WP#" becomes erase_refused_under_WP. Descriptions
                             // must therefore still differ after that.
                             return chiptest::CaseName(info.param.name);
                         });

// Busy times in virtual time, with the data-sheet timing.
struct TimingCase {
    const char* name;
    const char* script;
    size_t violations;
};

// Each busy time is pinned from both sides: after T24999 the read is still busy, and T1 more,
// 25000 ns in all, makes it ready. Bus cycles take no virtual time themselves. A reset's time
// counts from the reset, not from the operation it aborts. In the last row only column 0 holds 00,
// so reading 00 after the FF shows that the read while busy did not move the column.
const TimingCase kTiming[] = {
    {"page read busy for tR", "C00 P69,0 C30 B C70 R80 T24999 B R80 T1 Y RE0 C00 RFF", 0},
    {"program busy for tPROG", "C80 P69,0 W00 C10 B T199999 B T1 Y C70 RE0", 0},
    {"erase busy for tBERS", "C60 E64 CD0 B T1499999 B T1 Y C70 RE0", 0},
    {"reset while idle busy for 5 us", "CFF B T4999 B T1 Y", 0},
    {"reset aborting a program busy for 10 us", "C80 P69,0 W00 C10 T1000 CFF B T9999 B T1 Y", 0},
    {"reset aborting an erase busy for 500 us", "C60 E64 CD0 T1000 CFF B T499999 B T1 Y", 0},
    {"only 70h and FFh are taken while busy", "C80 P69,0 W00 C10 C90 A00 C70 R80 T200000 RE0 C00 P69,0 C30 T25000 R00", 2},
    {"a data read while busy gives FF", "C80 P69,0 W00 C10 T200000 C00 P69,0 C30 RFF T25000 R00", 1},
};

struct ChipTimingTable : ::testing::TestWithParam<TimingCase> {
    NandChip chip;
    // No timing is set, so the chip keeps its default, the data-sheet times this table expects.
    void SetUp() override { sim::ResetClock(); }
};

TEST_P(ChipTimingTable, BusyForItsTime)
{
    RunScript(chip, GetParam().script);
    EXPECT_EQ(chip.Violations().size(), GetParam().violations) << chiptest::Violations(chip);
}

INSTANTIATE_TEST_SUITE_P(Datasheet, ChipTimingTable, ::testing::ValuesIn(kTiming),
                         [](const ::testing::TestParamInfo<TimingCase>& info) {
                             return chiptest::CaseName(info.param.name);
                         });

TEST(ChipTiming, ReadyAtNsTellsWhenTheOperationEnds)
{
    sim::ResetClock();
    NandChip chip;
    EXPECT_EQ(chip.ReadyAtNs(), 0u);
    // Starting at 1000 ns shows that ReadyAtNs is a point on the clock and not a duration: the
    // erase ends at 1501000.
    sim::AdvanceNs(1000);
    chip.BlockErase(chiptest::Row(3, 0));
    EXPECT_EQ(chip.ReadyAtNs(), 1000u + 1500000u);
    chip.SetTimingOverride(sim::ChipOp_E::PROGRAM, 3, 7, 777);
    // The erase has 1500000 ns to run, so the chip becomes ready just as the program is issued.
    sim::AdvanceNs(1500000);
    std::vector<u8> page(sim::nand::kPageBytes, 0);
    chip.PageProgram(chiptest::Row(3, 7), 0, page.data(), 16);
    EXPECT_EQ(chip.ReadyAtNs(), sim::NowNs() + 777);
    sim::AdvanceNs(777);
    chip.PageProgram(chiptest::Row(3, 8), 0, page.data(), 16);
    EXPECT_EQ(chip.ReadyAtNs(), sim::NowNs() + 200000) << "the override is for page 7 only";
}

TEST(ChipTiming, InstantTimingIsReadyAtOnce)
{
    sim::ResetClock();
    NandChip chip;
    chip.SetTiming(ChipTiming::Instant());
    // Each Y directly follows a confirm or reset with no T between them, so one nanosecond of busy
    // time would fail it.
    RunScript(chip, "C80 P69,0 W5A C10 Y C70 RE0 C00 P69,0 C30 Y R5A C60 E64 CD0 Y CFF Y");
    EXPECT_TRUE(chip.Violations().empty()) << chiptest::Violations(chip);
}

// The engine's page-level calls and the processor's byte cycles leave the chips alike.
TEST(ChipPageLevel, SameEffectsAsTheCycles)
{
    sim::ResetClock();
    // Both chips run on the one virtual clock, so a single advance finishes the operation on each.
    NandChip byCycles, byPages;
    std::vector<u8> data(sim::nand::kPageBytes);
    // The step of 7 is odd, so the pattern repeats only every 256 columns and a read from a wrong
    // nearby column shows up.
    for (u32 i = 0; i < data.size(); i++)
        data[i] = static_cast<u8>(i * 7 + 3);
    // Rows 128 and 129 share block 2, which is erased later. The last row, 65535, keeps its data
    // and sets every bit of both row cycles.
    const u32 rows[] = {chiptest::Row(2, 0), chiptest::Row(2, 1), chiptest::Row(1023, 63)};

    for (u32 row : rows) {
        byPages.PageProgram(row, 0, data.data(), sim::nand::kPageBytes);
        byCycles.CommandCycle(0x80);
        // Two column cycles, then two row cycles, low byte first: row 129 is sent as 00 00 81 00.
        for (u8 a : {u8(0), u8(0), u8(row), u8(row >> 8)})
            byCycles.AddressCycle(a);
        for (u8 d : data)
            byCycles.DataInCycle(d);
        byCycles.CommandCycle(0x10);
        sim::AdvanceNs(200000);
        EXPECT_EQ(byPages.StatusRead(), byCycles.StatusRead());
    }
    // Row 137 is a page that was never programmed. The erase still clears all of block 2, and with
    // it the first two rows.
    byPages.BlockErase(chiptest::Row(2, 9));
    byCycles.CommandCycle(0x60);
    byCycles.AddressCycle(u8(chiptest::Row(2, 9)));
    byCycles.AddressCycle(u8(chiptest::Row(2, 9) >> 8));
    byCycles.CommandCycle(0xD0);
    sim::AdvanceNs(1500000);

    byPages.PageRead(rows[2], 100);
    byCycles.CommandCycle(0x00);
    for (u8 a : {u8(100), u8(0), u8(rows[2]), u8(rows[2] >> 8)})
        byCycles.AddressCycle(a);
    byCycles.CommandCycle(0x30);
    sim::AdvanceNs(25000);
    std::vector<u8> a(64), b(64);
    // One call for 64 bytes must return and count the same as 64 single cycles.
    byPages.DataOut(a.data(), 64);
    for (u8& x : b)
        x = byCycles.DataOutCycle();
    EXPECT_EQ(a, b);
    // Column 100 holds 100 * 7 + 3 = 703, which is BF in a byte. Comparing with the source also
    // rules out both chips being wrong in the same way.
    EXPECT_EQ(a[0], data[100]);

    EXPECT_EQ(byPages.AllocatedBlocks(), byCycles.AllocatedBlocks());
    // The first two rows compare pages and program counts after an erase, the third a page that
    // still holds data.
    for (u32 row : {rows[0], rows[1], rows[2]}) {
        std::vector<u8> pa(sim::nand::kPageBytes), pb(sim::nand::kPageBytes);
        byPages.PeekPage(row, pa.data());
        byCycles.PeekPage(row, pb.data());
        EXPECT_EQ(pa, pb) << "row " << row;
        EXPECT_EQ(byPages.ProgramCount(row), byCycles.ProgramCount(row));
    }
    const sim::ChipCounters& ca = byPages.Counters();
    const sim::ChipCounters& cb = byCycles.Counters();
    // Page-level calls must count the cycles they stand for. Apart from the status reads, each
    // chip has 3 * 2 + 2 + 2 = 10 command cycles, 3 * 4 + 2 + 4 = 18 address cycles, 3 * 2112 =
    // 6336 data-in cycles and 64 data-out cycles.
    EXPECT_EQ(ca.commandCycles, cb.commandCycles);
    EXPECT_EQ(ca.addressCycles, cb.addressCycles);
    EXPECT_EQ(ca.dataInCycles, cb.dataInCycles);
    EXPECT_EQ(ca.dataOutCycles, cb.dataOutCycles);
    EXPECT_TRUE(byPages.Violations().empty()) << chiptest::Violations(byPages);
    EXPECT_TRUE(byCycles.Violations().empty()) << chiptest::Violations(byCycles);
}

} // namespace
