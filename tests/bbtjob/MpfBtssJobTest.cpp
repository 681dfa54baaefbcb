// Scheme 237 as whole jobs on four sockets with different bad blocks: each partition's image
// blocks stand where the skip inside the partition puts them, block 0 begins with the
// socket's list page three times and its status page, each with its sectors' BCH-8 checks,
// and nothing else is programmed. A socket short of good blocks in a partition fails alone.
#include "BbtJobRig.h"
#include "mpfjob/JobPartitions.h"
#include "bbt/RecordPages.h"

namespace bbtjob {
namespace {

const u32 ID = 237;
const u32 IMAGE_BLOCKS = 8;

// Image blocks 0 .. 2 in blocks 0 .. 4, image blocks 5 .. 7 in blocks 5 .. 11: start, end and
// length.
const std::vector<std::array<u32, 3>> kParts = {{0, 4, 3}, {5, 11, 3}};

struct BtssJob {
    const char* name;
    u16 fpga;
    std::set<u32> bad[4];
    u8 rejected; // DUTs short of good blocks in a partition
};

void PrintTo(const BtssJob& j, std::ostream* os) { *os << j.name; }

struct BtssJobTest : BbtJobRig, ::testing::WithParamInterface<BtssJob> {
    void SetUp() override
    {
        const BtssJob& bj = GetParam();
        progver::Job j = JobOf(ID, IMAGE_BLOCKS, bj.fpga, bj.bad);
        j.settings = mpfjob::Partitions(kParts);
        for (u32 n = 1; n <= 16; n++)
            j.settings["QMP Partition " + std::to_string(n) + " Attribute"] = n;
        ASSERT_TRUE(Start(j));
        // The records take block 0's first four pages: the image leaves them erased.
        for (u32 p = 0; p < 4; ++p)
            std::fill(ImagePage(0, p), ImagePage(0, p) + PAGE_BYTES, 0xFF);
        ImageChanged();
    }

    ChipPages Expected(int d)
    {
        ChipPages chip;
        if (GetParam().rejected & (1 << d))
            return chip;
        const std::set<u32>& bad = GetParam().bad[d];
        for (const auto& part : kParts)
            HoldsSkipped(chip, bad, part[0], part[2]);
        const std::vector<u32> list(bad.begin(), bad.end());
        for (u32 p = 0; p < 3; ++p)
            chip[{0, p}] = recordpages::ListPage(list);
        chip[{0, 3}] = recordpages::StatusPage(static_cast<unsigned>(list.size()));
        return chip;
    }
};

TEST_P(BtssJobTest, ChipsHoldThePartitionsAndTheBlock0Records)
{
    if (HasFatalFailure())
        return;
    JobChipsExpect(GetParam().rejected, [this](int d) { return Expected(d); });
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, BtssJobTest,
    ::testing::Values(BtssJob{"Engine", 0xF117, {{}, {1}, {5, 6}, {2, 700, 1023}}, 0},
                      BtssJob{"HostDrivenWithAShortSocket", progver::FPGA_STANDARD, {{3, 4}, {}, {1, 2, 3}, {7}}, 0x04}),
    [](const ::testing::TestParamInfo<BtssJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace bbtjob
