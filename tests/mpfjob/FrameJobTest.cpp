// The relocating partition frame as whole jobs on four sockets with different bad blocks.
// Scheme 234: every chip holds the image's partitions where the skip puts them and, programmed
// before them, page 0 of the device's last block with that socket's table and page 0 of the
// block before with its mirror (the rest of both blocks erased bytes, as the image does not
// reach them; the host's range ends with the image, and each table page is programmed once); a
// socket whose main table would have to move onto an image block's place, or whose mirror
// would go to a bad block, is out at power up. A second job on the same chips ("bad
// block detection" 2) takes the bad blocks from the tables (a block marked bad since is not
// seen, a block added to a table is) and verifies; a chip that lost its table fails as a fresh
// device among programmed ones. Schemes 257 and 284 lay out their partitions, 284's boot
// blocks in place.
#include "JobPartitions.h"
#include "bbtjob/BbtJobRig.h"
#include "mpf/FrameTablePage.h"

#include <array>

namespace mpfjob {
namespace {

using bbtjob::Bytes;
using bbtjob::ChipPages;
using progver::PAGE_BYTES;
using progver::PAGES;

const u32 IMAGE_BLOCKS = 20;

struct FrameJob {
    const char* name;
    u32 id;
    u16 fpga;
    std::set<u32> bad[4];
    u8 rejected;                    // DUTs out at power up
    std::vector<std::string> lines; // the lines they are out with
};

void PrintTo(const FrameJob& j, std::ostream* os) { *os << j.name; }

// Three partitions: 0-9 and 10-19 with six image blocks each, and 1020-1023 with two, the
// table partition of 234 (a data partition of 257, 284's third partition a data one).
const std::vector<std::array<u32, 3>> kTable = {{0, 9, 6}, {10, 19, 6}, {1020, 1023, 2}};
const std::vector<std::array<u32, 3>> kBoot = {{1, 3, 3}, {4, 6, 3}, {7, 19, 8}};

struct FrameJobTest : bbtjob::BbtJobRig, ::testing::WithParamInterface<FrameJob> {
    void SetUp() override
    {
        const FrameJob& fj = GetParam();
        progver::Job j = JobOf(fj.id, IMAGE_BLOCKS, fj.fpga, fj.bad);
        j.settings = Partitions(fj.id == 284 ? kBoot : kTable);
        // Fresh chips carry no table: the search falls back to the makers' marks.
        j.settings["bad block detection"] = 2;
        ASSERT_TRUE(Start(j));
        BootSignaturePrepare();
    }

    // 284's image carries the boot signature in block 1's first page.
    void BootSignaturePrepare()
    {
        if (GetParam().id != 284)
            return;
        const u8 signature[] = {0xED, 0xAC, 0xA1};
        std::memcpy(ImagePage(1, 0) + 1, signature, sizeof signature);
        ImageChanged();
    }

    ChipPages Expected(int d)
    {
        const FrameJob& fj = GetParam();
        const std::set<u32>& bad = fj.bad[d];
        ChipPages chip;
        if (fj.id == 284) {
            // The boot blocks in place, a bad one left out; the data partition skips.
            for (u32 l = 1; l <= 6; ++l)
                if (!bad.count(l))
                    Holds(chip, l, l);
            HoldsSkipped(chip, bad, 7, 8);
            return chip;
        }
        HoldsSkipped(chip, bad, 0, 6);
        HoldsSkipped(chip, bad, 10, 6);
        if (fj.id == 234) {
            // Programmed first: the table pages, then the blocks' pages the image does not reach.
            for (u32 block : {1022u, 1023u}) {
                chip[{block, 0}] = frametable::Expected(block == 1023, std::vector<u32>(bad.begin(), bad.end()));
                for (u32 p = 1; p < PAGES; ++p)
                    chip[{block, p}] = Bytes(PAGE_BYTES, 0xFF);
            }
        }
        return chip;
    }

