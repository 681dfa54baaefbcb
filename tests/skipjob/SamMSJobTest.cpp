// Scheme 16 as whole jobs on four sockets with different bad blocks, marked at spare byte 2
// as the layout's target reads them: a small image and the table block (logical 1003, which
// the host hands out in a window of its own) programmed and verified. Each chip holds the
// image's first page and the BBFI in its table block, every other image page one page down in
// its own block or its replacement, and nothing else.
#include "bbtjob/BbtJobRig.h"
#include "skip/ExpectedPages.h"

namespace skiptest {
namespace {

using bbtjob::ChipPages;
using progver::BLOCK_BYTES;
using progver::PAGES;
using progver::PAGE_BYTES;

const u32 IMAGE_BLOCKS = 4;
const u32 TABLE_LOGICAL = 1003;
const u32 MARK_COLUMN = 2048 + 2;

struct SamSocket {
    std::set<u32> bad;
    u32 table;                   // the physical table block
    u32 count;                   // the BBFI's count
    std::map<u32, u32> entries;  // block -> replacement
};

struct SamJob {
    const char* name;
    u16 fpga;
    SamSocket sockets[4];
};
void PrintTo(const SamJob& j, std::ostream* os) { *os << j.name; }

class SamMSJob : public bbtjob::BbtJobRig, public ::testing::WithParamInterface<SamJob> {
protected:
    Bytes tableBlock = Bytes(BLOCK_BYTES, 0xFF);

    std::vector<ImagePageInfo> Windows()
    {
        return {Host().Window(sim::WINDOW_MEMORY, 0, IMAGE_BLOCKS), BlocksWindow(tableBlock, TABLE_LOGICAL)};
    }

    ChipPages Expected(const SamSocket& s)
    {
        ChipPages chip;
        chip[{s.table, 0}] = Image(0, 0);
        const Bytes bbfi = BbfiBytes(s.count, s.entries);
        for (u32 p = 1; p < PAGES; ++p)
            chip[{s.table, p}] = Bytes(bbfi.begin() + (p - 1) * PAGE_BYTES, bbfi.begin() + p * PAGE_BYTES);
        for (u32 l = 0; l < IMAGE_BLOCKS; ++l) {
            const u32 b = s.entries.count(l) ? s.entries.at(l) : l;
            for (u32 p = 0; p < PAGES; ++p) {
                // The last image block's last page: the page after the image, erased.
                if (p + 1 < PAGES)
                    chip[{b, p}] = Image(l, p + 1);
                else
                    chip[{b, p}] = l + 1 < IMAGE_BLOCKS ? Image(l + 1, 0) : Bytes(PAGE_BYTES, 0xFF);
            }
        }
        return chip;
    }
};

TEST_P(SamMSJob, ChipsHoldTheTableBlockAndTheImageOnePageDown)
{
    const SamJob& sj = GetParam();
    progver::Job j;
    j.fpga = sj.fpga;
    j.scheme = 16;
    j.blocks = IMAGE_BLOCKS;
    // The layout's marks at spare byte 2, in place of the makers' at spare byte 0.
    j.chipsSet = [this, &sj] {
        for (int d = 0; d < 4; ++d)
            for (u32 b : sj.sockets[d].bad)
                MarkAt(d, b, {MARK_COLUMN});
    };
    ASSERT_TRUE(Start(j));
    PassesOver(Windows());
    if (HasFatalFailure())
        return;
    for (int d = 0; d < 4; ++d) {
        // A bad block's poked mark pages stand as they were; nothing programs them.
        ChipPages chip = Expected(sj.sockets[d]);
        HoldsMarks(chip, sj.sockets[d].bad, {MARK_COLUMN});
        ExpectChip(d, chip);
    }
    ExpectNoViolations();
}

// None; image block 1 replaced; the top block bad (the table one lower) and block 2 replaced;
// a bad candidate passed over.
const SamSocket kClean = {{}, 1023, 0, {}};
const SamSocket kOne = {{1}, 1023, 1, {{1, 1022}}};
const SamSocket kTop = {{2, 1023}, 1022, 3, {{2, 1021}, {1023, 1020}}};
const SamSocket kCandidate = {{3, 700, 1021}, 1023, 4, {{3, 1022}, {700, 1020}, {1021, 1019}}};

INSTANTIATE_TEST_SUITE_P(Jobs, SamMSJob,
                         ::testing::Values(SamJob{"Engine", 0xF117, {kClean, kOne, kTop, kCandidate}},
                                           SamJob{"HostDriven", progver::FPGA_STANDARD, {kCandidate, kTop, kOne, kClean}}),
                         [](const ::testing::TestParamInfo<SamJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace skiptest
