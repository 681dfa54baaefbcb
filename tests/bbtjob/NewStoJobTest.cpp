// Scheme 313 as whole jobs on four sockets with different bad blocks: the first partition's
// image blocks where the skip puts them, the second's at its end placed from the device's top
// down (the host hands out its blocks in a window of their own), and, programmed before them,
// page 0 of each table block (the image's last two, main then mirror) with the socket's table,
// sector codes, signature and version; nothing else is programmed. A second job on the same
// chips ("bad block detection" 2) takes the bad blocks from the tables (a block added to a table
// is taken, a block marked bad since is not) and verifies; a chip that lost its tables fails as
// a fresh device among programmed ones.
#include "BbtJobRig.h"
#include "bbt/NewStoTablePage.h"

namespace bbtjob {
namespace {

using progver::BLOCK_BYTES;

const u32 IMAGE_BLOCKS = 2;
const u32 NONE = 0xFFFFFFFF;
const u32 END_FIRST = 1018; // the second partition's image data: 1018 .. 1023
const u32 VERSION = 0x307;

struct StoJob {
    const char* name;
    u16 fpga;
    std::set<u32> bad[4];
};

void PrintTo(const StoJob& j, std::ostream* os) { *os << j.name; }

struct NewStoJobTest : BbtJobRig, ::testing::WithParamInterface<StoJob> {
    Bytes endBlocks = Bytes(4 * BLOCK_BYTES);

    void SetUp() override
    {
        u32 x = 313;
        for (u8& b : endBlocks) {
            x = x * 1103515245u + 12345u;
            b = static_cast<u8>(x >> 16);
        }
        // No page carries a bad-block mark where the makers put theirs.
        for (size_t at = 2048; at < endBlocks.size(); at += PAGE_BYTES)
            endBlocks[at] = 0xFF;
        const StoJob& sj = GetParam();
        progver::Job j = JobOf(313, IMAGE_BLOCKS, sj.fpga, sj.bad);
        // Partition 1 at 0-3 with image blocks 0 and 1, partition 2 at 4-1023 with six at its end.
        for (u32 n = 1; n <= 16; n++) {
            const std::string p = "QMP Partition " + std::to_string(n);
            j.settings[p + " Start"] = n == 1 ? 0 : n == 2 ? 4 : NONE;
            j.settings[p + " End"] = n == 1 ? 3 : n == 2 ? 1023 : NONE;
            j.settings[p + " Length"] = n == 1 ? 2 : n == 2 ? 6 : NONE;
            j.settings[p + " Attribute"] = n == 2 ? 1 : NONE;
        }
        j.settings["Version Number"] = VERSION;
        // Fresh chips carry no table: the search falls back to the makers' marks.
        j.settings["bad block detection"] = 2;
        ASSERT_TRUE(Start(j));
    }

    std::vector<ImagePageInfo> Windows()
    {
        // The table blocks, 1022 and 1023, are programmed before the image, from the scheme alone.
        return {Host().Window(sim::WINDOW_MEMORY, 0, IMAGE_BLOCKS), BlocksWindow(endBlocks, END_FIRST)};
    }

    // Logical block l of the second partition on DUT d: the (1023 - l + 1)-th block from the
    // device's top that is not bad.
    u32 FromTop(int d, u32 l) const { return HighGood(GetParam().bad[d], 1023 - l); }

    ChipPages Expected(int d, const std::set<u32>& tableBad)
    {
        const std::set<u32>& bad = GetParam().bad[d];
        ChipPages chip;
        for (u32 n = 0; n < IMAGE_BLOCKS; ++n)
            Holds(chip, SkipPlace(bad, n), n);
        for (u32 l = END_FIRST; l < 1022; ++l)
            for (u32 p = 0; p < PAGES; ++p) {
                const size_t at = (static_cast<size_t>(l - END_FIRST) * PAGES + p) * PAGE_BYTES;
                chip[{FromTop(d, l), p}] = Bytes(endBlocks.begin() + at, endBlocks.begin() + at + PAGE_BYTES);
            }
        const std::vector<u32> listed(tableBad.begin(), tableBad.end());
        chip[{FromTop(d, 1023), 0}] = newsto::Expected(true, listed, static_cast<u8>(VERSION));
        chip[{FromTop(d, 1022), 0}] = newsto::Expected(false, listed, static_cast<u8>(VERSION));
        return chip;
    }

    void FirstJob() { PassesOver(Windows()); }
};

TEST_P(NewStoJobTest, ChipsHoldThePartitionsAndTheTables)
{
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(EventHas("Use BBMARK_DEFAULT BB mark style As error met\n"));
    EXPECT_TRUE(EventHas("PreProgram (BB-table) Block # 1023 "));
    EXPECT_TRUE(EventHas("PreProgram (BB-table) Block # 1022 "));
    FirstJob();
    if (HasFatalFailure())
        return;
    for (int d = 0; d < 4; ++d)
        ExpectChip(d, Expected(d, GetParam().bad[d]));
    ExpectNoViolations();
}

TEST_P(NewStoJobTest, ASecondJobTakesTheBadBlocksFromTheTables)
{
    if (HasFatalFailure())
        return;
    FirstJob();
    if (HasFatalFailure())
        return;
    // A block marked bad since the first job is not in DUT 0's table: the second job does not
    // see it. DUT 3's main table names block 700 bad (its lower bit cleared), which its chip
    // does not mark: the second job takes it.
    MarkedBadSince(0, 600);
    TableEntryClear(3, FromTop(3, 1023) * PAGES, 700, 0x1);
    const sim::CallResult r = SecondJobPowerUp(2, nullptr);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_NE(sim::DebugText().find("BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE"), std::string::npos);
    for (int d = 0; d < 4; ++d) {
        std::set<u32> bad = GetParam().bad[d];
        if (d == 3)
            bad.insert(700);
        ExpectSummary(d, bad);
    }
    PassOver("Verify", 5, Windows());
    const sim::CallResult down = PowerDown();
    ASSERT_FALSE(down.raised) << down.error.text;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    ExpectNoViolations();
}

// A chip without its tables among chips with them fails as a fresh device; the others go on.
TEST_P(NewStoJobTest, AFreshChipAmongProgrammedOnesFailsAlone)
{
    if (HasFatalFailure())
        return;
    FirstJob();
    if (HasFatalFailure())
        return;
    PokeErased(2, FromTop(2, 1023), 1);
    PokeErased(2, FromTop(2, 1022), 1);
    const sim::CallResult r = SecondJobPowerUp(2, nullptr);
    ASSERT_FALSE(r.raised) << r.error.text;
    u8 failed = 0;
    for (const sim::FailureReport& f : Host().Failures()) {
        EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_READ);
        EXPECT_EQ(f.address, 0x4242u);
        EXPECT_EQ(f.data, 1u);
        failed = static_cast<u8>(failed | f.dutMask);
    }
    EXPECT_EQ(failed, 0x4);
    EXPECT_TRUE(EventHas("Fresh and Reprogram devices are mixed 4")) << Host().EventText();
    ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(Jobs, NewStoJobTest,
                         ::testing::Values(StoJob{"Engine", 0xF117, {{}, {1, 1023}, {1019, 1022}, {2, 1020, 1021, 1023}}},
                                           StoJob{"HostDriven",
                                                  progver::FPGA_STANDARD,
                                                  {{2, 1020, 1021, 1023}, {1, 1023}, {1019, 1022}, {}}}),
                         [](const ::testing::TestParamInfo<StoJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace bbtjob
