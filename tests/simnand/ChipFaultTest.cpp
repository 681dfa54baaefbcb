// Each injected fault does what it says, and nothing more.
#include "ChipScript.h"

#include <vector>

namespace {

using chiptest::Row;
using chiptest::RunScript;
using sim::ChipOp_E;
using sim::ChipTiming;
using sim::FactoryErase_E;
using sim::FactoryMark;
using sim::FaultEffect_E;
using sim::FaultRule;
using sim::NandChip;
using sim::nand::kPageBytes;

// Injects faults into a simulated NAND chip and compares the status byte, the page a read command
// returns and the array itself. Most tests add a rule, run operations through the fixture or a
// command script, then check that the chosen page or block shows the damage and its neighbours do
// not. Time is a shared virtual clock, so the fixture resets it and picks instant timing; tests
// that cut an operation short switch to datasheet timing first. Rules stay on the chip until
// cleared, so loops over cases clear them or move on to a fresh block.
std::vector<u8> Pattern(u32 seed)
{
    std::vector<u8> p(kPageBytes);
    for (u32 i = 0; i < kPageBytes; i++)
        p[i] = static_cast<u8>((i * 31 + seed * 17) ^ 0x5A);
    return p;
}

// Takes the page straight from the array without a read command, so faults that act on reads do
// not show. Set against ReadBack, it tells a flip on the way out from a corrupted page.
std::vector<u8> Peek(const NandChip& chip, u32 row)
{
    std::vector<u8> p(kPageBytes);
    chip.PeekPage(row, p.data());
    return p;
}

std::vector<u8> ReadBack(NandChip& chip, u32 row)
{
    chip.PageRead(row, 0);
    // Waits only while the chip is still busy; a ready time already in the past must not turn into
    // a step below zero.
    sim::AdvanceNs(chip.ReadyAtNs() > sim::NowNs() ? chip.ReadyAtNs() - sim::NowNs() : 0);
    std::vector<u8> p(kPageBytes);
    chip.DataOut(p.data(), kPageBytes);
    return p;
}

u32 BitsDiffering(const std::vector<u8>& a, const std::vector<u8>& b)
{
    u32 n = 0;
    // x &= x - 1 drops the lowest set bit, so the inner loop runs once per differing bit: 0x0C
    // becomes 0x08, then 0, and counts 2. b must be at least as long as a.
    for (size_t i = 0; i < a.size(); i++)
        for (u8 x = a[i] ^ b[i]; x; x &= x - 1)
            n++;
    return n;
}

struct ChipFaults : ::testing::Test {
    NandChip chip;
    void SetUp() override
    {
        sim::ResetClock();
        // Program and Erase read the status without waiting, which gives the final result only
        // because operations take no time here.
        chip.SetTiming(ChipTiming::Instant());
    }
    u8 Program(u32 row, const std::vector<u8>& data)
    {
        chip.PageProgram(row, 0, data.data(), kPageBytes);
        return chip.StatusRead();
    }
    u8 Erase(u32 block)
    {
        chip.BlockErase(Row(block, 0));
        return chip.StatusRead();
    }
};

// bytesWritten is how much of the data reaches the array, counted from column 0; extraZeros is how
// many further bits end up cleared.
struct ProgramFailCase {
    FaultEffect_E effect;
    u32 bytesWritten;
    u32 extraZeros;
};

TEST_F(ChipFaults, ProgramFailAtAPageReportsFailAndLeavesWhatItSays)
{
    const ProgramFailCase cases[] = {
        {FaultEffect_E::NOT_DONE, 0, 0},
        {FaultEffect_E::PARTLY_DONE, kPageBytes / 2, 0},
        {FaultEffect_E::EXTRA_ZEROS, kPageBytes, 5},
    };
    // A new block per case, because programming only clears bits: a page used by the case before
    // would not start as 0xFF.
    u32 block = 7;
    for (const ProgramFailCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.effect));
        chip.ClearFaults();
        FaultRule r = FaultRule::ProgramFail(static_cast<s32>(block), 3, c.effect);
        r.bits = c.extraZeros;
        chip.AddFault(r);
        const std::vector<u8> data = Pattern(block);
        EXPECT_EQ(Program(Row(block, 2), data), 0xE0) << "another page of the block";
        EXPECT_EQ(Program(Row(block, 3), data), 0xE1);
        std::vector<u8> got = Peek(chip, Row(block, 3));
        std::vector<u8> expect(kPageBytes, 0xFF);
        for (u32 i = 0; i < c.bytesWritten; i++)
            expect[i] = data[i];
        // Keeps the bits that are 1 in the array but 0 in the expected page: 0x1F against 0x0F
        // leaves 0x10 and fails, 0x0F against 0x1F leaves 0. With the count below, this proves
        // that every difference is an extra zero.
        for (u32 i = 0; i < kPageBytes; i++)
            EXPECT_EQ(got[i] & ~expect[i] & 0xFF, 0) << "only bits the data cleared, and more, at " << i;
        EXPECT_EQ(BitsDiffering(got, expect), c.extraZeros);
        EXPECT_EQ(Program(Row(block, 4), data), 0xE0) << "the next page programs again";
        block++;
    }
}

