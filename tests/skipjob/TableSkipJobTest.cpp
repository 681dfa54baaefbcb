// Schemes 53, 72, 11, 39 and 166 as whole jobs on four sockets with different bad blocks: a
// small image programmed and verified, then every chip compared page for page with what the
// layout puts there (image pages where the skip or the replacement puts them, the table,
// map, record or list page in its place) and nothing else programmed. The Mode4 and Mode5
// table block is logical block 1003, which the host hands out in a window of its own.
#include "skip/ExpectedPages.h"
#include "bbtjob/BbtJobRig.h"

namespace skiptest {
namespace {

using bbtjob::ChipPages;
using progver::BLOCK_BYTES;
using progver::PAGES;
using progver::PAGE_BYTES;

const u32 IMAGE_BLOCKS = 4;
const u32 TABLE_BLOCK = 1003; // 1024 less the 20 bad blocks allowed less the table block

struct TableJob {
    const char* name;
    u32 id;
    u16 fpga;
    u32 offset; // "device blocks offset"; 0: not set
    std::set<u32> bad[4];
};
void PrintTo(const TableJob& j, std::ostream* os) { *os << j.name; }

Blocks Sorted(const std::set<u32>& s) { return Blocks(s.begin(), s.end()); }

class TableSkipJob : public bbtjob::BbtJobRig, public ::testing::WithParamInterface<TableJob> {
protected:
    Bytes tableBlock = Bytes(BLOCK_BYTES, 0xFF); // what the host's image holds there

    bool WritesTable() const { return (GetParam().id == 53 || GetParam().id == 72) && GetParam().offset == 0; }

    std::vector<ImagePageInfo> Windows()
    {
        std::vector<ImagePageInfo> out = {Host().Window(sim::WINDOW_MEMORY, 0, IMAGE_BLOCKS)};
        if (WritesTable())
            out.push_back(BlocksWindow(tableBlock, TABLE_BLOCK));
        return out;
    }

    // The layout's own pages take image pages that the image leaves erased.
    void EraseImagePage(u32 block, u32 page, u32 from)
    {
        std::fill(ImagePage(block, page) + from, ImagePage(block, page) + PAGE_BYTES, 0xFF);
        ImageChanged();
    }

    ChipPages Expected(int d)
    {
        const TableJob& t = GetParam();
        const std::set<u32>& bad = t.bad[d];
        ChipPages chip;
        switch (t.id) {
        case 53:
        case 72: {
            const u32 skipFrom = t.offset + 1; // the image's first good-block index
            for (u32 l = 0; l < IMAGE_BLOCKS; ++l)
                Holds(chip, SkipPlace(bad, l + skipFrom), l);
            if (t.offset == 0) {
                const Bytes table = t.id == 53 ? Mode4Table(Sorted(bad)) : Mode5Table(Sorted(bad));
                for (u32 p = 0; p < PAGES; ++p)
                    chip[{SkipPlace(bad, 0), p}] = table;
            }
            break;
        }
        case 11: {
            // Bad blocks of the user area take the reserved area's good blocks in order.
            u32 next = 1004;
            for (u32 l = 0; l < IMAGE_BLOCKS; ++l) {
                u32 b = l;
                if (bad.count(l)) {
                    while (bad.count(next))
                        ++next;
                    b = next++;
                }
                Holds(chip, b, l);
            }
            // Block 0 page 0: the image's first 8 bytes, then the pairs of every listed block.
            Bytes& page0 = chip[{0, 0}];
            std::fill(page0.begin() + 8, page0.end(), 0xFF);
            u32 at = 8, repl = 1004;
            for (u32 b : bad) {
                while (bad.count(repl))
                    ++repl;
                for (u32 v : {b, repl}) {
                    page0[at++] = static_cast<u8>(v);
                    page0[at++] = static_cast<u8>(v >> 8);
                }
                ++repl;
            }
            break;
        }
        case 39:
        case 166:
            for (u32 l = 0; l < IMAGE_BLOCKS; ++l)
                Holds(chip, SkipPlace(bad, l), l);
            if (t.id == 39)
                chip[{SkipPlace(bad, 0), 15}] = RecordPage(Sorted(bad));
            else
                chip[{SkipPlace(bad, 0), PAGES - 1}] = ListPage(Sorted(bad));
            break;
        }
        return chip;
    }
};

TEST_P(TableSkipJob, ChipsHoldTheImageAndTheLayoutsPage)
{
    const TableJob& t = GetParam();
    progver::Job j = JobOf(t.id, IMAGE_BLOCKS, t.fpga, t.bad);
    if (t.offset)
        j.settings["device blocks offset"] = t.offset;
    ASSERT_TRUE(Start(j));
    if (t.id == 11)
        EraseImagePage(0, 0, 8);
    if (t.id == 39)
        EraseImagePage(0, 15, 0);
    if (t.id == 166)
        EraseImagePage(0, PAGES - 1, 0);
    WindowsJobChipsExpect(Windows(), 0, [this](int d) { return Expected(d); });
}

// Different bad blocks on every socket: none, one in the image, two, and one at the device's
// top; PalmOne's socket 2 has two of blocks 0-3 bad, which it still takes.
const std::set<u32> kBad[4] = {{}, {1}, {2, 5}, {3, 700, 1023}};
const std::set<u32> kBadShifted[4] = {{3, 700, 1023}, {}, {1}, {2, 5}};
const std::set<u32> kTwenty = {2, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 1023};

INSTANTIATE_TEST_SUITE_P(
    Jobs, TableSkipJob,
    ::testing::Values(TableJob{"Id53_Engine", 53, 0xF117, 0, {kBad[0], kBad[1], kBad[2], kBad[3]}},
                      TableJob{"Id53_HostDriven", 53, progver::FPGA_STANDARD, 0,
                               {kBadShifted[0], kBadShifted[1], kBadShifted[2], kBadShifted[3]}},
                      TableJob{"Id53_Offset2", 53, 0xF117, 2, {kBad[0], kBad[1], kBad[2], kBad[3]}},
                      TableJob{"Id72_Engine", 72, 0xF117, 0, {kBad[0], kTwenty, kBad[2], kBad[3]}},
                      TableJob{"Id11_Engine", 11, 0xF117, 0, {kBad[0], kBad[1], kBad[2], kBad[3]}},
                      TableJob{"Id11_HostDriven", 11, progver::FPGA_STANDARD, 0,
                               {kBadShifted[0], kBadShifted[1], kBadShifted[2], kBadShifted[3]}},
                      TableJob{"Id39_Engine", 39, 0xF117, 0, {kBad[0], kBad[1], {1, 2, 9}, kBad[3]}},
                      TableJob{"Id166_Engine", 166, 0xF117, 0, {kBad[0], kBad[1], kBad[2], kBad[3]}},
                      TableJob{"Id166_HostDriven", 166, progver::FPGA_STANDARD, 0,
                               {kBadShifted[0], kBadShifted[1], kBadShifted[2], kBadShifted[3]}}),
    [](const ::testing::TestParamInfo<TableJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace skiptest
