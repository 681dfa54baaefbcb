// Image blocks past what the scheme places: the skip scheme with "BB: max allowed" 1021 places
// three blocks of a five-block image. Selected blocks past them are left out with one
// event-log line when they hold only 0xFF; any byte of data there ends the operation with
// error 41 before a chip is touched. Deselected blocks are not looked at.
#include "ProgVerRig.h"

#include "core/CoreRig.h"

namespace progver {
namespace {

const u32 kPlaced = 3;
const char kLeftOut[] = "Image blocks 3 to 4 hold only 0xFF and are left out (scheme places 3)";

struct Tail {
    const char* name;
    int data;          // the tail block holding one byte of data, -1: none
    bool deselected;   // blocks 3 and 4 are out of the host's selection
    bool verifyOnly;   // the verify meets the tail, not a program
    u32 provided;      // error 41 naming this many blocks; 0: no error
    bool lineExpected; // the tail is left out with the line
};

void PrintTo(const Tail& c, std::ostream* os) { *os << c.name; }

class ImageTailTest : public ProgVerRig, public ::testing::WithParamInterface<std::tuple<u16, Tail>> {};

TEST_P(ImageTailTest, TailIsLeftOutWhenErasedAndRefusedWhenItHoldsData)
{
    const Tail& c = std::get<1>(GetParam());
    Job j;
    j.fpga = std::get<0>(GetParam());
    j.blocks = 5;
    j.settings = {{"BB: max allowed", 1024 - kPlaced}};
    ASSERT_TRUE(Start(j));
    ASSERT_EQ(kPlaced, alg->m_bb_mgr_p->NumBlocksProgGet());
    std::fill(image.begin() + kPlaced * BLOCK_BYTES, image.end(), 0xFF);
    if (c.data >= 0)
        ImagePage(static_cast<u32>(c.data), 7)[100] = 0x00;
    ImageChanged();
    if (c.deselected)
        Host().SelectRange(1, kPlaced, 2, false);

    u64 before[4];
    for (int d = 0; d < 4; ++d)
        before[d] = rig->Chip(d).Counters().programs + rig->Chip(d).Counters().reads;
    sim::CallResult r = c.verifyOnly ? Verify() : Program();
    if (c.provided != 0) {
        ASSERT_TRUE(r.raised);
        EXPECT_EQ(41u, r.error.code);
        EXPECT_EQ("Image data past the blocks the scheme places (" + std::to_string(c.provided) +
                      " blocks provided, 3 blocks max)",
                  r.error.message);
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(before[d], rig->Chip(d).Counters().programs + rig->Chip(d).Counters().reads) << "DUT " << d;
        return;
    }
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(c.lineExpected ? 1u : 0u, coretest::Count(Host().EventText(), kLeftOut)) << Host().EventText();
    for (int d = 0; d < 4; ++d) {
        for (u32 l = 0; l < 5; ++l) {
            const std::vector<u8> got = ChipPage(d, l, 7);
            if (l < kPlaced)
                EXPECT_EQ(0, std::memcmp(got.data(), ImagePage(l, 7), PAGE_BYTES)) << "DUT " << d << " block " << l;
            else
                EXPECT_EQ(std::vector<u8>(PAGE_BYTES, 0xFF), got) << "DUT " << d << " block " << l;
        }
    }
    EXPECT_EQ(0, Verify().result);
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ImageTailTest,
    ::testing::Combine(::testing::Values(0xF117, FPGA_STANDARD),
                       ::testing::Values(Tail{"ErasedTailIsLeftOut", -1, false, false, 0, true},
                                         Tail{"DataInTheLastBlock", 4, false, false, 5, false},
                                         Tail{"DataInTheFirstBlockPastThem", 3, false, false, 4, false},
                                         Tail{"DataMetByAVerify", 4, false, true, 5, false},
                                         Tail{"DeselectedTailIsNotLookedAt", 4, true, false, 0, false})),
    [](const ::testing::TestParamInfo<std::tuple<u16, Tail>>& i) {
        return std::string(std::get<1>(i.param).name) + (std::get<0>(i.param) == FPGA_STANDARD ? "HostDriven" : "Engine");
    });

} // namespace
} // namespace progver
