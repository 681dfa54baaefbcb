// Scheme 307 as whole jobs on four sockets with different bad blocks: block 0 holds the image's
// block 0 with each socket's status table and chunk codes in page 0, blocks 1-4 get nothing,
// and the image's other blocks are skipped from block 5.
#include "BbtJobRig.h"
#include "bbt/Block0TablePage.h"

namespace bbtjob {
namespace {

const u32 IMAGE_BLOCKS = 4;

struct Block0Job {
    const char* name;
    u16 fpga;
    std::set<u32> bad[4];
};

void PrintTo(const Block0Job& j, std::ostream* os) { *os << j.name; }

struct Block0JobTest : BbtJobRig, ::testing::WithParamInterface<Block0Job> {
    // The place of logical block l >= 1: the (l - 1)-th good block from block 5.
    static u32 Place(const std::set<u32>& bad, u32 l) { return SkipPlaceFrom(bad, 5, l - 1); }

    Bytes TablePage(const std::set<u32>& bad) { return bbt::Block0TablePage(&Host(), Image(0, 0), bad); }
};

TEST_P(Block0JobTest, Block0HoldsTheTableAndBlocksOneToFourNothing)
{
    const Block0Job& bj = GetParam();
    progver::Job j = JobOf(307, IMAGE_BLOCKS, bj.fpga, bj.bad);
    ASSERT_TRUE(Start(j));
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    for (int d = 0; d < 4; ++d) {
        ChipPages chip;
        Holds(chip, 0, 0);
        chip[{0, 0}] = TablePage(bj.bad[d]);
        for (u32 l = 1; l < IMAGE_BLOCKS; ++l)
            Holds(chip, Place(bj.bad[d], l), l);
        ExpectChip(d, chip);
    }
    ExpectNoViolations();
}

const Block0Job kJobs[] = {
    {"Engine", 0xF117, {{}, {7}, {1, 2, 3, 900}, {5, 6, 1023}}},
    {"HostDriven", progver::FPGA_STANDARD, {{6}, {}, {2}, {4, 5}}},
};

INSTANTIATE_TEST_SUITE_P(Jobs, Block0JobTest, ::testing::ValuesIn(kJobs),
                         [](const ::testing::TestParamInfo<Block0Job>& i) { return std::string(i.param.name); });

} // namespace
} // namespace bbtjob
