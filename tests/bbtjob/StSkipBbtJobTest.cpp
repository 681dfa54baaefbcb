// Scheme 285 as whole jobs on four sockets with different bad blocks: the image skipped from
// block 0, and each socket's main and mirror table in its two highest good blocks (the table
// page in page 0, the fixed signature page in the last page, the pages between erased), both
// written ahead of the image. A second job on the chips left takes the bad blocks from the main
// tables; a chip whose tables are gone makes the batch mixed, and the re-programmed sockets fail.
#include "BbtJobRig.h"
#include "bbt/TwoBitTablePage.h"
#include "bbt/BBMgr_ST_SKIP_BBT.h"

namespace bbtjob {
namespace {

const u32 IMAGE_BLOCKS = 20;

struct StJob {
    const char* name;
    u16 fpga;
    std::set<u32> bad[4];
};

void PrintTo(const StJob& j, std::ostream* os) { *os << j.name; }

struct StSkipJobTest : BbtJobRig, ::testing::WithParamInterface<StJob> {
    void SetUp() override
    {
        progver::Job j = JobOf(285, IMAGE_BLOCKS, GetParam().fpga, GetParam().bad);
        // Fresh chips carry no table: the makers' marks count.
        j.settings["bad block detection"] = 2;
        ASSERT_TRUE(Start(j));
    }

    // The highest good block, and the next one below it.
    u32 TableBlock(int d, u32 copy) const { return HighGood(GetParam().bad[d], copy); }

    ChipPages Expected(int d)
    {
        const std::set<u32>& bad = GetParam().bad[d];
        ChipPages chip;
        HoldsSkipped(chip, bad, 0, IMAGE_BLOCKS);
        const Bytes table = bbt::TwoBitTablePage(bad);
        for (u32 copy = 0; copy < 2; ++copy) {
            const u32 b = TableBlock(d, copy);
            for (u32 p = 0; p < PAGES; ++p)
                chip[{b, p}] = Bytes(PAGE_BYTES, 0xFF);
            chip[{b, 0}] = table;
            Bytes sig(PAGE_BYTES);
            BBMgr_ST_SKIP_BBT::SignaturePageBuild(sig.data(), copy == 0);
            chip[{b, PAGES - 1}] = sig;
        }
        return chip;
    }
};

TEST_P(StSkipJobTest, ChipsHoldTheImageAndBothTables)
{
    if (HasFatalFailure())
        return;
    JobPassesWithChips([this](int d) { return Expected(d); });
}

TEST_P(StSkipJobTest, ASecondJobTakesTheBadBlocksFromTheMainTables)
{
    if (HasFatalFailure())
        return;
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    // A block marked bad since the first job is not in DUT 0's table: the second job does not
    // see it.
    SecondJobTakesTheTables(GetParam().bad, [this](int d) { return Expected(d); });
}

TEST_P(StSkipJobTest, AFreshChipAmongProgrammedOnesFailsTheProgrammedOnes)
{
    if (HasFatalFailure())
        return;
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    // DUT 2's tables erased: a new device among three programmed ones.
    for (u32 copy = 0; copy < 2; ++copy)
        PokeErased(2, TableBlock(2, copy));
    const sim::CallResult r = SecondJobPowerUp(2, nullptr);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_TRUE(EventHas("BYTE 11 will to disable re-program ones")) << Host().EventText();
    u8 failed = 0;
    for (const sim::FailureReport& f : Host().Failures()) {
        EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_PROGRAM);
        failed = static_cast<u8>(failed | f.dutMask);
    }
    EXPECT_EQ(failed, 0xB);
}

const StJob kJobs[] = {
    {"Engine", 0xF117, {{}, {3}, {12, 1023}, {8, 1020, 1022}}},
    {"HostDriven", progver::FPGA_STANDARD, {{5}, {}, {1021, 1023}, {1, 2}}},
};

INSTANTIATE_TEST_SUITE_P(Jobs, StSkipJobTest, ::testing::ValuesIn(kJobs),
                         [](const ::testing::TestParamInfo<StJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace bbtjob
