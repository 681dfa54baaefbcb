// The optional OTP area: reached only through its entry commands, left by a reset or a power
// loss, programmed bit by bit like the array and never erased; the array stays untouched.
#include "ChipScript.h"

#include <string>
#include <vector>

namespace {

using chiptest::Row;
using chiptest::RunScript;
using sim::ChipTiming;
using sim::NandChip;
using sim::OtpArea;
using sim::nand::kPageBytes;

// Gives each test a chip with instant timing and a four-page OTP area. While the area is entered,
// rows 2 to 5 address its pages; PeekOtpPage counts the same pages from 0, so row 3 is index 1.
struct ChipOtp : ::testing::Test {
    NandChip chip;
    void SetUp() override
    {
        // The virtual clock is shared by all chips in the process, so it is reset before the chip
        // is used.
        sim::ResetClock();
        chip.SetTiming(ChipTiming::Instant());
        OtpArea area;
        area.entry = {0x29, 0x17, 0x04, 0x19};
        area.firstRow = 2;
        area.pages = 4;
        chip.SetOtpArea(area);
    }
    std::vector<u8> OtpPage(u32 index)
    {
        std::vector<u8> p(kPageBytes);
        chip.PeekOtpPage(index, p.data());
        return p;
    }
    std::vector<u8> ArrayPage(u32 row)
    {
        std::vector<u8> p(kPageBytes);
        chip.PeekPage(row, p.data());
        return p;
    }
};

const char kEnter[] = "C29 C17 C04 C19 ";

TEST_F(ChipOtp, ProgramAndReadReachTheAreaOnlyAfterTheEntryCommands)
{
    // Program bytes 5A 3C at column 10 of OTP row 3, then read them back, then leave.
    RunScript(chip, std::string(kEnter) + "C80 P3,10 W5A W3C C10 Y C70 RE0");
    EXPECT_TRUE(chip.InOtpArea());
    // No entry commands this time: the program and the status read before it did not leave the
    // area, so this read still reaches OTP row 3.
    RunScript(chip, std::string("C00 P3,10 C30 Y R5A R3C RFF"));
    std::vector<u8> page = OtpPage(1);
    EXPECT_EQ(page[10], 0x5A);
    EXPECT_EQ(page[11], 0x3C);
    EXPECT_EQ(page[12], 0xFF);
    EXPECT_EQ(ArrayPage(3), std::vector<u8>(kPageBytes, 0xFF)) << "the array's row 3 is not the OTP row";
    // OTP data is held apart from the array and does not count as an allocated block.
    EXPECT_EQ(chip.AllocatedBlocks(), 0u);

    RunScript(chip, "CFF Y");
    EXPECT_FALSE(chip.InOtpArea());
    // The same address as before the reset now reads the array's row 3, which is still erased.
    RunScript(chip, "C00 P3,10 C30 Y RFF RFF");
    // The message is evaluated only when the check fails, so indexing the list is valid there: it
    // then has an entry.
    EXPECT_TRUE(chip.Violations().empty()) << chip.Violations()[0].text;
}

TEST_F(ChipOtp, ProgrammingOnlyClearsBitsAndEraseIsRefused)
{
    // The two programs combine as a bitwise AND: F0 & 3C = 30.
    RunScript(chip, std::string(kEnter) + "C80 P2,0 WF0 C10 Y C80 P2,0 W3F C10 Y");
    EXPECT_EQ(OtpPage(0)[0], 0x30);
    RunScript(chip, "C60 E0 CD0 Y");
    EXPECT_EQ(OtpPage(0)[0], 0x30);
    // ASSERT rather than EXPECT, because the next line indexes the first entry.
    ASSERT_EQ(chip.Violations().size(), 1u);
    EXPECT_NE(chip.Violations()[0].text.find("erase in the OTP area"), std::string::npos);
}

struct EntryCase {
    const char* name;
    const char* script; // followed by a program of 00 at OTP row 2, column 0
    bool entered;
};

TEST_F(ChipOtp, OnlyTheWholeSequenceInOrderEnters)
{
    // Order matters. The entered cases come first because they expect the array's row 2 still
    // erased, and the later ones program 00 there. In the second case the repeated 29h breaks the
    // match but also begins a new one; in the last, 70h is a valid command and still breaks the
    // sequence.
    const EntryCase cases[] = {
        {"whole", "C29 C17 C04 C19", true},
        {"restarted after a partial one", "C29 C17 C29 C17 C04 C19", true},
        {"missing the last", "C29 C17 C04", false},
        {"out of order", "C17 C29 C04 C19", false},
        {"broken by a status command", "C29 C17 C70 C04 C19", false},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One chip serves all cases, so the area is set again for each. The third case depends on
        // this: it expects FF in the OTP byte that the first two cleared to 00.
        SetUp();
        chip.ClearViolations();
        RunScript(chip, std::string(c.script) + " C80 P2,0 W00 C10 Y");
        EXPECT_EQ(chip.InOtpArea(), c.entered);
        // The program must land in exactly one place, the OTP page or the array page with the same
        // row number.
        EXPECT_EQ(OtpPage(0)[0], c.entered ? 0x00 : 0xFF);
        EXPECT_EQ(ArrayPage(2)[0], c.entered ? 0xFF : 0x00);
        // Leaves the OTP area, so that the next case starts outside it.
        RunScript(chip, "CFF Y");
    }
}

TEST_F(ChipOtp, RowsOutsideTheAreaAndPowerLoss)
{
    // The area covers rows 2 to 5, so row 6 is the first past it and row 1 the last before it. The
    // program and the read add one violation each, and the read gives FF.
    RunScript(chip, std::string(kEnter) + "C80 P6,0 W00 C10 Y C00 P1,0 C30 Y RFF");
    ASSERT_EQ(chip.Violations().size(), 2u);
    EXPECT_NE(chip.Violations()[0].text.find("outside the OTP area"), std::string::npos);
    EXPECT_EQ(chip.AllocatedBlocks(), 0u);
    // No reset was sent, so the chip is still in the area here and the power cycle alone has to
    // leave it.
    chip.SetPowered(false);
    chip.SetPowered(true);
    EXPECT_FALSE(chip.InOtpArea());
}

TEST_F(ChipOtp, RefusedAreas)
{
    OtpArea known;
    // 30h already confirms a page read, so it cannot also be an entry command.
    known.entry = {0x29, 0x30};
    known.pages = 1;
    EXPECT_THROW(chip.SetOtpArea(known), sim::ChipError);
    OtpArea none;
    none.pages = 1;
    EXPECT_THROW(chip.SetOtpArea(none), sim::ChipError);
    OtpArea past;
    past.entry = {0x29};
    // Two pages from the last row would end one row past the device.
    past.firstRow = sim::nand::kPages - 1;
    past.pages = 2;
    EXPECT_THROW(chip.SetOtpArea(past), sim::ChipError);
    std::vector<u8> page(kPageBytes);
    // The fixture's area has indexes 0 to 3, so 4 is the first one refused.
    EXPECT_THROW(chip.PeekOtpPage(4, page.data()), sim::ChipError);
}

TEST(ChipWithoutOtp, EntryCommandsAreUnknown)
{
    sim::ResetClock();
    NandChip chip;
    chip.SetTiming(ChipTiming::Instant());
    // Only 29h is refused. The program after it runs normally and reaches the array's row 2.
    RunScript(chip, "C29 C80 P2,0 W00 C10 Y");
    EXPECT_FALSE(chip.InOtpArea());
    ASSERT_EQ(chip.Violations().size(), 1u);
    EXPECT_NE(chip.Violations()[0].text.find("unknown command 29h"), std::string::npos);
    std::vector<u8> page(kPageBytes);
    chip.PeekPage(Row(0, 2), page.data());
    EXPECT_EQ(page[0], 0x00);
}

} // namespace
