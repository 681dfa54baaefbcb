// The i.MX Hamming table layouts as whole jobs on four sockets with different bad blocks, and a
// second job on the chips the first left ("bad block detection" 2), which takes each socket's
// bad blocks from its table: a block added to a table is skipped, a block marked bad on the chip
// since is not seen.
//
// Scheme 173 needs the image's placeholder in page 0 of the device's last block: the image
// reaches the whole device (erased bytes past the partitions), the table partition's blocks
// handed out in a window of their own. Each chip holds the partitions and, programmed first,
// the socket's table on the placeholder in the main table block (the device's last good block).
// Scheme 270's image is small: each chip holds the partitions and page 0 of its two table
// blocks in the reserved area; a second job finds a socket's mirror where its main table is
// gone.
#include "bbtjob/BbtJobRig.h"
#include "mpfjob/JobPartitions.h"
#include "gmpf/GmpfTablePage.h"

#include <array>

namespace gmpfjob {
namespace {

using bbtjob::Bytes;
using bbtjob::ChipPages;
using mpfjob::Partitions;
using progver::BLOCK_BYTES;
using progver::PAGE_BYTES;
using progver::PAGES;

const u32 IMAGE_BLOCKS = 20;
const u32 DEVICE_BLOCKS = 1024;
const u32 TAIL_FIRST = 1016; // 173's table partition

struct ImxJob {
    const char* name;
    u32 id;
    u16 fpga;
    std::set<u32> bad[4];
};

void PrintTo(const ImxJob& j, std::ostream* os) { *os << j.name; }

struct ImxJobTest : bbtjob::BbtJobRig, ::testing::WithParamInterface<ImxJob> {
    Bytes tail = Bytes(8 * BLOCK_BYTES, 0xFF); // 173: logical blocks 1016..1023 of the image

    void SetUp() override
    {
        bbtjob::BbtJobRig::SetUp();
        const ImxJob& ij = GetParam();
        progver::Job j = JobOf(ij.id, IMAGE_BLOCKS, ij.fpga, ij.bad);
        j.settings = ij.id == 173 ? Partitions({{0, 9, 6}, {10, 19, 6}, {TAIL_FIRST, 1023, 2}})
                                  : Partitions({{0, 9, 6}, {10, 19, 6}});
        j.settings["bad block detection"] = 2;
        ASSERT_TRUE(Start(j));
        if (ij.id == 173)
            WholeDeviceImage();
    }

    // The image over the whole device: the partitions' blocks, erased bytes between, the table
    // partition's two image blocks and the placeholder in page 0 of the last block.
    void WholeDeviceImage()
    {
        u32 x = 3;
        for (u32 i = 0; i < 2 * BLOCK_BYTES; ++i)
            tail[i] = static_cast<u8>((x = x * 1103515245u + 12345u) >> 16);
        for (u32 p = 0; p < 2 * PAGES; ++p)
            tail[p * PAGE_BYTES + 2048] = 0xFF;
        u8* placeholder = &tail[7 * BLOCK_BYTES];
        for (u32 i = 0; i < PAGE_BYTES; ++i)
            placeholder[i] = static_cast<u8>(i * 13 + 1);
        const u8 head[6] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF};
        std::memcpy(placeholder, head, sizeof head);
        placeholder[2048] = 0xFF;
        std::vector<u8> whole(static_cast<size_t>(DEVICE_BLOCKS) * BLOCK_BYTES, 0xFF);
        std::copy(image.begin(), image.end(), whole.begin());
        std::copy(tail.begin(), tail.end(), whole.begin() + static_cast<size_t>(TAIL_FIRST) * BLOCK_BYTES);
        Host().SetImage(std::move(whole));
    }

    std::vector<ImagePageInfo> Windows()
    {
        std::vector<ImagePageInfo> w = {Host().Window(sim::WINDOW_MEMORY, 0, IMAGE_BLOCKS)};
        if (GetParam().id == 173)
            w.push_back(BlocksWindow(tail, TAIL_FIRST));
        return w;
    }

    // Where DUT d's main table (r 0) or mirror (r 1) went: the r-th good block (r from 0)
    // counted down from the device's end.
    u32 TableBlock(int d, u32 r) const { return HighGood(GetParam().bad[d], r); }

