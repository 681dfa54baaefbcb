// Scheme 238 as whole jobs on four sockets with different bad blocks: the image stands where
// the skip puts it, and the device's last block carries the marker pages, the socket's list
// page and erased pages. The re-mark block is logical block 1004, past a small image, so the
// host hands it over in a window of its own. A socket whose bad blocks would carry the last
// image block into the re-mark block is dropped at power up.
#include "BbtJobRig.h"

#include <cstring>

namespace bbtjob {
namespace {

const u32 REMARK = 1004;
const char kMark[] = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";

struct MtkJob {
    const char* name;
    u16 fpga;
};

struct MtkJobTest : BbtJobRig, ::testing::WithParamInterface<MtkJob> {
    // Program or verify the re-mark block alone; its pages are the scheme's, so the window's
    // own bytes are never used.
    sim::CallResult RemarkPass(bool program)
    {
        Host().SetOperation(program ? 3 : 5);
        ImagePageInfo w = Host().Window(sim::WINDOW_READ, REMARK, 1);
        if (program)
            return Run("Program", [this, w]() mutable { return alg->Program(w); });
        return Run("Verify", [this, w]() mutable { return alg->Verify(w); });
    }
};

TEST_P(MtkJobTest, ChipsHoldTheImageAndTheRemarkBlock)
{
    const std::set<u32> bad[4] = {{}, {1, 12, 700}, {2}, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
                                                              110, 111, 112, 113, 114, 115, 116, 117, 118, 119}};
    progver::Job j = JobOf(238, 3, GetParam().fpga, bad);
    ASSERT_TRUE(Start(j));
    EXPECT_TRUE(EventHas("Skt1: image block 1003 would take the re-mark block 1023")) << Host().EventText();
    EXPECT_EQ(RejectedAtPowerUp(), 0x08);
    const std::vector<std::string> rejected = FailureList();

    for (bool program : {true, false}) {
        sim::CallResult r = program ? Program() : Verify();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(0, r.result);
        r = RemarkPass(program);
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(0, r.result);
    }
    sim::CallResult r = PowerDown();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(rejected, FailureList()) << "nothing failed after power up";

    Bytes marker(PAGE_BYTES, 0xFF);
    std::memcpy(marker.data(), kMark, 41);
    marker[2048 + 48] = 0x00;
    for (int d = 0; d < 4; ++d) {
        ChipPages chip;
        if (d != 3) {
            for (u32 l = 0; l < j.blocks; ++l)
                Holds(chip, SkipPlace(bad[d], l), l);
            Bytes list(PAGE_BYTES, 0x00);
            u32 i = 0;
            for (u32 b : bad[d]) {
                list[4 * i + 2] = static_cast<u8>(b >> 8);
                list[4 * i + 3] = static_cast<u8>(b);
                i++;
            }
            for (u32 p = 0; p < PAGES; ++p)
                chip[{1023, p}] = p == 63 ? list : (p == 0 || p == 1 || p == 60 || p == 62) ? marker
                                                                                             : Bytes(PAGE_BYTES, 0xFF);
        }
        ExpectChip(d, chip);
    }
    ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(Jobs, MtkJobTest,
                         ::testing::Values(MtkJob{"Engine", 0xF117}, MtkJob{"HostDriven", progver::FPGA_STANDARD}),
                         [](const ::testing::TestParamInfo<MtkJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace bbtjob
