// Scheme 308 as whole jobs on four sockets with different bad blocks: the partitions' image
// blocks where the skip puts them and, as page 0 of the image's last two logical blocks, each
// socket's main table page in its highest good block and the mirror in the next good block
// below it; nothing else is programmed. The host's range ends with the image: the two table
// blocks are programmed and verified ahead of it, each page once.
#include "BbtJobRig.h"
#include "bbt/SonyTablePage.h"

namespace bbtjob {
namespace {

using progver::PAGES;

const u32 IMAGE_BLOCKS = 8;
const u32 NONE = 0xFFFFFFFF;

struct SonyJob {
    const char* name;
    u16 fpga;
    std::set<u32> bad[4];
    u32 main[4], mirror[4]; // where each socket's tables go
};

void PrintTo(const SonyJob& j, std::ostream* os) { *os << j.name; }

struct SonyMpfBbtJobTest : BbtJobRig, ::testing::WithParamInterface<SonyJob> {
    // The (n+1)-th block from `start` that DUT d does not list as bad.
    u32 Skip(int d, u32 start, u32 n) const
    {
        for (u32 b = start;; ++b)
            if (!GetParam().bad[d].count(b) && n-- == 0)
                return b;
    }
};

TEST_P(SonyMpfBbtJobTest, ChipsHoldThePartitionsAndBothTables)
{
    const SonyJob& sj = GetParam();
    progver::Job j;
    j.fpga = sj.fpga;
    j.scheme = 308;
    j.blocks = IMAGE_BLOCKS;
    // Partition 1 at blocks 0-3 with image blocks 0 and 1, partition 2 at 4-1023 with 4 to 7.
    for (u32 n = 1; n <= 16; n++) {
        const std::string p = "QMP Partition " + std::to_string(n);
        j.settings[p + " Start"] = n == 1 ? 0 : n == 2 ? 4 : NONE;
        j.settings[p + " End"] = n == 1 ? 3 : n == 2 ? 1023 : NONE;
        j.settings[p + " Length"] = n == 1 ? 2 : n == 2 ? 4 : NONE;
    }
    for (int d = 0; d < 4; ++d)
        j.bad[d] = sj.bad[d];
    ASSERT_TRUE(Start(j));
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    for (const char* line : {"PreProgVeriBlocks() LogicBlock 1023, ", "PreProgVeriBlocks() LogicBlock 1022, "})
        EXPECT_TRUE(EventHas(line)) << line << "\n" << Host().EventText();
    for (int d = 0; d < 4; ++d) {
        ChipPages chip;
        for (u32 n = 0; n < 2; ++n)
            Holds(chip, Skip(d, 0, n), n);
        for (u32 n = 0; n < 4; ++n)
            Holds(chip, Skip(d, 4, n), 4 + n);
        const std::vector<u32> bad(sj.bad[d].begin(), sj.bad[d].end());
        chip[{sj.main[d], 0}] = sonytable::Expected(true, bad);
        chip[{sj.mirror[d], 0}] = sonytable::Expected(false, bad);
        ExpectChip(d, chip);
        EXPECT_EQ(1, rig->Chip(d).ProgramCount(sj.main[d] * PAGES));
        EXPECT_EQ(1, rig->Chip(d).ProgramCount(sj.mirror[d] * PAGES));
    }
    ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SonyMpfBbtJobTest,
    ::testing::Values(SonyJob{"Engine",
                              0xF117,
                              {{}, {1, 1023}, {5, 1022}, {4, 700, 1021, 1023}},
                              {1023, 1022, 1023, 1022},
                              {1022, 1021, 1021, 1020}},
                      SonyJob{"HostDriven",
                              progver::FPGA_STANDARD,
                              {{4, 700, 1021, 1023}, {}, {1, 1023}, {5, 1022}},
                              {1022, 1023, 1022, 1023},
                              {1020, 1022, 1021, 1021}}),
    [](const ::testing::TestParamInfo<SonyJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace bbtjob
