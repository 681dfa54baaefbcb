// Scheme 307 as whole jobs on four sockets with different bad blocks: block 0 holds the image's
// block 0 with each socket's status table and chunk codes in page 0, blocks 1-4 get nothing,
// and the image's other blocks are skipped from block 5.
#include "BbtJobRig.h"
#include "bbt/Bch8m3Ecc.h"

#include <cstring>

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
    static u32 Place(const std::set<u32>& bad, u32 l)
    {
        u32 n = l - 1;
        for (u32 b = 5;; ++b)
            if (!bad.count(b) && n-- == 0)
                return b;
    }

    Bytes TablePage(const std::set<u32>& bad)
    {
        Bytes page = Image(0, 0);
        Bytes area(2048);
        for (u32 c = 0; c < 4; c++)
            std::memcpy(&area[512 * c], &page[12 + 525 * c], 512);
        const u32 count = static_cast<u32>(bad.size());
        for (u32 i = 0; i < 4; i++)
            area[24 + i] = static_cast<u8>(count >> (8 * i));
        std::fill(area.begin() + 28, area.begin() + 28 + 1024, 0xFF);
        for (u32 b : bad)
            area[28 + b] = 0xA5;
        for (u32 c = 0; c < 4; c++)
            std::memcpy(&page[12 + 525 * c], &area[512 * c], 512);
        u8 ecc[16];
        for (u32 c = 0; c < 4; c++) {
            CalcBCH8m3ECC(&Host(), 8, c == 0 ? 8 * 524 : 8 * 512, 0, c == 0 ? page.data() : &page[12 + 525 * c], ecc);
            std::memcpy(&page[524 + 525 * c], ecc, 13);
        }
        return page;
    }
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