TEST_F(ChipFaults, NthAndTimesPickTheOperations)
{
    // -1 matches any block and any page. Matching goes on after the one permitted firing, so five
    // programs give matched 5 and fired 1.
    chip.AddFault(FaultRule::ProgramFail(-1, -1).Nth(3).Times(1));
    const std::vector<u8> data = Pattern(1);
    std::vector<unsigned> statuses;
    for (u32 p = 0; p < 5; p++)
        statuses.push_back(Program(Row(20, p), data));
    EXPECT_EQ(statuses, (std::vector<unsigned>{0xE0, 0xE0, 0xE1, 0xE0, 0xE0}));
    EXPECT_EQ(chip.Faults()[0].matched, 5u);
    EXPECT_EQ(chip.Faults()[0].fired, 1u);
}

TEST_F(ChipFaults, EraseFailLeavesTheBlockOrHalfOfIt)
{
    for (u32 p = 0; p < 64; p++) {
        Program(Row(12, p), Pattern(p));
        Program(Row(13, p), Pattern(p));
    }
    chip.AddFault(FaultRule::EraseFail(12));
    chip.AddFault(FaultRule::EraseFail(13, FaultEffect_E::PARTLY_DONE));
    EXPECT_EQ(Erase(12), 0xE1);
    EXPECT_EQ(Erase(13), 0xE1);
    for (u32 p = 0; p < 64; p++) {
        EXPECT_EQ(Peek(chip, Row(12, p)), Pattern(p)) << p;
        // Half an erase covers pages 0 to 31 and takes their program counts back to 0; pages 32 to
        // 63 keep both data and count.
        EXPECT_EQ(Peek(chip, Row(13, p)), p < 32 ? std::vector<u8>(kPageBytes, 0xFF) : Pattern(p)) << p;
        EXPECT_EQ(chip.ProgramCount(Row(13, p)), p < 32 ? 0 : 1) << p;
    }
    EXPECT_EQ(Erase(14), 0xE0);
}

struct StuckCase {
    ChipOp_E op;
    const char* start; // the script that starts the operation
};

TEST_F(ChipFaults, StuckBusyNeverEndsUntilReset)
{
    const StuckCase cases[] = {
        {ChipOp_E::READ, "C00 P69,0 C30"},
        {ChipOp_E::PROGRAM, "C80 P69,0 W00 C10"},
        {ChipOp_E::ERASE, "C60 E64 CD0"},
    };
    for (const StuckCase& c : cases) {
        SCOPED_TRACE(c.start);
        chip.ClearFaults();
        // The scripts work in block 1: row 69 is 1 * 64 + 5. Times(1) uses the rule up on the
        // first start, so the same start after the reset must finish.
        chip.AddFault(FaultRule::StuckBusy(c.op, 1).Times(1));
        RunScript(chip, c.start);
        // Status 0x80 is busy (bits 6 and 5 clear) and not write protected (bit 7 set). It must
        // hold even after a full virtual second.
        RunScript(chip, "T1000000000 B C70 R80 CFF Y C70 RE0");
        EXPECT_NE(chip.ReadyAtNs(), sim::nand::kNeverNs);
        RunScript(chip, c.start);
        RunScript(chip, "Y C70 RE0");
    }
    EXPECT_TRUE(chip.Violations().empty()) << chiptest::Violations(chip);
}

TEST_F(ChipFaults, StuckResetNeedsAPowerCycle)
{
    chip.AddFault(FaultRule::StuckBusy(ChipOp_E::RESET));
    RunScript(chip, "CFF T1000000000 B CFF B C70 R80");
    EXPECT_EQ(chip.ReadyAtNs(), sim::nand::kNeverNs);
    // A second reset command did not free the chip. The rule is still in place after the power
    // cycle, but the script that follows sends no reset that could trigger it.
    chip.SetPowered(false);
    chip.SetPowered(true);
    RunScript(chip, "Y C70 RE0");
}

