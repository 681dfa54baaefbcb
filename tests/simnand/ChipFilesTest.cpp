// Saving and loading a chip, byte for byte, and refusing files that are not a chip's.
#include "ChipScript.h"

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using chiptest::Row;
using sim::ChipError;
using sim::ChipTiming;
using sim::FactoryErase_E;
using sim::FactoryMark;
using sim::FaultRule;
using sim::NandChip;
using sim::nand::kPageBytes;

// Checks that a simulated chip survives a trip through two files, a raw dump of its pages and a
// text file with the rest of its state, and that bad files leave a chip as it was. The fixture
// names both files and hands out a chip that its tests fill by one shared routine, whose exact
// operations the expected counts depend on. Paths are collected as they are handed out and removed
// when the fixture goes away, whether or not a file was written there.
struct TempFiles {
    std::vector<std::string> paths;
    // Only builds and records the path; no file is created. The test for a missing dump relies on
    // that.
    std::string Make(const std::string& name)
    {
        // The process id keeps builds that run at the same time apart.
        std::string p = ::testing::TempDir() + "simnand_" + std::to_string(getpid()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
        paths.push_back(p);
        return p;
    }
    ~TempFiles()
    {
        for (const std::string& p : paths)
            std::remove(p.c_str());
    }
};

std::vector<u8> Page(const NandChip& chip, u32 row)
{
    std::vector<u8> p(kPageBytes);
    chip.PeekPage(row, p.data());
    return p;
}

// The stream is a temporary, so the file is closed and complete on return. Earlier content is
// replaced, which lets one path serve many cases.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ChipFiles : ::testing::Test {
    NandChip chip;
    TempFiles files;
    std::string dump, state;
    void SetUp() override
    {
        sim::ResetClock();
        chip.SetTiming(ChipTiming::Instant());
        dump = files.Make("dump");
        state = files.Make("state");
    }
    // A chip with a bit of everything: data in three blocks (one page twice), a live and an
    // erased factory mark, faults part-way through, another ID.
    void Populate()
    {
        // Added before any data so that it counts the five programs below. It therefore stands at
        // 5 of 7 when the chip is saved.
        chip.AddFault(FaultRule::ProgramFail(-1, -1).Nth(7).Times(1));
        std::vector<u8> data(kPageBytes);
        for (u32 row : {Row(0, 0), Row(7, 1), Row(7, 63), Row(1023, 63)}) {
            // i >> 8 keeps the pattern from repeating every 256 bytes: in row 0, column 0 holds 0
            // and column 256 holds 1.
            for (u32 i = 0; i < kPageBytes; i++)
                data[i] = static_cast<u8>(i ^ row ^ (i >> 8));
            chip.PageProgram(row, 0, data.data(), kPageBytes);
        }
        const u8 low[4] = {0xF0, 0x0F, 0x33, 0x00};
        // Programs over existing data, so the array holds the AND of both: column 2101 had 0xFC
        // and takes 0x0F, leaving 0x0C.
        chip.PageProgram(Row(7, 1), 2100, low, 4);
        FactoryMark live;
        live.block = 12;
        FactoryMark gone;
        gone.block = 13;
        gone.pageMask = 0x1;
        gone.value = 0x0F;
        FactoryMark kept;
        kept.block = 14;
        kept.erase = FactoryErase_E::KEEPS_MARK;
        chip.AddFactoryBadBlock(live);
        chip.AddFactoryBadBlock(gone);
        chip.AddFactoryBadBlock(kept);
        // The erases must follow the marks: block 13 loses its mark, block 14 keeps it.
        chip.BlockErase(Row(13, 0));
        chip.BlockErase(Row(14, 0));
        chip.AddFault(FaultRule::ReadBitFlips(7, 1, 2, true, 99).Within(100, 50));
        chip.SetTimingOverride(sim::ChipOp_E::ERASE, 3, -1, 1234);
        const u8 id[5] = {0xEC, 0xF1, 0x80, 0x15, 0x50};
        chip.SetId(id, 5);
    }
};