    sim::CallResult SecondJob()
    {
        return SecondJobPowerUp(2, [this] { BootSignaturePrepare(); });
    }
};

TEST_P(FrameJobTest, ChipsHoldThePartitionsAndTheTables)
{
    if (HasFatalFailure())
        return;
    const FrameJob& fj = GetParam();
    EXPECT_EQ(RejectedAtPowerUp(), fj.rejected);
    EXPECT_TRUE(EventHas("Use BBMARK_DEFAULT BB mark style As error met\n"));
    for (const std::string& l : fj.lines)
        EXPECT_TRUE(EventHas(l)) << l << "\n" << Host().EventText();
    const std::vector<std::string> rejected = FailureList();
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(FailureList(), rejected);
    for (int d = 0; d < 4; ++d)
        if (!(fj.rejected & (1u << d)))
            ExpectChip(d, Expected(d));
    ExpectNoViolations();
    if (fj.id != 234)
        return;
    for (const char* line : {"PreProgVeriBlocks() LogicBlock 1023, ", "PreProgVeriBlocks() LogicBlock 1022, "})
        EXPECT_TRUE(EventHas(line)) << line << "\n" << Host().EventText();
    for (int d = 0; d < 4; ++d) {
        if (fj.rejected & (1u << d))
            continue;
        for (u32 block : {1022u, 1023u})
            EXPECT_EQ(1, rig->Chip(d).ProgramCount(block * PAGES)) << "DUT " << d << " block " << block;
    }
}

// Scheme 234's jobs again, for what its tables give a second job.
struct TableJobTest : FrameJobTest {};

// The second job on the same chips finds each socket's table and takes its bad blocks from it.
TEST_P(TableJobTest, ASecondJobTakesTheBadBlocksFromTheTables)
{
    if (HasFatalFailure())
        return;
    const FrameJob& fj = GetParam();
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    // A block marked bad since the first job is not in DUT 0's table: the second job does not
    // see it.
    MarkedBadSince(0, 600);
    // DUT 3's table names block 700 bad, which its chip does not mark: the second job takes it.
    TableEntryClear(3, 1023 * PAGES, 700);
    const sim::CallResult r = SecondJob();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_NE(sim::DebugText().find("BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE"), std::string::npos);
    for (int d = 0; d < 4; ++d) {
        if (fj.rejected & (1u << d))
            continue;
        std::set<u32> bad = fj.bad[d];
        if (d == 3)
            bad.insert(700);
        ExpectSummary(d, bad);
        EXPECT_TRUE(EventHas("BB-Signature found in device: " + std::to_string(4 - d) + "  block: 1023  index: 3"));
    }
    // The chips verify as they are; a socket out of the first job stays out.
    sim::CallResult v = Verify();
    ASSERT_FALSE(v.raised) << v.error.text;
    EXPECT_EQ(0, v.result);
    v = PowerDown();
    ASSERT_FALSE(v.raised) << v.error.text;
    EXPECT_EQ(RejectedAtPowerUp(), fj.rejected);
    ExpectNoViolations();
}

// A chip without its table among chips with one fails as a fresh device; the others go on.
TEST_P(TableJobTest, AFreshChipAmongProgrammedOnesFailsAlone)
{
    if (HasFatalFailure())
        return;
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    PokeErased(2, 1023, 1);
    const sim::CallResult r = SecondJob();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_TRUE(EventHas("Fresh and Reprogram devices are mixed 3"));
    u8 failed = 0;
    for (const sim::FailureReport& f : Host().Failures()) {
        if (f.address == 0x4242) {
            EXPECT_EQ(f.op, 6);
            EXPECT_EQ(f.data, 1u);
            failed = static_cast<u8>(failed | f.dutMask);
        }
    }
    EXPECT_EQ(failed, 0x4);
    const sim::CallResult v = Verify();
    ASSERT_FALSE(v.raised) << v.error.text;
    EXPECT_EQ(0, v.result);
}

const FrameJob kJobs[] = {
    // DUT 3's mirror block is bad: the mirror goes ahead of the image, which does not reach
    // it, and finds no place.
    {"Id234_Engine", 234, 0xF117, {{}, {3}, {12, 1021}, {1022}}, 0x8, {"Skt1: BB mirror table block 1022 is bad"}},
    {"Id234_EveryMirrorPlaced_Engine", 234, 0xF117, {{1021}, {3}, {}, {5, 6}}, 0, {}},
    {"Id234_HostDriven",
     234,
     progver::FPGA_STANDARD,
     {{5, 6}, {1023}, {}, {0x0B}},
     0x2,
     {"Mapped socket: 3  BB/PP-table blocks to: 1022 ", "Skt3: BB table block 1022 also holds image block 1022"}},
    {"Id257", 257, 0xF117, {{}, {3}, {12, 1021}, {1022}}, 0, {}},
    {"Id284", 284, 0xF117, {{}, {2}, {8}, {5, 19}}, 0, {}},
};

std::string JobName(const ::testing::TestParamInfo<FrameJob>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(Jobs, FrameJobTest, ::testing::ValuesIn(kJobs), JobName);
INSTANTIATE_TEST_SUITE_P(Jobs, TableJobTest, ::testing::ValuesIn(kJobs, kJobs + 3), JobName);

} // namespace
} // namespace mpfjob
