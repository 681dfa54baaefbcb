// Scheme 285 as an operator runs it: it needs no settings; a socket without room for its
// tables in the last four blocks fails alone; the tables of a dumped batch carry a second job,
// and a batch mixing those chips with a fresh one fails the re-programmed sockets.
#include "CliRig.h"
#include "common/RigHelpers.h"

#include <fstream>

namespace {

using clitest::CliRig;
using clitest::Outcome;

std::vector<std::string> Args(std::vector<std::string> args)
{
    args.insert(args.end(), {"--set", "Bad block handling type=285", "--set", "bad block detection=2"});
    return args;
}

TEST_F(CliRig, StSkipRunsAndFailsASocketWithoutRoomForItsTables)
{
    Image("img.bin", 4 * 64, 3);
    const Outcome ok = Run(Args({"run", "--image", "img.bin", "--ops", "program,verify"}));
    SKIP_IF_NOT_SUPPORTED(ok);
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_TRUE(ok.Has("socket 1: PASS\nsocket 2: PASS\nsocket 3: PASS\nsocket 4: PASS\n")) << ok.out;

    const Outcome full = Run(Args({"run", "--image", "img.bin", "--ops", "program,verify", "--bad", "3:1020,1021,1023"}));
    EXPECT_EQ(full.status, 1) << full.out;
    EXPECT_TRUE(full.Has("Can't find the block for bad block table in the last 4 blocks on SKT 3.")) << full.out;
    EXPECT_TRUE(full.Has("socket 1: PASS\n")) << full.out;
    EXPECT_TRUE(full.Has("socket 3: FAIL")) << full.out;
    EXPECT_EQ(testcommon::Count(full.out, " ended with error "), 0u) << full.out;
}

TEST_F(CliRig, StSkipTablesCarryASecondJobOnTheDumpedChips)
{
    Image("img.bin", 4 * 64, 3);
    const Outcome a = Run(Args({"run", "--image", "img.bin", "--sockets", "12", "--bad", "1:7", "--dump", "one"}));
    SKIP_IF_NOT_SUPPORTED(a);
    ASSERT_EQ(a.status, 0) << a.out;

    const Outcome b = Run(Args({"run", "--image", "img.bin", "--sockets", "12", "--chips", "one", "--ops",
                                "erase,program,verify"}));
    EXPECT_EQ(b.status, 0) << b.out;
    EXPECT_TRUE(b.Has("Skt1 bad blocks= < 1> 7,\n")) << b.out;

    // Socket 2's two table blocks erased: a fresh chip beside a programmed one.
    {
        std::fstream f(Path("one/socket2.bin"), std::ios::in | std::ios::out | std::ios::binary);
        const std::string erased(2 * clitest::kBlockBytes, '\xFF');
        f.seekp(static_cast<std::streamoff>(static_cast<u64>(1022) * clitest::kBlockBytes));
        f.write(erased.data(), static_cast<std::streamsize>(erased.size()));
    }
    const Outcome c = Run(Args({"run", "--image", "img.bin", "--sockets", "12", "--chips", "one", "--ops",
                                "erase,program,verify"}));
    EXPECT_EQ(c.status, 1) << c.out;
    for (const char* line : {"will to disable re-program ones", "socket 1: FAIL", "socket 2: PASS\n"})
        EXPECT_TRUE(c.Has(line)) << line << "\n" << c.out;
}

} // namespace
