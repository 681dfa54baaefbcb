// Schemes 220 and 252 as whole jobs on four sockets with different bad blocks, the image's two
// partitions from block 0 and, past the image, a window of its own over the table
// partition's blocks that are not written ahead of the image (none for 220). 220: page 0 of the
// device's last block holds the socket's main table and page 0 of block 1022 its mirror, both
// blocks programmed first (the rest of them erased, as the image does not reach them), each
// table page once. 252: its four table blocks moved down
// past each socket's bad blocks at the device's end, the lower two with the image's pages, the
// upper two with the tables in page 0 and erased pages after; those two are programmed first,
// so they land also when the host's range ends with the image (no window past it). A second
// job on the same chips ("bad block detection" 2) takes every socket's bad blocks from its
// table and verifies.
#include "JobPartitions.h"
#include "bbtjob/BbtJobRig.h"
#include "mpf/NfcTablePage.h"

#include <array>

namespace mpfjob {
namespace {

using bbtjob::Bytes;
using bbtjob::ChipPages;
using progver::BLOCK_BYTES;
using progver::PAGE_BYTES;
using progver::PAGES;

const u32 IMAGE_BLOCKS = 20;

struct NfcJob {
    const char* name;
    u32 id;
    u16 fpga;
    std::set<u32> bad[4];
    bool tailWindow; // the host hands out the blocks from TailFirst on past the image
};

void PrintTo(const NfcJob& j, std::ostream* os) { *os << j.name; }

struct NfcJobTest : bbtjob::BbtJobRig, ::testing::WithParamInterface<NfcJob> {
    Bytes tail; // the image's blocks from TailFirst on: 252's two lower table blocks (the upper
                // two are programmed ahead of the image, as are both of 220's)

    u32 TailFirst() const { return 1020; }
    u32 TailBlocks() const { return 2; }

    void SetUp() override
    {
        const NfcJob& nj = GetParam();
        const u32 tableStart = nj.id == 220 ? 1020 : 1016;
        tail.assign(static_cast<size_t>(TailBlocks()) * BLOCK_BYTES, 0);
        u32 x = 99;
        for (u8& b : tail)
            b = static_cast<u8>((x = x * 1103515245u + 12345u) >> 16);
        for (size_t p = 0; p < tail.size() / PAGE_BYTES; ++p)
            tail[p * PAGE_BYTES + 2048] = 0xFF;
        progver::Job j;
        j.fpga = nj.fpga;
        j.scheme = nj.id;
        j.blocks = IMAGE_BLOCKS;
        j.settings = Partitions({{0, 9, 6}, {10, 19, 6}, {tableStart, 1023, 2}});
        // Fresh chips carry no table: the search falls back to the makers' marks.
        j.settings["bad block detection"] = 2;
        for (int d = 0; d < 4; ++d)
            j.bad[d] = nj.bad[d];
        ASSERT_TRUE(Start(j));
    }

    std::vector<ImagePageInfo> Windows()
    {
        std::vector<ImagePageInfo> w = {Host().Window(sim::WINDOW_MEMORY, 0, IMAGE_BLOCKS)};
        if (GetParam().tailWindow)
            w.push_back(BlocksWindow(tail, TailFirst()));
        return w;
    }
    Bytes Tail(u32 block, u32 page) const
    {
        const u8* p = &tail[(static_cast<size_t>(block - TailFirst()) * PAGES + page) * PAGE_BYTES];
        return Bytes(p, p + PAGE_BYTES);
    }

    u32 Skip(int d, u32 start, u32 n) const
    {
        for (u32 b = start;; ++b)
            if (!GetParam().bad[d].count(b) && n-- == 0)
                return b;
    }

