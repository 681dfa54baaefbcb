// The controller-ECC table writers as whole jobs on four sockets with different bad blocks:
// the image's partitions where the skip puts them, page 0 of the device's last block with that
// socket's main table and page 0 of the block before with its mirror, each with the scheme's
// signature, version and sector codes. 291, 289 and 304 program the two table blocks ahead of
// the image: the host's range ends with the image, each table page is programmed once and the
// blocks' other pages stay erased. 318's table pages are the image's own page with the
// socket's bad blocks cleared and its Reed-Solomon codes: they are programmed with the blocks
// the host hands out past the image (the table partition's, in a window of their own). A
// second job on the same chips never takes a table: its bad blocks are the makers' marks.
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
const u32 TABLE_FIRST = 1020; // the table partition, handed out past the image

struct NfcJob {
    const char* name;
    u32 id;
    u16 fpga;
    std::set<u32> bad[4];
};

void PrintTo(const NfcJob& j, std::ostream* os) { *os << j.name; }

struct NfcJobTest : bbtjob::BbtJobRig, ::testing::WithParamInterface<NfcJob> {
    Bytes table = Bytes(4 * BLOCK_BYTES);

    void SetUp() override
    {
        bbtjob::BbtJobRig::SetUp();
        u32 x = 99;
        for (u8& b : table)
            b = static_cast<u8>((x = x * 1103515245u + 12345u) >> 16);
        for (u32 p = 0; p < table.size() / PAGE_BYTES; ++p)
            table[p * PAGE_BYTES + 2048] = 0xFF; // no page carries the makers' mark
        const NfcJob& nj = GetParam();
        progver::Job j = JobOf(nj.id, IMAGE_BLOCKS, nj.fpga, nj.bad);
        j.settings = Partitions({{0, 9, 6}, {10, 19, 6}, {1020, 1023, 2}});
        j.settings["bad block detection"] = 2;
        ASSERT_TRUE(Start(j));
    }

    bool TablesFromImage() const { return GetParam().id == 318; }
    std::vector<ImagePageInfo> Windows()
    {
        std::vector<ImagePageInfo> w = {Host().Window(sim::WINDOW_MEMORY, 0, IMAGE_BLOCKS)};
        if (TablesFromImage())
            w.push_back(BlocksWindow(table, TABLE_FIRST));
        return w;
    }
    const u8* TablePage(u32 block, u32 page) const
    {
        return &table[((block - TABLE_FIRST) * PAGES + page) * PAGE_BYTES];
    }

    ChipPages Expected(int d)
    {
        const NfcJob& nj = GetParam();
        const std::vector<u32> bad(nj.bad[d].begin(), nj.bad[d].end());
        ChipPages chip;
        HoldsSkipped(chip, nj.bad[d], 0, 6);
        HoldsSkipped(chip, nj.bad[d], 10, 6);
        for (u32 block : {1022u, 1023u}) {
            if (!TablesFromImage()) {
                chip[{block, 0}] = gmpftable::NfcPage(nj.id, block == 1023, bad);
                for (u32 p = 1; p < PAGES; ++p)
                    chip[{block, p}] = Bytes(PAGE_BYTES, 0xFF);
                continue;
            }
            for (u32 p = 1; p < PAGES; ++p)
                chip[{block, p}] = Bytes(TablePage(block, p), TablePage(block, p) + PAGE_BYTES);
            chip[{block, 0}] = gmpftable::DaVinciPage(Bytes(TablePage(block, 0), TablePage(block, 0) + PAGE_BYTES), bad);
        }
        return chip;
    }
};

TEST_P(NfcJobTest, ChipsHoldThePartitionsAndTheTables)
{
    if (HasFatalFailure())
        return;
    WindowsJobChipsExpect(Windows(), 0, [this](int d) { return Expected(d); });
    if (TablesFromImage())
        return;
    for (const char* line : {"PreProgVeriBlocks() LogicBlock 1023, ", "PreProgVeriBlocks() LogicBlock 1022, "})
        EXPECT_TRUE(EventHas(line)) << line << "\n" << Host().EventText();
    for (int d = 0; d < 4; ++d)
        for (u32 block : {1022u, 1023u})
            EXPECT_EQ(1, rig->Chip(d).ProgramCount(block * PAGES)) << "DUT " << d << " block " << block;
}

// A second job on the same chips: DUT 3's table now names block 700 bad, which its chip does
// not mark, and DUT 0's chip marks block 600 bad since; the job takes the marks, not the table.
TEST_P(NfcJobTest, ASecondJobTakesTheMarksNeverTheTables)
{
    if (HasFatalFailure())
        return;
    PassOver("Program", 3, Windows());
    ASSERT_FALSE(PowerDown().raised);
    MarkedBadSince(0, 600);
    TableEntryClear(3, 1023 * PAGES, 700);
    const sim::CallResult r = SecondJobPowerUp(2, nullptr);
    ASSERT_FALSE(r.raised) << r.error.text;
    for (int d = 0; d < 4; ++d) {
        std::set<u32> bad = GetParam().bad[d];
        if (d == 0)
            bad.insert(600);
        ExpectSummary(d, bad);
    }
    EXPECT_FALSE(EventHas("BB-Signature found in device: 1  block: 1023  index: 3"));
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
}

const NfcJob kJobs[] = {
    {"Id291_Engine", 291, 0xF117, {{}, {3}, {12, 1021}, {5, 19}}},
    {"Id291_HostDriven", 291, progver::FPGA_STANDARD, {{5, 6}, {}, {0x0B, 1020}, {3}}},
    {"Id289", 289, 0xF117, {{}, {3}, {12, 1021}, {5, 19}}},
    {"Id304", 304, 0xF117, {{2}, {3, 4}, {12, 1021}, {}}},
    // 318's table pages are the image's own, with each socket's bad blocks and codes.
    {"Id318_Engine", 318, 0xF117, {{1}, {3}, {12, 1021}, {5, 19}}},
    {"Id318_HostDriven", 318, progver::FPGA_STANDARD, {{}, {1, 2, 3}, {1020}, {4}}},
};

INSTANTIATE_TEST_SUITE_P(Jobs, NfcJobTest, ::testing::ValuesIn(kJobs),
                         [](const ::testing::TestParamInfo<NfcJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace gmpfjob
