// Scheme 247 as whole jobs on four sockets with different bad blocks: logical block 0 of each
// chip carries that socket's block map in its first page and is erased elsewhere, and the
// image's other blocks stand where the skip puts them; with "Special partition end block"
// the blocks from it on are not programmed.
#include "BbtJobRig.h"

namespace bbtjob {
namespace {

const u32 N = 1004; // the map's logical blocks: 1024 less the 20 bad blocks allowed

struct SkipBbtJob {
    const char* name;
    u16 fpga;
    u32 specialEnd; // 0: not set
    std::set<u32> bad[4];
};

struct SkipBbtJobTest : BbtJobRig, ::testing::WithParamInterface<SkipBbtJob> {};

TEST_P(SkipBbtJobTest, ChipsHoldTheMapAndTheImageAroundTheBadBlocks)
{
    const SkipBbtJob& sj = GetParam();
    progver::Job j = JobOf(247, 4, sj.fpga, sj.bad);
    if (sj.specialEnd)
        j.settings["Special partition end block"] = sj.specialEnd;
    ASSERT_TRUE(Start(j));
    sim::CallResult r = Program();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    r = Verify();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    r = PowerDown();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];

    const u32 end = sj.specialEnd ? sj.specialEnd : 1024;
    for (int d = 0; d < 4; ++d) {
        ChipPages chip;
        // The map: logical block e's place, big-endian, for all but the socket's last
        // `listed` logical blocks.
        Bytes map(PAGE_BYTES, 0xFF);
        const u32 listed = static_cast<u32>(sj.bad[d].size());
        for (u32 e = 0; e + listed < N; ++e) {
            const u32 b = SkipPlace(sj.bad[d], e);
            map[2 * e] = static_cast<u8>(b >> 8);
            map[2 * e + 1] = static_cast<u8>(b);
        }
        const u32 first = SkipPlace(sj.bad[d], 0);
        chip[{first, 0}] = map;
        for (u32 p = 1; p < PAGES; ++p)
            chip[{first, p}] = Bytes(PAGE_BYTES, 0xFF);
        for (u32 l = 1; l < j.blocks && l < end; ++l)
            Holds(chip, SkipPlace(sj.bad[d], l), l);
        ExpectChip(d, chip);
    }
    ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SkipBbtJobTest,
    ::testing::Values(SkipBbtJob{"Engine", 0xF117, 0, {{}, {1}, {2, 5}, {3, 700, 1023}}},
                      SkipBbtJob{"HostDriven", progver::FPGA_STANDARD, 0, {{3, 700, 1023}, {}, {1}, {2, 5}}},
                      SkipBbtJob{"SpecialEnd3", 0xF117, 3, {{}, {1}, {2, 5}, {3, 700, 1023}}}),
    [](const ::testing::TestParamInfo<SkipBbtJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace bbtjob
