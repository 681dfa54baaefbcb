// An image programmed into four chips lands where the scheme places it, page for page and
// spare byte for spare byte, and verifies, on the engine and on the host-driven path.
#include "ProgVerRig.h"

namespace progver {
namespace {

struct Landing {
    const char* name;
    u16 fpga;
    u32 scheme;
};

class LandingTest : public ProgVerRig, public ::testing::WithParamInterface<Landing> {};

TEST_P(LandingTest, ImageLandsWhereTheSchemeSaysAndVerifies)
{
    Job j;
    j.fpga = GetParam().fpga;
    j.scheme = GetParam().scheme;
    j.blocks = 4;
    if (j.scheme == SCHEME_SKIP) {
        // Different bad blocks in every chip, inside the image's reach.
        j.bad[0] = {1};
        j.bad[1] = {0 + 2, 3};
        j.bad[3] = {4, 5};
    } else {
        // None places block for block: bad blocks lie beyond the image.
        j.bad[0] = {7};
        j.bad[2] = {4, 9};
    }
    ASSERT_TRUE(Start(j));
    sim::CallResult r = Program();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    ExpectLanded();
    r = Verify();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(0, r.result);
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    EXPECT_TRUE(Host().Violations().empty()) << Host().Violations()[0];
    EXPECT_TRUE(rig->Board().Violations().empty()) << rig->Board().Violations()[0];
}

INSTANTIATE_TEST_SUITE_P(Paths, LandingTest,
                         ::testing::Values(Landing{"EngineF117None", 0xF117, SCHEME_NONE},
                                           Landing{"EngineF117Skip", 0xF117, SCHEME_SKIP},
                                           Landing{"EngineF116Skip", 0xF116, SCHEME_SKIP},
                                           Landing{"HostDrivenNone", FPGA_STANDARD, SCHEME_NONE},
                                           Landing{"HostDrivenSkip", FPGA_STANDARD, SCHEME_SKIP}),
                         [](const ::testing::TestParamInfo<Landing>& i) { return std::string(i.param.name); });

} // namespace
} // namespace progver
