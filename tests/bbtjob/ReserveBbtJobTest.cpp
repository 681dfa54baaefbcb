// Scheme 286 as whole jobs on four sockets with different bad blocks: each chip holds the
// image block for block, its bad blocks' data in the reserved area at the top, the relocation
// table in the last page of block 0 (with the image's bytes after it and, with "Spare area",
// the sector codes in its spare area), and nothing else. A socket with exactly R bad blocks
// gets its table; one with R + 1 is dropped alone.
#include "BbtJobRig.h"

#include "bbt/ECC_Monahans_6BYTE.h"

namespace bbtjob {
namespace {

const u32 R = 4;

struct ReserveJob {
    const char* name;
    u16 fpga;
    bool codes;     // "Spare area" 1
    bool forceFill; // "MON: Force filling FF to reserved bad block tables" 1
};

struct ReserveJobTest : BbtJobRig, ::testing::WithParamInterface<ReserveJob> {};

struct Socket {
    std::set<u32> bad;
    std::map<u32, u32> moved; // image block -> its replacement
    Bytes table;              // the table's bytes; 0xFF follows up to 4R + 4
};

const Socket kSockets[4] = {
    {{}, {}, {0x4E, 0x52, 0x00, 0x00}},
    {{2}, {{2, 1023}}, {0x4E, 0x52, 0x01, 0x00, 0x02, 0x00, 0xFF, 0x03}},
    // R bad blocks, two of them in the area: 1 and 3 take the two good blocks left there.
    {{1, 3, 1022, 1023},
     {{1, 1021}, {3, 1020}},
     {0x4E, 0x52, 0x04, 0x00, 0x01, 0x00, 0xFD, 0x03, 0x03, 0x00, 0xFC, 0x03, 0xFE, 0x03, 0xFF, 0xFF, 0xFF, 0x03,
      0xFF, 0xFF}},
    // R + 1 bad blocks: dropped at power up.
    {{1, 2, 3, 5, 7}, {}, {}},
};

TEST_P(ReserveJobTest, ChipsHoldTheImageTheReplacementsAndTheTable)
{
    const ReserveJob& rj = GetParam();
    progver::Job j;
    j.fpga = rj.fpga;
    j.scheme = 286;
    j.blocks = 4;
    j.settings["MON: Number of Reserved blocks"] = R;
    if (rj.codes)
        j.settings["Spare area"] = 1;
    if (rj.forceFill)
        j.settings["MON: Force filling FF to reserved bad block tables"] = 1;
    for (int d = 0; d < 4; ++d)
        j.bad[d] = kSockets[d].bad;
    ASSERT_TRUE(Start(j));
    EXPECT_TRUE(EventHas("Found too many bad blocks: 5, on DUT1, max allowed is 4 \n")) << Host().EventText();
    EXPECT_EQ(RejectedAtPowerUp(), 0x08);
    const std::vector<std::string> rejected = FailureList();

    sim::CallResult r = Program();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    r = Verify();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    r = PowerDown();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(rejected, FailureList()) << "nothing failed after power up";

    for (int d = 0; d < 4; ++d) {
        const Socket& s = kSockets[d];
        ChipPages chip;
        if (!s.table.empty()) {
            for (u32 l = 0; l < j.blocks; ++l) {
                const auto m = s.moved.find(l);
                Holds(chip, m == s.moved.end() ? l : m->second, l);
            }
            Bytes table = Image(0, PAGES - 1);
            std::fill(table.begin(), table.begin() + 4 + 4 * R, 0xFF);
            std::copy(s.table.begin(), s.table.end(), table.begin());
            if (rj.codes)
                for (u32 k = 0; k < 4; ++k)
                    ECC_Monahans_6BYTE(table.data() + 512 * k, table.data() + 2048 + 40 + 6 * k, 1);
            chip[{0, PAGES - 1}] = table;
            if (rj.forceFill)
                for (u32 p = PAGES - 24; p < PAGES - 1; ++p)
                    chip.erase({0, p});
        }
        ExpectChip(d, chip);
    }
    ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, ReserveJobTest,
    ::testing::Values(ReserveJob{"Engine", 0xF117, false, false}, ReserveJob{"EngineCodesAndForcedFill", 0xF117, true, true},
                      ReserveJob{"HostDrivenCodes", progver::FPGA_STANDARD, true, false}),
    [](const ::testing::TestParamInfo<ReserveJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace bbtjob