TEST_F(ChipFiles, SaveThenLoadGivesTheSameChip)
{
    Populate();
    chip.Save(dump, state);

    NandChip copy;
    copy.SetTiming(ChipTiming::Instant());
    copy.Load(dump, state);
    std::string state2 = files.Make("state2");
    copy.SaveState(state2);
    // Comparing the text covers each field the state file holds, including those not checked one
    // by one below.
    EXPECT_EQ(ReadText(state2), ReadText(state)) << "saving the copy gives the same state";
    for (u32 row = 0; row < sim::nand::kPages; row++) {
        ASSERT_EQ(Page(copy, row), Page(chip, row)) << "row " << row;
        ASSERT_EQ(copy.ProgramCount(row), chip.ProgramCount(row)) << "row " << row;
    }
    EXPECT_EQ(copy.AllocatedBlocks(), chip.AllocatedBlocks());
    EXPECT_EQ(copy.AllocatedBlocks(), 3u) << "factory marks alone take no block after loading";
    EXPECT_EQ(copy.Id(), chip.Id());
    ASSERT_EQ(copy.FactoryBadBlocks().size(), 3u);
    EXPECT_TRUE(copy.FactoryBadBlocks()[1].cleared);
    EXPECT_EQ(copy.FactoryBadBlocks()[2].erase, FactoryErase_E::KEEPS_MARK);
    ASSERT_EQ(copy.Faults().size(), 2u);
    EXPECT_EQ(copy.Faults()[0].matched, 5u);
    EXPECT_EQ(copy.Faults()[1].seed, 99u);
    EXPECT_EQ(copy.Faults()[1].column, 100u);
    EXPECT_EQ(copy.Faults()[1].span, 50u);

    // The copy carries on where the original stood: its 7th program fails.
    const u8 b = 0;
    // This is the 6th program counted by the loaded rule, so it still passes; the next one is the
    // 7th.
    copy.PageProgram(Row(40, 0), 0, &b, 1);
    EXPECT_EQ(copy.StatusRead(), 0xE0);
    copy.PageProgram(Row(40, 1), 0, &b, 1);
    EXPECT_EQ(copy.StatusRead(), 0xE1);
    // Block 3 has the saved timing override, so its erase takes 1234 ns although the copy
    // otherwise runs with instant timing.
    copy.BlockErase(Row(3, 0));
    EXPECT_EQ(copy.ReadyAtNs(), sim::NowNs() + 1234);
}

TEST_F(ChipFiles, TheDumpIsRawPagesWithSpareBlockZeroFirst)
{
    Populate();
    chip.SaveContents(dump);
    std::ifstream in(dump, std::ios::binary);
    in.seekg(0, std::ios::end);
    EXPECT_EQ(static_cast<u64>(in.tellg()), static_cast<u64>(sim::nand::kDeviceBytes));
    struct Probe {
        u32 row, column;
    } probes[] = {{Row(0, 0), 0}, {Row(0, 0), 2111}, {Row(7, 1), 2100}, {Row(7, 63), 2048},
                  {Row(12, 0), 2048}, {Row(12, 1), 2048}, {Row(12, 2), 2048}, {Row(13, 0), 2048},
                  {Row(14, 1), 2048}, {Row(1023, 63), 2111}, {Row(500, 9), 7}};
    for (const Probe& p : probes) {
        // A byte lies at row * 2112 + column. For block 7, page 1, column 2100 that is 449 * 2112
        // + 2100 = 950388.
        in.seekg(static_cast<std::streamoff>(p.row) * kPageBytes + p.column);
        char c = 0;
        in.get(c);
        EXPECT_EQ(static_cast<u8>(c), Page(chip, p.row)[p.column]) << "row " << p.row << " column " << p.column;
    }
    EXPECT_EQ(Page(chip, Row(12, 1))[2048], 0x00);
    EXPECT_EQ(Page(chip, Row(13, 0))[2048], 0xFF);
    EXPECT_EQ(Page(chip, Row(14, 1))[2048], 0x00);
}