    ChipPages Expected(int d)
    {
        const ImxJob& ij = GetParam();
        const std::vector<u32> bad(ij.bad[d].begin(), ij.bad[d].end());
        ChipPages chip;
        HoldsSkipped(chip, ij.bad[d], 0, 6);
        HoldsSkipped(chip, ij.bad[d], 10, 6);
        if (ij.id == 173) {
            // The table partition in place, its main table on the highest good block.
            for (u32 l = TAIL_FIRST; l < TAIL_FIRST + 2; ++l)
                for (u32 p = 0; p < PAGES; ++p) {
                    const u8* page = &tail[((l - TAIL_FIRST) * PAGES + p) * PAGE_BYTES];
                    chip[{l, p}] = Bytes(page, page + PAGE_BYTES);
                }
            const u8* last = &tail[7 * BLOCK_BYTES];
            const u32 b = TableBlock(d, 0);
            chip[{b, 0}] = gmpftable::ImxPage(Bytes(last, last + PAGE_BYTES), true, bad);
            for (u32 p = 1; p < PAGES; ++p)
                chip[{b, p}] = Bytes(last + p * PAGE_BYTES, last + (p + 1) * PAGE_BYTES);
            return chip;
        }
        chip[{TableBlock(d, 0), 0}] = gmpftable::ImxPage(Bytes(PAGE_BYTES, 0xFF), true, bad);
        chip[{TableBlock(d, 1), 0}] = gmpftable::ImxPage(Bytes(PAGE_BYTES, 0xFF), false, bad);
        return chip;
    }

    // Table byte b / 4 of the page at (block, 0) of DUT d's chip with block b's field cleared.
    void TableMark(int d, u32 block, u32 b) { TableEntryClear(d, block * PAGES, b); }
};

TEST_P(ImxJobTest, ChipsHoldThePartitionsAndTheTables)
{
    if (HasFatalFailure())
        return;
    WindowsJobChipsExpect(Windows(), 0, [this](int d) { return Expected(d); });
}

TEST_P(ImxJobTest, ASecondJobTakesTheBadBlocksFromTheTables)
{
    if (HasFatalFailure())
        return;
    const ImxJob& ij = GetParam();
    PassOver("Program", 3, Windows());
    ASSERT_FALSE(PowerDown().raised);
    // Marked bad since the first job: not in DUT 0's table, so not seen.
    MarkedBadSince(0, 600);
    // Block 700 added to DUT 3's table (270: to its mirror too, which the search may meet
    // first): taken.
    TableMark(3, TableBlock(3, 0), 700);
    if (ij.id == 270)
        TableMark(3, TableBlock(3, 1), 700);
    // 270: DUT 2's main table gone, its mirror naming block 701 as well.
    if (ij.id == 270) {
        PokeErased(2, TableBlock(2, 0), 1);
        TableMark(2, TableBlock(2, 1), 701);
    }
    const sim::CallResult r = SecondJobPowerUp(2, nullptr);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_NE(sim::DebugText().find("BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE"), std::string::npos);
    for (int d = 0; d < 4; ++d) {
        std::set<u32> bad = ij.bad[d];
        if (d == 3)
            bad.insert(700);
        if (d == 2 && ij.id == 270)
            bad.insert(701);
        ExpectSummary(d, bad);
    }
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
}

const ImxJob kJobs[] = {
    // DUT 1's last block is bad: its main table moves down to 1022.
    {"Id173", 173, 0xF117, {{}, {3, 1023}, {12, 1019}, {5, 19}}},
    {"Id270_Engine", 270, 0xF117, {{}, {3, 1023}, {12, 1021}, {5, 19, 1022}}},
    {"Id270_HostDriven", 270, progver::FPGA_STANDARD, {{5, 6}, {}, {0x0B, 1020}, {1023, 1022}}},
};

INSTANTIATE_TEST_SUITE_P(Jobs, ImxJobTest, ::testing::ValuesIn(kJobs),
                         [](const ::testing::TestParamInfo<ImxJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace gmpfjob
