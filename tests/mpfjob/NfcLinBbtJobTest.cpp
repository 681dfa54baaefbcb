// Scheme 160 as whole jobs on four sockets with different bad blocks: the image's two
// partitions where the skip puts them, page 0 of every image block of the second (the last
// used) carrying the socket's table page instead of the image's, and the bad blocks the
// partitions hold filled with zeros.
#include "JobPartitions.h"
#include "bbtjob/BbtJobRig.h"
#include "mpf/NfcTablePage.h"

namespace mpfjob {
namespace {

using bbtjob::Bytes;
using bbtjob::ChipPages;
using progver::PAGE_BYTES;
using progver::PAGES;

const u32 IMAGE_BLOCKS = 20;

struct LinBbtJob {
    const char* name;
    u16 fpga;
    std::set<u32> bad[4];
};

void PrintTo(const LinBbtJob& j, std::ostream* os) { *os << j.name; }

struct LinBbtJobTest : bbtjob::BbtJobRig, ::testing::WithParamInterface<LinBbtJob> {};

TEST_P(LinBbtJobTest, ChipsHoldThePartitionsAndTheTablePages)
{
    const LinBbtJob& lj = GetParam();
    progver::Job j;
    j.fpga = lj.fpga;
    j.scheme = 160;
    j.blocks = IMAGE_BLOCKS;
    j.settings = Partitions({{0, 9, 6}, {10, 19, 6}});
    // Its pattern takes a block as bad where spare bytes 0 and 53 both hold the mark.
    j.chipsSet = [this, &lj] {
        for (int d = 0; d < 4; ++d)
            for (u32 b : lj.bad[d])
                MarkAt(d, b, {2048, 2048 + 53});
    };
    ASSERT_TRUE(Start(j));
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    for (int d = 0; d < 4; ++d) {
        ChipPages chip;
        HoldsSkipped(chip, lj.bad[d], 0, 6);
        HoldsSkipped(chip, lj.bad[d], 10, 6);
        for (u32 n = 0; n < 6; ++n)
            chip[{SkipPlaceFrom(lj.bad[d], 10, n), 0}] = nfctable::LinTable(lj.bad[d]);
        // The algorithm fills the first pages of each bad block with zeros.
        for (u32 b : lj.bad[d])
            for (u32 p = 0; p < PAGES; ++p)
                if (rig->Chip(d).ProgramCount(b * PAGES + p))
                    chip[{b, p}] = Bytes(PAGE_BYTES, 0x00);
        ExpectChip(d, chip);
    }
    ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, LinBbtJobTest,
    ::testing::Values(LinBbtJob{"Engine", 0xF117, {{}, {3}, {12, 1021}, {5, 6, 11}}},
                      LinBbtJob{"HostDriven", progver::FPGA_STANDARD, {{5, 6, 11}, {}, {3}, {12, 1021}}}),
    [](const ::testing::TestParamInfo<LinBbtJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace mpfjob