TEST_F(ChipFiles, ContentsAloneCountEachWrittenPageOnce)
{
    Populate();
    chip.SaveContents(dump);
    NandChip copy;
    copy.LoadContents(dump);
    EXPECT_EQ(Page(copy, Row(7, 1)), Page(chip, Row(7, 1)));
    EXPECT_EQ(chip.ProgramCount(Row(7, 1)), 2);
    EXPECT_EQ(copy.ProgramCount(Row(7, 1)), 1);
    EXPECT_EQ(copy.ProgramCount(Row(7, 2)), 0);
    EXPECT_EQ(copy.ProgramCount(Row(12, 0)), 1) << "without the state a mark is data";
    // Blocks 0, 7 and 1023 hold data, and the marks in 12 and 14 now count as data too. Block 13
    // was erased, so it is blank in the dump.
    EXPECT_EQ(copy.AllocatedBlocks(), 5u);
}

TEST_F(ChipFiles, WrongSizedDumpsAreRefusedAndChangeNothing)
{
    Populate();
    chip.Save(dump, state);
    std::string shortDump = files.Make("short"), empty = files.Make("empty");
    {
        // One block and one byte: too short for a device, and not a whole number of blocks either.
        std::string head(sim::nand::kBlockBytes + 1, '\0');
        std::ifstream(dump, std::ios::binary).read(&head[0], static_cast<std::streamsize>(head.size()));
        WriteText(shortDump, head);
    }
    WriteText(empty, "");
    std::ofstream(dump, std::ios::binary | std::ios::app) << 'x'; // one byte too many
    for (const std::string& bad : {shortDump, empty, dump}) {
        SCOPED_TRACE(bad);
        NandChip other;
        other.SetTiming(ChipTiming::Instant());
        const u8 b = 0x12;
        // A known byte that shows whether a refused load touched the array.
        other.PageProgram(Row(2, 0), 0, &b, 1);
        EXPECT_THROW(other.LoadContents(bad), ChipError);
        EXPECT_THROW(other.Load(bad, state), ChipError);
        EXPECT_EQ(Page(other, Row(2, 0))[0], 0x12);
        // The state file is valid here, so this shows that Load applies neither file when the dump
        // is refused.
        EXPECT_TRUE(other.FactoryBadBlocks().empty());
    }
    EXPECT_THROW(chip.LoadContents(files.Make("missing")), ChipError);
}

TEST_F(ChipFiles, BrokenStateFilesAreRefusedWithTheirLine)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"nand-chip-state 1\nfactory 1024 3 0 clears-mark 0\nend\n", "line 2"},
        {"nand-chip-state 1\nfault program-fail program 7 64 0 0 not-done 1 1 1 0 0 0 0\nend\n", "line 2"},
        {"nand-chip-state 1\ncounts 65535 2 1\nend\n", "line 2"},
        {"nand-chip-state 1\nid\nend\n", "line 2"},
        {"nand-chip-state 1\npresent 1\nbogus 3\nend\n", "line 3"},
        {"nand-chip-state 1\npresent 1 2\nend\n", "line 2"},
        {"nand-chip-state 1\nfactory 3 3 0 melts 0\nend\n", "melts"},
        {"nand-chip-state 1\npresent 1\n", "cut short"},
        {"nand-chip-state 2\nend\n", "version"},
        {"something else\n", "not a chip state"},
        {"", "empty"},
    };
    // Gives the chip marks and counts that a partly applied file would disturb. The bogus case has
    // a valid line ahead of the bad one, so a file must be accepted in full before it changes
    // anything.
    Populate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteText(state, c.text);
        try {
            chip.LoadState(state);
            // Reached only if LoadState did not throw. The failure is recorded and the remaining
            // cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ChipError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(chip.FactoryBadBlocks().size(), 3u) << "nothing changed";
        EXPECT_EQ(chip.ProgramCount(Row(7, 1)), 2);
    }
}

} // namespace
