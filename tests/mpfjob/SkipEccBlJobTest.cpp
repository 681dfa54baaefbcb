// Scheme 261 as a whole job on four sockets with different bad blocks: each partition skips
// its own bad blocks, and page 0 of block 0 on every socket is that socket's boot page, the
// image's main area with bytes 8 to 39 naming where its logical blocks 1 to 32 lie and the
// SmartMedia code of each 256 bytes in the spare area. No other page differs from the image.
#include "mpf/EccBlBootPage.h"
#include "progver/ProgVerRig.h"

#include <cstring>
#include <map>

namespace mpfjob {
namespace {

using progver::PAGE_BYTES;

const u32 N = 0xFFFFFFFF;
const u32 MAIN = 2048;

// Partition 1 is blocks 0-9 with 8 image blocks, partition 2 blocks 10-19 with 8: logical
// blocks 8, 9, 18 and 19 are spare room, placed but not programmed.
struct EccBlSocket {
    std::set<u32> bad;
    u32 place[20]; // logical block -> physical block
};

const EccBlSocket kSockets[4] = {
    {{}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    {{5}, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    {{1, 12}, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20}},
    {{3, 4, 15}, {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20}},
};

class SkipEccBlJob : public progver::ProgVerRig, public ::testing::WithParamInterface<u16> {
protected:
    // DUT d's boot page as the loader reads it.
    std::vector<u8> BootPage(int d)
    {
        std::vector<u8> map(32);
        for (u32 i = 0; i < 32; i++) {
            const u32 logical = i + 1;
            map[i] = static_cast<u8>(logical < 20 ? kSockets[d].place[logical] : N);
        }
        const std::vector<u8> page = mpf::EccBlBootPage(ImagePage(0, 0), map);
        return page;
    }
};

TEST_P(SkipEccBlJob, EverySocketHoldsItsBootPageAndThePartitions)
{
    progver::Job j;
    j.fpga = GetParam();
    j.scheme = 261;
    j.blocks = 20;
    for (u32 n = 1; n <= 16; n++) {
        const std::string p = "QMP Partition " + std::to_string(n);
        j.settings[p + " Start"] = n == 1 ? 0 : n == 2 ? 10 : N;
        j.settings[p + " End"] = n == 1 ? 9 : n == 2 ? 19 : N;
        j.settings[p + " Length"] = n <= 2 ? 8 : N;
    }
    // The code of the boot page's first quarter stands where the chip's bad-block mark is
    // read, so the image's marks are not checked.
    j.settings["Check BB Marker In DataFile"] = 0;
    for (int d = 0; d < 4; ++d)
        j.bad[d] = kSockets[d].bad;
    ASSERT_TRUE(Start(j));
    // The block map and the spare codes go where the image holds 0xFF.
    std::memset(ImagePage(0, 0) + 8, 0xFF, 32);
    std::memset(ImagePage(0, 0) + MAIN, 0xFF, PAGE_BYTES - MAIN);
    ImageChanged();

    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];

    const std::vector<u8> imagePage0(ImagePage(0, 0), ImagePage(0, 0) + PAGE_BYTES);
    for (int d = 0; d < 4; ++d) {
        std::map<u32, u32> places;
        for (u32 l = 0; l < 20; l++)
            if (l % 10 < 8)
                places[l] = kSockets[d].place[l];
        // The chip must hold the socket's boot page where the image has its page 0.
        const std::vector<u8> boot = BootPage(d);
        std::memcpy(ImagePage(0, 0), boot.data(), PAGE_BYTES);
        ExpectOnlyPlaced(d, places);
        std::memcpy(ImagePage(0, 0), imagePage0.data(), PAGE_BYTES);
    }
    ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(Jobs, SkipEccBlJob, ::testing::Values(u16{0xF117}, u16{progver::FPGA_STANDARD}), progver::PathName);

} // namespace
} // namespace mpfjob
