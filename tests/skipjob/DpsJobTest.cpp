// Scheme 84 as whole jobs on four sockets with different bad blocks, marked at spare bytes 0
// and 53 as its pattern reads them: a small image and the four DPS blocks (logical 1000-1003,
// which the host hands out in a window of their own) programmed and verified. Each chip holds
// the image's blocks where the skip puts them, the DPS blocks on its four highest good blocks
// with page 0 the socket's DPS page, and nothing else.
#include "bbtjob/BbtJobRig.h"
#include "skip/ExpectedPages.h"

namespace skiptest {
namespace {

using bbtjob::ChipPages;
using progver::BLOCK_BYTES;
using progver::PAGES;
using progver::PAGE_BYTES;

const u32 IMAGE_BLOCKS = 4;
const u32 DPS_FIRST = 1000; // 1024 less 20 bad blocks allowed less the four DPS blocks

struct DpsJob {
    const char* name;
    u16 fpga;
    std::set<u32> bad[4];
};
void PrintTo(const DpsJob& j, std::ostream* os) { *os << j.name; }

class DpsJobTest : public bbtjob::BbtJobRig, public ::testing::WithParamInterface<DpsJob> {
protected:
    Bytes dps = Bytes(4 * BLOCK_BYTES);

    void SetUp() override
    {
        bbtjob::BbtJobRig::SetUp();
        u32 x = 4711;
        for (u8& b : dps)
            b = static_cast<u8>((x = x * 1103515245u + 12345u) >> 16);
        for (u32 k = 0; k < 4; ++k) {
            u8* page = &dps[k * BLOCK_BYTES];
            Bytes p(page, page + PAGE_BYTES);
            Le32(p, 52, 600 + k);
            const u32 entries[16] = {2, 3, 9, 100, 101, 400, 401, 500, 650, 700, 701, 702, 900, 901, 902, 1023};
            for (u32 j = 0; j < 16; j++)
                Le32(p, DpsEntryAt(j), entries[j]);
            std::copy(p.begin(), p.end(), page);
        }
        // No page of the image carries the mark.
        for (u32 p = 0; p < dps.size() / PAGE_BYTES; ++p)
            dps[p * PAGE_BYTES + 2048] = dps[p * PAGE_BYTES + 2048 + 53] = 0xFF;
    }

    std::vector<ImagePageInfo> Windows() { return {Host().Window(sim::WINDOW_MEMORY, 0, IMAGE_BLOCKS), BlocksWindow(dps, DPS_FIRST)}; }

    // The r-th highest block (r from 1) that is not bad.
    static u32 FromTop(const std::set<u32>& bad, u32 r) { return HighGood(bad, r - 1); }
};

TEST_P(DpsJobTest, ChipsHoldTheImageAndTheSocketsDpsPages)
{
    const DpsJob& dj = GetParam();
    progver::Job j;
    j.fpga = dj.fpga;
    j.scheme = 84;
    j.blocks = IMAGE_BLOCKS;
    j.chipsSet = [this, &dj] {
        for (int d = 0; d < 4; ++d)
            for (u32 b : dj.bad[d])
                MarkAt(d, b, {2048, 2048 + 53});
    };
    ASSERT_TRUE(Start(j));
    PassesOver(Windows());
    if (HasFatalFailure())
        return;
    for (int d = 0; d < 4; ++d) {
        const std::set<u32>& bad = dj.bad[d];
        ChipPages chip;
        for (u32 l = 0; l < IMAGE_BLOCKS; ++l)
            Holds(chip, SkipPlace(bad, l), l);
        for (u32 k = 0; k < 4; ++k) {
            const u32 b = FromTop(bad, 4 - k);
            const u8* block = &dps[k * BLOCK_BYTES];
            chip[{b, 0}] = DpsPage(block, Blocks(bad.begin(), bad.end()));
            for (u32 p = 1; p < PAGES; ++p)
                chip[{b, p}] = Bytes(block + p * PAGE_BYTES, block + (p + 1) * PAGE_BYTES);
        }
        HoldsMarks(chip, bad, {2048, 2048 + 53});
        ExpectChip(d, chip);
    }
    ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, DpsJobTest,
    ::testing::Values(DpsJob{"Engine", 0xF117, {{}, {1, 550, 1023}, {2, 5, 1021, 1023}, {3, 700, 901}}},
                      DpsJob{"HostDriven", progver::FPGA_STANDARD, {{3, 700, 901}, {}, {1, 550, 1023}, {2, 5, 1021, 1023}}}),
    [](const ::testing::TestParamInfo<DpsJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace skiptest
