// Scheme 117 as whole jobs on four sockets with different bad blocks: each partition's image
// blocks stand where the skip inside the partition puts them, the table block (the highest
// good one of the last four) holds the signature page and the socket's bad-block page, and
// nothing else is programmed. Sockets with four bad blocks in a row or the last four bad fail
// alone.
#include "L5000Pages.h"
#include "bbtjob/BbtJobRig.h"
#include "mpfjob/JobPartitions.h"

#include <vector>

namespace bbtjob {
namespace {

const u32 ID = 117;
const u32 IMAGE_BLOCKS = 8;

// Image blocks 0 .. 2 in blocks 0 .. 4, image blocks 5 .. 7 in blocks 5 .. 11: start, end and
// length.
const std::vector<std::array<u32, 3>> kParts = {{0, 4, 3}, {5, 11, 3}};

struct L5000Job {
    const char* name;
    u16 fpga;
    std::set<u32> bad[4];
    u8 rejected;
};

void PrintTo(const L5000Job& j, std::ostream* os) { *os << j.name; }

struct L5000JobTest : BbtJobRig, ::testing::WithParamInterface<L5000Job> {
    void SetUp() override
    {
        const L5000Job& lj = GetParam();
        progver::Job j = JobOf(ID, IMAGE_BLOCKS, lj.fpga, lj.bad);
        j.settings = mpfjob::Partitions(kParts, "SMP");
        ASSERT_TRUE(Start(j));
    }

    ChipPages Expected(int d)
    {
        ChipPages chip;
        if (GetParam().rejected & (1 << d))
            return chip;
        const std::set<u32>& bad = GetParam().bad[d];
        for (const auto& part : kParts)
            HoldsSkipped(chip, bad, part[0], part[2]);
        const u32 table = HighGood(bad, 0);
        chip[{table, 0}] = l5000::SignaturePage();
        chip[{table, 1}] = l5000::BadBlockPage(bad);
        // The rest of the table block keeps what the host hands out past the image: erased.
        for (u32 p = 2; p < PAGES; ++p)
            chip[{table, p}] = Bytes(PAGE_BYTES, 0xFF);
        return chip;
    }
};

TEST_P(L5000JobTest, ChipsHoldThePartitionsAndTheTablePages)
{
    if (HasFatalFailure())
        return;
    // The table block lies past the small image: the host hands it over in a window of its own,
    // erased.
    std::vector<u8> tail(progver::BLOCK_BYTES, 0xFF);
    const ImagePageInfo last = BlocksWindow(tail, 1023);
    for (int operation : {3, 5}) {
        SCOPED_TRACE(operation);
        sim::CallResult r = operation == 3 ? Program() : Verify();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(0, r.result);
        PassOver(operation == 3 ? "Program" : "Verify", operation, {last});
    }
    const sim::CallResult r = PowerDown();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(RejectedAtPowerUp(), GetParam().rejected);
    for (int d = 0; d < 4; ++d)
        ExpectChip(d, Expected(d));
    ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, L5000JobTest,
    ::testing::Values(L5000Job{"Engine", 0xF117, {{}, {1, 1023}, {5, 6, 7}, {2, 700, 1022, 1023}}, 0},
                      L5000Job{"HostDrivenWithFailedSockets", progver::FPGA_STANDARD,
                               {{3}, {1020, 1021, 1022, 1023}, {6, 7, 8, 9}, {300, 1021, 1023}}, 0x06}),
    [](const ::testing::TestParamInfo<L5000Job>& i) { return std::string(i.param.name); });

} // namespace
} // namespace bbtjob