    ChipPages Expected(int d)
    {
        const NfcJob& nj = GetParam();
        const std::set<u32>& bad = nj.bad[d];
        const std::vector<u32> list(bad.begin(), bad.end());
        ChipPages chip;
        for (u32 n = 0; n < 6; ++n) {
            Holds(chip, Skip(d, 0, n), n);
            Holds(chip, Skip(d, 10, n), 10 + n);
        }
        const Bytes erased(PAGE_BYTES, 0xFF);
        if (nj.id == 220) {
            chip[{1023, 0}] = nfctable::Expected(true, list);
            for (u32 p = 1; p < PAGES; ++p)
                chip[{1023, p}] = erased;
            chip[{1022, 0}] = nfctable::Expected(false, list);
            for (u32 p = 1; p < PAGES; ++p)
                chip[{1022, p}] = erased;
            return chip;
        }
        // 252: from the device's last block down, each table block on the next good block.
        u32 place = 1024;
        for (u32 l = 1023; l >= 1020; --l) {
            while (bad.count(--place)) {
            }
            if (l >= 1022) {
                chip[{place, 0}] = nfctable::Expected(l == 1023, list, 1);
                for (u32 p = 1; p < PAGES; ++p)
                    chip[{place, p}] = erased;
            } else if (nj.tailWindow) {
                for (u32 p = 0; p < PAGES; ++p)
                    chip[{place, p}] = Tail(l, p);
            }
        }
        return chip;
    }
};

TEST_P(NfcJobTest, ChipsHoldThePartitionsAndTheTables)
{
    if (HasFatalFailure())
        return;
    const NfcJob& nj = GetParam();
    PassOver("Program", 3, Windows());
    PassOver("Verify", 5, Windows());
    sim::CallResult r = PowerDown();
    ASSERT_FALSE(r.raised) << r.error.text;
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    for (int d = 0; d < 4; ++d)
        ExpectChip(d, Expected(d));
    ExpectNoViolations();
    for (int d = 0; nj.id == 220 && d < 4; ++d) {
        for (u32 block : {1022u, 1023u})
            EXPECT_EQ(1, rig->Chip(d).ProgramCount(block * PAGES)) << "DUT " << d << " block " << block;
    }

    // The same chips again: each socket's bad blocks come from its table.
    r = SecondJobPowerUp(2, nullptr);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_NE(sim::DebugText().find("BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE"), std::string::npos);
    for (int d = 0; d < 4; ++d) {
        EXPECT_TRUE(EventHas(SummaryLine(d, nj.bad[d]))) << SummaryLine(d, nj.bad[d]) << "\n" << Host().EventText();
        const std::string found = "BB-Signature found in device: " + std::to_string(4 - d);
        if (nj.id == 220)
            EXPECT_TRUE(EventHas(found + "  block: 1023  index: 3"));
        else
            EXPECT_NE(sim::DebugText().find(found + "  block: "), std::string::npos);
    }
    PassOver("Verify", 5, Windows());
    r = PowerDown();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    ExpectNoViolations();
}

const NfcJob kJobs[] = {
    // The host's range ends with the image: 220's two table blocks land all the same.
    {"Id220_Engine", 220, 0xF117, {{}, {3}, {12, 1021}, {5, 6}}, false},
    {"Id220_HostDriven", 220, progver::FPGA_STANDARD, {{5, 6}, {}, {3}, {12, 1021}}, false},
    {"Id252_Engine", 252, 0xF117, {{}, {1023}, {12, 1021, 1022}, {5}}, true},
    {"Id252_HostDriven", 252, progver::FPGA_STANDARD, {{5}, {}, {1023}, {12, 1021, 1022}}, true},
    // The host's range ends with the image: 252's table blocks land all the same.
    {"Id252_ShortImage_Engine", 252, 0xF117, {{1022, 1023}, {}, {1021}, {4, 1020}}, false},
    {"Id252_ShortImage_HostDriven", 252, progver::FPGA_STANDARD, {{3}, {1023, 1022, 1021}, {}, {1022}}, false},
};

INSTANTIATE_TEST_SUITE_P(Jobs, NfcJobTest, ::testing::ValuesIn(kJobs),
                         [](const ::testing::TestParamInfo<NfcJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace mpfjob
