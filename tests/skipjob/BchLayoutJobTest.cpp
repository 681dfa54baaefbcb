// Schemes 267 and 269 as whole jobs on four sockets with different bad blocks: a small image
// programmed and verified, then every chip compared page for page, spare bytes included, with
// what the layout puts there: the image's pages where the skip puts them, 267's partition
// header page in block 0 with each socket's own entries and BCH code, 269's SN pages with
// their sectors' codes regenerated; nothing else programmed.
#include "bbtjob/BbtJobRig.h"
#include "skip/BchLayoutPages.h"

#include <cstring>

namespace skiptest {
namespace {

using bbtjob::ChipPages;
using progver::PAGE_BYTES;
using progver::PAGES;

struct Region {
    u32 start, size; // main-area bytes
};

struct BchJob {
    const char* name;
    u32 scheme;
    u16 fpga;
    u32 blocks;                   // image blocks
    std::vector<AvayaPart> parts; // 267
    std::vector<Region> regions;  // 269
    std::vector<std::pair<u32, u32>> blank; // image pages erased
    std::set<u32> bad[4];
};
void PrintTo(const BchJob& j, std::ostream* os) { *os << j.name; }

struct BchLayoutJob : bbtjob::BbtJobRig, ::testing::WithParamInterface<BchJob> {
    std::map<std::string, u32> Settings() const
    {
        const BchJob& j = GetParam();
        std::map<std::string, u32> s;
        for (u32 k = 0; k < j.parts.size(); k++) {
            const std::string n = "QMP Partition " + std::to_string(k + 1);
            s[n + " Start"] = j.parts[k].start;
            s[n + " End"] = j.parts[k].end;
            s[n + " Length"] = j.parts[k].length;
        }
        if (j.scheme == 269) {
            for (u32 i = 0; i < 8; i++) {
                const Region r = i < j.regions.size() ? j.regions[i] : Region{0xFFFFFFFF, 0};
                const std::string n = "SNS Partition " + std::to_string(i + 1);
                s[n + " Start"] = r.start;
                s[n + " Size"] = r.size;
            }
        }
        return s;
    }

    // The image blocks the job programs: 267's partitions' image blocks and block 0, all of
    // 269's.
    bool Programmed(u32 l) const
    {
        const BchJob& j = GetParam();
        if (j.scheme == 269 || l == 0)
            return true;
        for (const AvayaPart& p : j.parts)
            if (l >= p.start && l < p.start + p.length)
                return true;
        return false;
    }

    // Whether an SN region touches logical page (block, page).
    bool Covered(u32 block, u32 page) const
    {
        const u64 at = (static_cast<u64>(block) * PAGES + page) * LAYOUT_MAIN;
        for (const Region& r : GetParam().regions) {
            if (r.start == 0xFFFFFFFF || r.size > LAYOUT_MAIN)
                continue;
            const u64 first = r.start / LAYOUT_MAIN * LAYOUT_MAIN;
            const u64 last = (static_cast<u64>(r.start) + r.size) / LAYOUT_MAIN * LAYOUT_MAIN;
            if (at >= first && at <= last)
                return true;
        }
        return false;
    }

    ChipPages Expected(int d)
    {
        const BchJob& j = GetParam();
        ChipPages chip;
        for (u32 l = 0; l < j.blocks; ++l) {
            if (!Programmed(l))
                continue;
            const u32 b = SkipPlace(j.bad[d], l);
            for (u32 p = 0; p < PAGES; ++p)
                chip[{b, p}] = j.scheme == 269 && Covered(l, p) ? SnsPage(Image(l, p)) : Image(l, p);
        }
        if (j.scheme == 267)
            chip[{SkipPlace(j.bad[d], 0), 0}] = AvayaHeaderPage(AvayaEntries(j.parts, j.bad[d]));
        return chip;
    }
};

TEST_P(BchLayoutJob, ChipsHoldTheImageAndTheLayoutsPages)
{
    const BchJob& bj = GetParam();
    progver::Job j;
    j.fpga = bj.fpga;
    j.scheme = bj.scheme;
    j.blocks = bj.blocks;
    j.settings = Settings();
    for (int d = 0; d < 4; ++d)
        j.bad[d] = bj.bad[d];
    ASSERT_TRUE(Start(j));
    EXPECT_EQ(RejectedAtPowerUp(), 0);
    std::vector<std::pair<u32, u32>> blank = bj.blank;
    // The header takes page 0 of block 0 whole.
    if (bj.scheme == 267)
        blank.push_back({0, 0});
    for (const auto& e : blank)
        std::memset(ImagePage(e.first, e.second), 0xFF, PAGE_BYTES);
    ImageChanged();
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    for (int d = 0; d < 4; ++d)
        ExpectChip(d, Expected(d));
    ExpectNoViolations();
}

const u32 PAGE_MAIN = LAYOUT_MAIN, BLOCK_MAIN = LAYOUT_MAIN * PAGES;
const std::set<u32> kBad[4] = {{}, {3}, {1, 12, 25}, {11, 700}};
const std::vector<AvayaPart> kParts = {{2, 9, 3}, {10, 19, 4}, {20, 29, 2}};
// Three regions: two pages of block 1, a blank page of block 2 and the last page of block 2
// running into block 3.
const std::vector<Region> kRegions = {
    {BLOCK_MAIN + 3 * PAGE_MAIN + 100, PAGE_MAIN}, {2 * BLOCK_MAIN + 7 * PAGE_MAIN, 1}, {2 * BLOCK_MAIN + 63 * PAGE_MAIN, PAGE_MAIN}};

INSTANTIATE_TEST_SUITE_P(
    Jobs, BchLayoutJob,
    ::testing::Values(BchJob{"Id267_Engine", 267, 0xF117, 30, kParts, {}, {}, {kBad[0], kBad[1], kBad[2], kBad[3]}},
                      BchJob{"Id267_HostDriven", 267, progver::FPGA_STANDARD, 30, kParts, {}, {},
                             {kBad[3], kBad[0], kBad[1], kBad[2]}},
                      BchJob{"Id267_NinePartitions", 267, 0xF117, 20,
                             {{1, 2, 1}, {3, 4, 2}, {5, 6, 1}, {7, 8, 2}, {9, 10, 1}, {11, 12, 1}, {13, 14, 2}, {15, 16, 1},
                              {17, 900, 2}},
                             {},
                             {},
                             {kBad[0], kBad[1], kBad[2], kBad[3]}},
                      BchJob{"Id269_Engine", 269, 0xF117, 4, {}, kRegions, {{2, 7}}, {kBad[0], kBad[1], kBad[2], kBad[3]}},
                      BchJob{"Id269_HostDriven", 269, progver::FPGA_STANDARD, 4, {}, kRegions, {{2, 7}},
                             {kBad[3], kBad[0], kBad[1], kBad[2]}}),
    [](const ::testing::TestParamInfo<BchJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace skiptest
