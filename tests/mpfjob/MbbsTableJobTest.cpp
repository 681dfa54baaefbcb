// Scheme 249 as whole jobs on four sockets with different bad blocks: every chip holds the boot
// partition in place (a bad block left out), the skip partition past its bad blocks and page 0
// of each table copy, on the first two good blocks from the table location down, with that
// socket's bad blocks, codes, signature and version. A second job on the same chips ("bad block
// detection" 2) reads the tables back, erases and programs again: the tables' bad blocks are
// taken and the version goes from 0xFF to 0x00. With one chip's table gone the makers' marks
// are read on every chip; a chip whose table was read gets a table with its table's and its
// marked bad blocks, and the fresh chip a new one.
#include "bbtjob/BbtJobRig.h"
#include "mpf/MbbsTablePage.h"

namespace mpfjob {
namespace {

using bbtjob::Bytes;
using bbtjob::ChipPages;
using progver::PAGE_BYTES;
using progver::PAGES;

const u32 IMAGE_BLOCKS = 18;
const u32 TABLE_LOCATION = 1023;
const u32 TABLE_RESERVED = 4;

struct MbbsJob {
    const char* name;
    u16 fpga;
    std::set<u32> bad[4];
};

void PrintTo(const MbbsJob& j, std::ostream* os) { *os << j.name; }

struct MbbsTableJobTest : bbtjob::BbtJobRig, ::testing::WithParamInterface<MbbsJob> {
    void SetUp() override
    {
        const MbbsJob& mj = GetParam();
        progver::Job j = JobOf(249, IMAGE_BLOCKS, mj.fpga, mj.bad);
        // Boot partition 0-7 in groups of four blocks, skip partition 8-27 with ten image blocks.
        j.settings = {{"ALG_MBBS: Partition 0 Start", 0},    {"ALG_MBBS: Partition 0 Size", 8},
                      {"ALG_MBBS: Partition 0 Length", 8},   {"ALG_MBBS: Partition 1 Start", 8},
                      {"ALG_MBBS: Partition 1 Size", 20},    {"ALG_MBBS: Partition 1 Length", 10},
                      {"ALG_MBBS: BBS 0 partition", 0},      {"MBBS BCH4: Blocks Group for U-Boot", 4},
                      {"MBBS BCH4: BB-Table Init Version", 0}, {"BB-Table location", TABLE_LOCATION},
                      {"BB-Table reserved block number", TABLE_RESERVED}, {"bad block detection", 2}};
        ASSERT_TRUE(Start(j));
    }

    // The (n+1)-th block from `start` not in `bad`.
    static u32 Skip(const std::set<u32>& bad, u32 start, u32 n)
    {
        for (u32 b = start;; ++b)
            if (!bad.count(b) && n-- == 0)
                return b;
    }

    // What a chip with these bad blocks holds after a job that wrote version `version`.
    ChipPages Expected(const std::set<u32>& bad, u8 version)
    {
        ChipPages chip;
        for (u32 l = 0; l < 8; ++l)
            if (!bad.count(l))
                Holds(chip, l, l);
        for (u32 n = 0; n < 10; ++n)
            Holds(chip, Skip(bad, 8, n), 8 + n);
        u32 copies = 0;
        for (u32 b = TABLE_LOCATION; b + TABLE_RESERVED > TABLE_LOCATION && copies < 2; --b)
            if (!bad.count(b))
                chip[{b, 0}] = mbbstable::Expected(copies++ == 0, bad, version);
        return chip;
    }

    // The main copy's block on a chip with these bad blocks.
    static u32 TableBlock(const std::set<u32>& bad)
    {
        u32 b = TABLE_LOCATION;
        while (bad.count(b))
            --b;
        return b;
    }

    // A second job on the same chips: power up with the tables read, erase, program, verify.
    void SecondJob()
    {
        const sim::CallResult r = SecondJobPowerUp(2, nullptr);
        ASSERT_FALSE(r.raised) << r.error.text;
        ErasePass();
        if (HasFatalFailure())
            return;
        ProgramVerifyPowerDown();
    }
};

TEST_P(MbbsTableJobTest, ChipsHoldTheTablesAndASecondJobRaisesTheirVersion)
{
    if (HasFatalFailure())
        return;
    const MbbsJob& mj = GetParam();
    EXPECT_TRUE(EventHas("Use BBMARK_DEFAULT BB mark style As error met\n"));
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    for (int d = 0; d < 4; ++d)
        ExpectChip(d, Expected(mj.bad[d], 0xFF));
    ExpectNoViolations();

    // DUT 3's table names block 14 bad, which its chip does not mark: the second job goes
    // around it, keeps it in the table, and leaves what the first job wrote there.
    std::vector<u8> page(PAGE_BYTES);
    const u32 row = TableBlock(mj.bad[3]) * PAGES;
    rig->Chip(3).PeekPage(row, page.data());
    page[14 / 4] = static_cast<u8>(page[14 / 4] & ~(3u << (2 * (14 % 4))));
    rig->Chip(3).PokePage(row, page.data());
    SecondJob();
    if (HasFatalFailure())
        return;
    EXPECT_NE(sim::DebugText().find("BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE"), std::string::npos);
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    for (int d = 0; d < 4; ++d) {
        std::set<u32> bad = mj.bad[d];
        if (d == 3)
            bad.insert(14);
        EXPECT_TRUE(EventHas(SummaryLine(d, bad))) << SummaryLine(d, bad) << "\n" << Host().EventText();
        ChipPages want = Expected(bad, 0x00);
        if (d == 3)
            for (const auto& e : Expected(mj.bad[3], 0xFF))
                if (e.first.first == 14)
                    want[e.first] = e.second;
        ExpectChip(d, want);
    }
    ExpectNoViolations();
}

TEST_P(MbbsTableJobTest, AChipWithoutItsTableMakesEveryChipReadItsMarks)
{
    if (HasFatalFailure())
        return;
    const MbbsJob& mj = GetParam();
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    // DUT 2's table copies are gone, and DUT 0 has gone bad at block 25 since.
    const Bytes erased(PAGE_BYTES, 0xFF);
    for (u32 b = TABLE_LOCATION; b + TABLE_RESERVED > TABLE_LOCATION; --b)
        rig->Chip(2).PokePage(b * PAGES, erased.data());
    sim::FactoryMark mark;
    mark.block = 25;
    rig->Chip(0).AddFactoryBadBlock(mark);
    SecondJob();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(EventHas("Use BBMARK_DEFAULT BB mark style As error met\n"));
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    for (int d = 0; d < 4; ++d) {
        std::set<u32> bad = mj.bad[d];
        // DUT 0's table was read: its new one names its old bad blocks and block 25.
        if (d == 0)
            bad.insert(25);
        ExpectChip(d, Expected(bad, d == 2 ? 0xFF : 0x00));
    }
    ExpectNoViolations();
}

const MbbsJob kJobs[] = {
    {"Engine", 0xF117, {{2}, {9, 1023}, {12}, {1021, 1022}}},
    // DUT 2 keeps one copy only, on block 1020.
    {"HostDriven", progver::FPGA_STANDARD, {{5, 6}, {}, {1021, 1022, 1023}, {11, 17}}},
};

INSTANTIATE_TEST_SUITE_P(Jobs, MbbsTableJobTest, ::testing::ValuesIn(kJobs),
                         [](const ::testing::TestParamInfo<MbbsJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace mpfjob