TEST_F(ChipFaults, StuckAlwaysSticksEveryTime)
{
    chip.AddFault(FaultRule::StuckBusy(ChipOp_E::READ, 1, 5));
    for (int i = 0; i < 3; i++)
        RunScript(chip, "C00 P69,0 C30 T1000000 B CFF Y");
    // Row 70 is page 6 of the same block, which the rule for page 5 must leave alone.
    RunScript(chip, "C00 P70,0 C30 Y");
}

TEST_F(ChipFaults, TransientBitFlipsChangeTheReadNotTheArray)
{
    const std::vector<u8> data = Pattern(9);
    Program(Row(9, 2), data);
    Program(Row(9, 3), data);
    chip.AddFault(FaultRule::ReadBitFlips(9, 2, 3));
    std::vector<u8> first = ReadBack(chip, Row(9, 2));
    EXPECT_EQ(BitsDiffering(first, data), 3u);
    EXPECT_EQ(ReadBack(chip, Row(9, 2)), first) << "the same bits on every read";
    EXPECT_EQ(Peek(chip, Row(9, 2)), data);
    EXPECT_EQ(ReadBack(chip, Row(9, 3)), data);

    chip.ClearFaults();
    chip.AddFault(FaultRule::ReadBitFlips(9, 2, 3, true, 2));
    EXPECT_NE(ReadBack(chip, Row(9, 2)), first) << "another seed, other bits";
}

TEST_F(ChipFaults, BitFlipsStayInTheirColumns)
{
    const std::vector<u8> data = Pattern(4);
    Program(Row(9, 5), data);
    chip.AddFault(FaultRule::ReadBitFlips(9, 5, 16, true, 7).Within(512, 512));
    // A span of 0 reaches to the end of the page: from column 2110 that is two bytes, or 16 bits,
    // so the 100 flips asked for stop at 16. Page 6 was not programmed, so its flipped bits read
    // as zeros.
    chip.AddFault(FaultRule::ReadBitFlips(9, 6, 100, true, 7).Within(2110, 0));
    std::vector<u8> got = ReadBack(chip, Row(9, 5));
    EXPECT_EQ(BitsDiffering(got, data), 16u);
    for (u32 i = 0; i < kPageBytes; i++) {
        if (i < 512 || i >= 1024) {
            ASSERT_EQ(got[i], data[i]) << i;
        }
    }
    got = ReadBack(chip, Row(9, 6));
    EXPECT_EQ(got[2110], 0x00);
    EXPECT_EQ(got[2111], 0x00);
    EXPECT_EQ(BitsDiffering(got, std::vector<u8>(kPageBytes, 0xFF)), 16u) << "at most every bit of the range";
}

TEST_F(ChipFaults, StoredBitFlipsCorruptTheProgrammedPage)
{
    // With false the flips go into the array when the page is programmed, so the rule has to be
    // added first. A read then shows the same 4 wrong bits and adds none.
    chip.AddFault(FaultRule::ReadBitFlips(9, 2, 4, false));
    const std::vector<u8> data = Pattern(3);
    EXPECT_EQ(Program(Row(9, 2), data), 0xE0);
    EXPECT_EQ(BitsDiffering(Peek(chip, Row(9, 2)), data), 4u);
    EXPECT_EQ(BitsDiffering(ReadBack(chip, Row(9, 2)), data), 4u);
}

TEST_F(ChipFaults, MissingChipSeesNothingAndFloats)
{
    chip.SetPresent(false);
    RunScript(chip, "C90 A00 RFF RFF Y C80 P69,0 W00 C10 Y C70 RFF");
    const sim::ChipCounters& c = chip.Counters();
    EXPECT_EQ(c.commandCycles + c.addressCycles + c.dataInCycles + c.dataOutCycles, 0u);
    EXPECT_EQ(chip.AllocatedBlocks(), 0u);
    EXPECT_TRUE(chip.Violations().empty());
}

