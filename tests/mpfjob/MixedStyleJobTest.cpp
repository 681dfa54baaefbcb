// Scheme 156 as whole jobs on four sockets with different bad blocks, with a partition of each
// style: every chip holds the image's blocks where the partition's style puts them, nothing
// on a bad block of a block-for-block partition, and in the first page of each map block
// that socket's bad-block map. A second job on the same chips takes the bad blocks from the
// maps ("bad block detection" 2): a bad block marked on a chip since is not seen, and the
// chips verify as they are. Without a valid map on one socket it falls back to the marks.
#include "bbtjob/BbtJobRig.h"
#include "mpf/MixedMapPage.h"

namespace mpfjob {
namespace {

using bbtjob::Bytes;
using bbtjob::ChipPages;
using progver::PAGE_BYTES;
using progver::PAGES;

const u32 ID = 156;
const u32 IMAGE_BLOCKS = 10;

// Skip 0-2 (2 image blocks), map none 3-4 (2, one bad allowed), style 0 at 5 (1, one bad
// allowed), map skip 6-9 (its top 2). Logical blocks 2, 6 and 7 are in no partition.
const std::map<std::string, u32> kSettings = {
    {"QMP Partition 1 Start", 0},
    {"QMP Partition 1 End", 2},
    {"QMP Partition 1 Length", 2},
    {"QMP Partition 2 Start", 3},
    {"QMP Partition 2 End", 4},
    {"QMP Partition 2 Length", 2},
    {"QMP Partition 2 Attribute", 0x0001FF03},
    {"QMP Partition 3 Start", 5},
    {"QMP Partition 3 End", 5},
    {"QMP Partition 3 Length", 1},
    {"QMP Partition 3 Attribute", 0x0001FF00},
    {"QMP Partition 4 Start", 6},
    {"QMP Partition 4 End", 9},
    {"QMP Partition 4 Length", 2},
    {"QMP Partition 4 Attribute", 0xFFFFFF02},
};
const u32 kMapBlocks[] = {3, 4, 8, 9};

struct Socket {
    std::set<u32> bad;
    std::map<u32, u32> places; // logical image block -> physical block, where it is written
};

struct MixedJob {
    const char* name;
    u16 fpga;
    Socket sockets[4];
};

// DUT 0 clean; DUT 1 skips past 1 and leaves its bad map block 4 out; DUT 2 places the map
// skip partition one lower and leaves its bad block 5 out; DUT 3 has no copy at 3, places 8
// at 7 and has a bad block outside every partition.
const Socket kClean = {{}, {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {5, 5}, {8, 8}, {9, 9}}};
const Socket kSkipAndMapNone = {{1, 4}, {{0, 0}, {1, 2}, {3, 3}, {5, 5}, {8, 8}, {9, 9}}};
const Socket kMapSkipAndNone = {{5, 9}, {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {8, 7}, {9, 8}}};
const Socket kMapBlockBad = {{3, 8, 700}, {{0, 0}, {1, 1}, {4, 4}, {5, 5}, {8, 7}, {9, 9}}};

void PrintTo(const MixedJob& j, std::ostream* os) { *os << j.name; }

struct MixedJobTest : bbtjob::BbtJobRig, ::testing::WithParamInterface<MixedJob> {
    void SetUp() override
    {
        const MixedJob& mj = GetParam();
        progver::Job j;
        j.fpga = mj.fpga;
        j.scheme = ID;
        j.blocks = IMAGE_BLOCKS;
        j.settings = kSettings;
        for (int d = 0; d < 4; ++d)
            j.bad[d] = mj.sockets[d].bad;
        ASSERT_TRUE(Start(j));
        MapPagesErase();
    }

    // The map pages take the data bytes of the map blocks' first pages: the image has them
    // erased.
    void MapPagesErase()
    {
        for (u32 b : kMapBlocks) {
            u8* p = ImagePage(b, 0);
            for (u32 i = 0; i < PAGE_BYTES; ++i)
                if (!mixedmap::SpareKept(i))
                    p[i] = 0xFF;
        }
        ImageChanged();
    }

    // What DUT d's chip must hold.
    ChipPages Expected(int d)
    {
        const Socket& s = GetParam().sockets[d];
        const std::vector<u32> bad(s.bad.begin(), s.bad.end());
        ChipPages chip;
        for (const auto& p : s.places) {
            Holds(chip, p.second, p.first);
            if (std::count(std::begin(kMapBlocks), std::end(kMapBlocks), p.first))
                chip[{p.second, 0}] = mixedmap::Expected(ImagePage(p.first, 0), bad, p.first);
        }
        return chip;
    }

    // The power up's summary of DUT d's bad blocks: its factory bad blocks and `more`.
    std::string Summary(int d, std::set<u32> more = {})
    {
        more.insert(GetParam().sockets[d].bad.begin(), GetParam().sockets[d].bad.end());
        return SummaryLine(d, more);
    }

    // The same chips in a new job.
    bool SecondJob(u32 detection)
    {
        const sim::CallResult r = SecondJobPowerUp(detection, [this] { MapPagesErase(); });
        EXPECT_FALSE(r.raised) << r.error.text;
        return !r.raised;
    }
};

TEST_P(MixedJobTest, ChipsHoldTheImageAndTheMapsAndASecondJobReadsTheMaps)
{
    if (HasFatalFailure())
        return;
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    EXPECT_TRUE(EventHas("Erased image bytes left out where the bad block map pages go"));
    for (int d = 0; d < 4; ++d)
        ExpectChip(d, Expected(d));
    ExpectNoViolations();

    // A block marked bad since the first job is not in the map: the second job does not see it.
    MarkedBadSince(0, 600);
    ASSERT_TRUE(SecondJob(2));
    EXPECT_NE(sim::DebugText().find("BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE"), std::string::npos);
    for (u32 b : {3, 4})
        EXPECT_NE(sim::DebugText().find("BB_TableQueryPage check blk#" + std::to_string(b) + ", page#0(0 based)"),
                  std::string::npos);
    for (int d = 0; d < 4; ++d)
        EXPECT_TRUE(EventHas(Summary(d))) << Summary(d);
    VerifyPowerDownPass();
    ExpectNoViolations();
}

TEST_P(MixedJobTest, ASocketWithoutAValidMapSendsTheSecondJobToTheMarks)
{
    if (HasFatalFailure())
        return;
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    // The socket whose block 4 is bad has one copy, at 3: it loses a bit of its map.
    int d = 0;
    while (!GetParam().sockets[d].bad.count(4))
        ++d;
    std::vector<u8> page(PAGE_BYTES);
    rig->Chip(d).PeekPage(3 * PAGES, page.data());
    page[100] ^= 0x01;
    rig->Chip(d).PokePage(3 * PAGES, page.data());
    MarkedBadSince(0, 600);
    ASSERT_TRUE(SecondJob(2));
    EXPECT_NE(sim::DebugText().find("ECC check error"), std::string::npos);
    EXPECT_TRUE(EventHas("Use BBMARK_DEFAULT BB mark style As error met\n"));
    EXPECT_TRUE(EventHas(Summary(0, {600})));
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, MixedJobTest,
    ::testing::Values(
        MixedJob{"Engine", 0xF117, {kClean, kSkipAndMapNone, kMapSkipAndNone, kMapBlockBad}},
        MixedJob{"HostDriven", progver::FPGA_STANDARD, {kMapBlockBad, kMapSkipAndNone, kSkipAndMapNone, kClean}}),
    [](const ::testing::TestParamInfo<MixedJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace mpfjob
