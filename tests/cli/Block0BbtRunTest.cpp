// Scheme 307 as an operator runs it: it needs no settings; a socket whose blocks 1-4 are all
// bad fails alone.
#include "CliRig.h"
#include "common/RigHelpers.h"

namespace {

using clitest::CliRig;
using clitest::Outcome;

// Scheme 307 needs no settings; a socket whose blocks 1-4 are all bad fails alone.
TEST_F(CliRig, SkipWithBlock0BbtRunsAndFailsASocketWithBlocksOneToFourBad)
{
    Image("img.bin", 4 * 64, 3);
    const std::vector<std::string> base = {"run", "--image", "img.bin", "--ops", "program,verify", "--set",
                                           "Bad block handling type=307"};
    const Outcome ok = Run(base);
    SKIP_IF_NOT_SUPPORTED(ok);
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_TRUE(ok.Has("socket 1: PASS\nsocket 2: PASS\nsocket 3: PASS\nsocket 4: PASS\n")) << ok.out;
    std::vector<std::string> bad = base;
    bad.insert(bad.end(), {"--bad", "2:1,2,3,4"});
    const Outcome one = Run(bad);
    EXPECT_EQ(one.status, 1) << one.out;
    EXPECT_TRUE(one.Has("socket 1: PASS\n")) << one.out;
    EXPECT_TRUE(one.Has("socket 2: FAIL")) << one.out;
    EXPECT_EQ(testcommon::Count(one.out, " ended with error "), 0u) << one.out;
}

} // namespace