TEST_F(ChipFaults, WrongIdIsWhatTheChipAnswers)
{
    const u8 id[] = {0xEC, 0xDA, 0x10};
    chip.SetId(id, 3);
    // Reading past the last ID byte starts again at the first, here after three bytes and below
    // after twelve.
    RunScript(chip, "C90 A00 REC RDA R10 REC");
    // One element longer than the ID, so that the refused length of 13 still lies inside the
    // array.
    u8 twelve[13] = {0xEC, 0xF1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    chip.SetId(twelve, 12);
    RunScript(chip, "C90 A00 REC RF1 R01 R02 R03 R04 R05 R06 R07 R08 R09 R0A REC");
    EXPECT_THROW(chip.SetId(twelve, 0), sim::ChipError);
    EXPECT_THROW(chip.SetId(twelve, 13), sim::ChipError);
}

TEST_F(ChipFaults, WpStuckLowRefusesProgramAndErase)
{
    chip.SetWpStuckLow(true);
    // 0x60 is ready with bit 7 clear, meaning write protected. The fail bit stays clear too, so a
    // caller that tests only that bit would miss the refusal.
    EXPECT_EQ(Program(Row(4, 0), Pattern(0)), 0x60);
    EXPECT_EQ(Peek(chip, Row(4, 0)), std::vector<u8>(kPageBytes, 0xFF));
    chip.SetWpStuckLow(false);
    Program(Row(4, 0), Pattern(0));
    chip.SetWpStuckLow(true);
    EXPECT_EQ(Erase(4), 0x60);
    EXPECT_EQ(Peek(chip, Row(4, 0)), Pattern(0));
}

TEST_F(ChipFaults, FactoryMarksSitAtColumn2048OfTheirPages)
{
    // Without further settings a mark puts 0x00 on pages 0 and 1. pageMask has one bit per page,
    // so 0x1 below leaves page 1 at 0xFF.
    FactoryMark both;
    both.block = 5;
    FactoryMark firstOnly;
    firstOnly.block = 6;
    firstOnly.pageMask = 0x1;
    firstOnly.value = 0xF0;
    chip.AddFactoryBadBlock(both);
    chip.AddFactoryBadBlock(firstOnly);
    RunScript(chip, "C00 P320,2047 C30 RFF R00 RFF C00 P321,2048 C30 R00 C00 P322,2048 C30 RFF");
    RunScript(chip, "C00 P384,2048 C30 RF0 C00 P385,2048 C30 RFF C00 P448,2048 C30 RFF");
    EXPECT_EQ(chip.AllocatedBlocks(), 0u) << "marks cost no block";
    // Programming cannot set the mark's bits again.
    EXPECT_EQ(Program(Row(5, 0), std::vector<u8>(kPageBytes, 0x55)), 0xE0);
    EXPECT_EQ(Peek(chip, Row(5, 0))[2048], 0x00);
    EXPECT_EQ(Peek(chip, Row(5, 0))[2047], 0x55);
}

TEST_F(ChipFaults, EraseOfAFactoryBadBlockDoesWhatItsMarkSays)
{
    struct {
        FactoryErase_E erase;
        unsigned status;
        u8 markAfter;
    } cases[] = {
        {FactoryErase_E::CLEARS_MARK, 0xE0, 0xFF},
        {FactoryErase_E::FAILS, 0xE1, 0x00},
        {FactoryErase_E::KEEPS_MARK, 0xE0, 0x00},
    };
    u32 block = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(block);
        FactoryMark m;
        m.block = block;
        m.erase = c.erase;
        chip.AddFactoryBadBlock(m);
        // Taken after the mark is added and before page 5 is programmed. A successful erase must
        // come back to this count, even when the mark survives; a failed one keeps the block for
        // its data.
        const u32 before = chip.AllocatedBlocks();
        Program(Row(block, 5), Pattern(5));
        EXPECT_EQ(Erase(block), c.status);
        EXPECT_EQ(Peek(chip, Row(block, 0))[2048], c.markAfter);
        EXPECT_EQ(Peek(chip, Row(block, 1))[2048], c.markAfter);
        EXPECT_EQ(Peek(chip, Row(block, 5)), c.erase == FactoryErase_E::FAILS ? Pattern(5) : std::vector<u8>(kPageBytes, 0xFF));
        EXPECT_EQ(chip.AllocatedBlocks(), before + (c.erase == FactoryErase_E::FAILS ? 1 : 0));
        block++;
    }
}

TEST_F(ChipFaults, SeededFactoryBadBlocksAreRepeatable)
{
    NandChip other;
    std::vector<u32> a = chip.AddRandomFactoryBadBlocks(42, 20);
    std::vector<u32> b = other.AddRandomFactoryBadBlocks(42, 20);
    EXPECT_EQ(a, b);
    EXPECT_LE(a.size(), 20u);
    NandChip third;
    EXPECT_NE(third.AddRandomFactoryBadBlocks(43, 20), a);
    for (u32 block : a) {
        EXPECT_NE(block, 0u);
        EXPECT_EQ(Peek(chip, Row(block, 0))[2048], 0x00) << block;
        EXPECT_EQ(Peek(chip, Row(block, 1))[2048], 0x00) << block;
    }
    EXPECT_EQ(chip.AllocatedBlocks(), 0u);
    // Blocks run from 0 to 1023, so 1024 is the first one refused.
    EXPECT_THROW(chip.AddFactoryBadBlock(FactoryMark{1024, 3, 0, FactoryErase_E::CLEARS_MARK, false}), sim::ChipError);
}

