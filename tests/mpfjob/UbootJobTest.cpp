// Scheme 184 as whole jobs on four sockets with different bad blocks, which the chips mark at
// bytes 512, 517 and 2048 of their first pages (the scheme takes a block as bad only where all
// three differ from 0xFF): the image's partitions where the skip puts them and each socket's
// mirror and main table in page 0 of blocks 1022 and 1023, their other pages erased bytes. The
// host's range ends with the image: the two table blocks are programmed and verified ahead of
// it, each page once.
#include "JobPartitions.h"
#include "bbtjob/BbtJobRig.h"
#include "mpf/NfcTablePage.h"

#include <cstring>

namespace mpfjob {
namespace {

using bbtjob::Bytes;
using bbtjob::ChipPages;
using progver::PAGE_BYTES;
using progver::PAGES;

const u32 IMAGE_BLOCKS = 20;

struct UbootJob {
    const char* name;
    u16 fpga;
    std::set<u32> bad[4];
};

void PrintTo(const UbootJob& j, std::ostream* os) { *os << j.name; }

struct UbootJobTest : bbtjob::BbtJobRig, ::testing::WithParamInterface<UbootJob> {
    u32 Skip(int d, u32 start, u32 n) const
    {
        for (u32 b = start;; ++b)
            if (!GetParam().bad[d].count(b) && n-- == 0)
                return b;
    }
};

TEST_P(UbootJobTest, ChipsHoldThePartitionsAndTheTables)
{
    const UbootJob& uj = GetParam();
    progver::Job j;
    j.fpga = uj.fpga;
    j.scheme = 184;
    j.blocks = IMAGE_BLOCKS;
    j.settings = Partitions({{0, 9, 6}, {10, 19, 6}});
    j.chipsSet = [this, &uj] {
        for (int d = 0; d < 4; ++d)
            for (u32 b : uj.bad[d])
                MarkAt(d, b, {512, 517, 2048});
    };
    ASSERT_TRUE(Start(j));
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    for (const char* line : {"PreProgVeriBlocks() LogicBlock 1023, ", "PreProgVeriBlocks() LogicBlock 1022, "})
        EXPECT_TRUE(EventHas(line)) << line << "\n" << Host().EventText();
    for (int d = 0; d < 4; ++d) {
        EXPECT_TRUE(EventHas(SummaryLine(d, uj.bad[d]))) << SummaryLine(d, uj.bad[d]) << "\n" << Host().EventText();
        ChipPages chip;
        for (u32 n = 0; n < 6; ++n) {
            Holds(chip, Skip(d, 0, n), n);
            Holds(chip, Skip(d, 10, n), 10 + n);
        }
        for (u32 b : {1022u, 1023u}) {
            chip[{b, 0}] = nfctable::UbootTable(b == 1023, uj.bad[d]);
            for (u32 p = 1; p < PAGES; ++p)
                chip[{b, p}] = Bytes(PAGE_BYTES, 0xFF);
        }
        ExpectChip(d, chip);
        for (u32 row : {1022 * PAGES, 1023 * PAGES, 1023 * PAGES + PAGES - 1})
            EXPECT_EQ(1, rig->Chip(d).ProgramCount(row)) << row;
    }
    ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, UbootJobTest,
    ::testing::Values(UbootJob{"Engine", 0xF117, {{}, {3}, {12, 700}, {5, 6, 11}}},
                      UbootJob{"HostDriven", progver::FPGA_STANDARD, {{5, 6, 11}, {}, {3}, {12, 700}}}),
    [](const ::testing::TestParamInfo<UbootJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace mpfjob