TEST_F(ChipFaults, PowerLossLeavesTheRunningOperationPartlyDone)
{
    chip.SetTiming(ChipTiming::Datasheet());
    const std::vector<u8> zeros(kPageBytes, 0x00);
    chip.PageProgram(Row(2, 0), 0, zeros.data(), kPageBytes);
    sim::AdvanceNs(100000); // half of tPROG
    chip.SetPowered(false);
    RunScript(chip, "Y RFF");
    chip.SetPowered(true);
    std::vector<u8> got = Peek(chip, Row(2, 0));
    for (u32 i = 0; i < kPageBytes; i++)
        ASSERT_EQ(got[i], i < kPageBytes / 2 ? 0x00 : 0xFF) << i;
    RunScript(chip, "Y C70 RE0");

    // Fills the block directly in the array, which takes no virtual time. After a quarter of the
    // erase, 64 / 4 = 16 pages are blank.
    for (u32 p = 0; p < 64; p++)
        chip.PokePage(Row(3, p), zeros.data());
    chip.BlockErase(Row(3, 0));
    sim::AdvanceNs(375000); // a quarter of tBERS
    chip.SetPowered(false);
    chip.SetPowered(true);
    for (u32 p = 0; p < 64; p++)
        EXPECT_EQ(Peek(chip, Row(3, p))[100], p < 16 ? 0xFF : 0x00) << p;
}

TEST_F(ChipFaults, PowerOffForgetsACommandHalfWayThrough)
{
    RunScript(chip, "C80 P69,0 W00");
    chip.SetPowered(false);
    chip.SetPowered(true);
    // The confirm command finds no program pending after the power cycle. That is the one
    // violation, and the page still reads as erased.
    RunScript(chip, "C10 C00 P69,0 C30 RFF");
    EXPECT_EQ(chip.Violations().size(), 1u) << chiptest::Violations(chip);
}

TEST_F(ChipFaults, ResetAbortingAnEraseLeavesItPartlyDone)
{
    chip.SetTiming(ChipTiming::Datasheet());
    const std::vector<u8> zeros(kPageBytes, 0x00);
    for (u32 p = 0; p < 64; p++)
        chip.PokePage(Row(3, p), zeros.data());
    chip.BlockErase(Row(3, 0));
    sim::AdvanceNs(750000);
    // Half of the erase time has passed, so 32 pages are blank. The status after the reset is
    // 0xE0: an aborted erase is not reported as failed.
    RunScript(chip, "CFF B T500000 Y C70 RE0");
    for (u32 p = 0; p < 64; p++)
        EXPECT_EQ(Peek(chip, Row(3, p))[0], p < 32 ? 0xFF : 0x00) << p;
}

TEST_F(ChipFaults, ProgrammingRulesOfTheDeviceAreWatched)
{
    const std::vector<u8> data(16, 0x00);
    chip.PageProgram(Row(1, 5), 0, data.data(), 16);
    // Pages of a block are to be programmed in ascending order, so page 3 after page 5 is a
    // violation.
    chip.PageProgram(Row(1, 3), 0, data.data(), 16);
    ASSERT_EQ(chip.Violations().size(), 1u);
    EXPECT_NE(chip.Violations()[0].text.find("page 3 programmed after page 5"), std::string::npos);
    chip.ClearViolations();
    for (u32 i = 0; i < 4; i++)
        chip.PageProgram(Row(2, 0), i * 16, data.data(), 16);
    EXPECT_TRUE(chip.Violations().empty()) << chiptest::Violations(chip);
    // Four programs of one page pass without complaint. The fifth is reported but still carried
    // out, as the count of 5 shows.
    chip.PageProgram(Row(2, 0), 64, data.data(), 16);
    ASSERT_EQ(chip.Violations().size(), 1u);
    EXPECT_NE(chip.Violations()[0].text.find("5 times"), std::string::npos);
    EXPECT_EQ(chip.ProgramCount(Row(2, 0)), 5);
}

} // namespace
