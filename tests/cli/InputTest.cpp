// The command line and its inputs: everything refused ends with status 3 and one line naming
// the problem, before any job runs, and the image is never touched.
#include "BadBlockMgr.h"
#include "CliRig.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

using clitest::CliRig;
using clitest::Outcome;

struct BadInput {
    const char* what;
    std::vector<std::string> args;
    const char* says; // part of the one line on standard error
};

const BadInput kBadInputs[] = {
    {"no command", {}, "no command given"},
    {"unknown command", {"program"}, "unknown command \"program\""},
    {"schemes with an option", {"schemes", "--all"}, "schemes takes no options"},
    {"run without an image", {"run", "--set", "Bad block handling type=1"}, "run needs --image FILE"},
    {"missing image", {"run", "--image", "absent.bin"}, "image absent.bin: No such file"},
    {"image is a folder", {"run", "--image", "chips"}, "image chips: not a regular file"},
    {"empty image", {"run", "--image", "empty.bin"}, "image empty.bin is empty"},
    {"image not whole pages", {"run", "--image", "ragged.bin"},
     "ragged.bin is 6341 bytes, not a whole number of 2112-byte pages (3 pages and 5 bytes)"},
    {"image larger than the device", {"run", "--image", "huge.bin"}, "larger than the device (138412032 bytes)"},
    {"unknown option", {"run", "--image", "img.bin", "--verbose"}, "unknown option \"--verbose\""},
    {"option without its value", {"run", "--image", "img.bin", "--bad"}, "--bad needs a value"},
    {"--bad without blocks", {"run", "--image", "img.bin", "--bad", "2"}, "expected S:B[,B...]"},
    {"--bad with an empty list", {"run", "--image", "img.bin", "--bad", "2:"}, "expected S:B[,B...]"},
    {"--bad block not a number", {"run", "--image", "img.bin", "--bad", "2:1,x"}, "block: \"x\" is not a number"},
    {"--bad block past the device", {"run", "--image", "img.bin", "--bad", "2:1024"}, "\"1024\" is not a number from 0 to 1023"},
    {"--bad socket 5", {"run", "--image", "img.bin", "--bad", "5:3"}, "socket \"5\" is not 1 to 4"},
    {"--bad socket 0", {"run", "--image", "img.bin", "--bad", "0:3"}, "socket \"0\" is not 1 to 4"},
    {"--bad on an empty socket", {"run", "--image", "img.bin", "--sockets", "13", "--bad", "2:3"},
     "socket 2 is not populated"},
    {"--sockets with socket 5", {"run", "--image", "img.bin", "--sockets", "125"}, "socket \"5\" is not 1 to 4"},
    {"--sockets empty", {"run", "--image", "img.bin", "--sockets", ""}, "--sockets: no socket given"},
    {"--fault unknown kind", {"run", "--image", "img.bin", "--fault", "1:melt"}, "unknown fault \"melt\""},
    {"--fault without a kind", {"run", "--image", "img.bin", "--fault", "1"}, "expected S:KIND"},
    {"--fault program-fail without a page", {"run", "--image", "img.bin", "--fault", "1:program-fail:3"},
     "expected S:program-fail:BLOCK:PAGE"},
    {"--fault erase-fail with a page", {"run", "--image", "img.bin", "--fault", "1:erase-fail:3:1"},
     "expected S:erase-fail:BLOCK"},
    {"--fault bitflip bit 8", {"run", "--image", "img.bin", "--fault", "1:bitflip:1:2:3:8"},
     "bit: \"8\" is not a number from 0 to 7"},
    {"--fault bitflip byte past the page", {"run", "--image", "img.bin", "--fault", "1:bitflip:1:2:2112:0"},
     "byte: \"2112\" is not a number from 0 to 2111"},
    {"--fault page 64", {"run", "--image", "img.bin", "--fault", "4:program-fail:1:64"}, "page: \"64\""},
    {"--fault socket 9", {"run", "--image", "img.bin", "--fault", "9:missing"}, "socket \"9\" is not 1 to 4"},
    {"--fault missing with a block", {"run", "--image", "img.bin", "--fault", "2:missing:1"}, "expected S:missing"},
    {"--set without a value", {"run", "--image", "img.bin", "--set", "Verify Level"}, "expected NAME=VALUE"},
    {"--set value not a number", {"run", "--image", "img.bin", "--set", "Verify Level=ten"},
     "--set Verify Level: \"ten\" is not a number"},
    {"--set value past 32 bits", {"run", "--image", "img.bin", "--set", "Verify Level=0x100000000"}, "is not a number"},
    {"--set negative value", {"run", "--image", "img.bin", "--set", "Verify Level=-1"}, "is not a number"},
    {"--set-text without a name", {"run", "--image", "img.bin", "--set-text", "=abc"}, "expected NAME=TEXT"},
    {"--ops unknown operation", {"run", "--image", "img.bin", "--ops", "erase,burn"}, "unknown operation \"burn\""},
    {"--ops empty entry", {"run", "--image", "img.bin", "--ops", "erase,,verify"}, "unknown operation \"\""},
    {"--fpga not a number", {"run", "--image", "img.bin", "--fpga", "F117"}, "version: \"F117\" is not a number"},
    {"--fpga version past 16 bits", {"run", "--image", "img.bin", "--fpga", "0x1F117"}, "version"},
    {"--fpga revision not a number", {"run", "--image", "img.bin", "--fpga", "0xF111:x"}, "revision"},
    {"--read-out without read", {"run", "--image", "img.bin", "--read-out", "back.bin"}, "--read-out needs read in --ops"},
    {"--read-out onto the image", {"run", "--image", "img.bin", "--ops", "read", "--read-out", "./img.bin"},
     "--read-out ./img.bin is the image itself"},
    {"--chips not a folder", {"run", "--image", "img.bin", "--chips", "img.bin"}, "--chips img.bin: not a folder"},
    {"--chips folder without chips", {"run", "--image", "img.bin", "--chips", "chips"},
     "--chips chips holds no chip for socket 1"},
    {"--chips dump of the wrong size", {"run", "--image", "img.bin", "--sockets", "1", "--chips", "short"},
     "is shorter than a whole chip"},
    {"--chips state that is not a chip's", {"run", "--image", "img.bin", "--sockets", "2", "--chips", "notstate"},
     "not a chip state file"},
    {"--dump onto a file", {"run", "--image", "img.bin", "--dump", "img.bin/x"}, "--dump img.bin/x"},
};

struct BadInputTest : CliRig, ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, RefusedWithOneLineAndNothingRun)
{
    const std::string image = Image("img.bin", 3);
    Image("ragged.bin", 3);
    std::filesystem::resize_file(Path("ragged.bin"), 3 * clitest::kPageBytes + 5);
    clitest::WriteFile(Path("empty.bin"), "");
    clitest::WriteFile(Path("huge.bin"), "");
    std::filesystem::resize_file(Path("huge.bin"), clitest::kDeviceBytes + clitest::kPageBytes); // sparse
    std::filesystem::create_directory(Path("chips"));
    std::filesystem::create_directory(Path("short"));
    clitest::WriteFile(Path("short/socket1.bin"), std::string(clitest::kBlockBytes, '\xFF'));
    clitest::WriteFile(Path("short/socket1.state"), "nand-chip-state 1\nend\n");
    std::filesystem::create_directory(Path("notstate"));
    clitest::WriteFile(Path("notstate/socket2.bin"), "");
    std::filesystem::resize_file(Path("notstate/socket2.bin"), clitest::kDeviceBytes);
    clitest::WriteFile(Path("notstate/socket2.state"), "hello\n");

    const BadInput& c = GetParam();
    const Outcome o = Run(c.args);
    EXPECT_EQ(o.status, 3) << o.out << o.err;
    const std::string first = o.err.substr(0, o.err.find('\n') + 1);
    EXPECT_EQ(first.rfind("nandprog: ", 0), 0u) << o.err;
    EXPECT_NE(first.find(c.says), std::string::npos) << o.err;
    // Only the usage may follow, and only when no command was given.
    if (!c.args.empty()) {
        EXPECT_EQ(first, o.err);
    }
    EXPECT_EQ(o.out, "") << "a job ran";
    EXPECT_EQ(clitest::ReadFile(Path("img.bin")), image);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                             return clitest::TestName(info.param.what);
                         });

using SchemesTest = CliRig;

// The list is the registry's, one scheme a line, in ascending ID order.
TEST_F(SchemesTest, ListsEveryRegisteredSchemeByID)
{
    std::vector<std::pair<long, std::string>> registered;
    for (int i = 0; i < BadBlockMgr::iNumBBQEntries; ++i) {
        void* id = nullptr;
        void* name = nullptr;
        ASSERT_TRUE(BadBlockMgr::BBQ_Ptrs[i](BadBlockMgr::BB_QUERY_ID, &id));
        ASSERT_TRUE(BadBlockMgr::BBQ_Ptrs[i](BadBlockMgr::BB_QUERY_NAME, &name));
        registered.emplace_back(static_cast<long>(reinterpret_cast<std::intptr_t>(id)),
                                static_cast<const char*>(name));
    }
    std::sort(registered.begin(), registered.end());
    ASSERT_FALSE(registered.empty());

    const Outcome o = Run({"schemes"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::vector<std::string> lines = o.Lines();
    ASSERT_EQ(lines.size(), registered.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        char expect[160];
        std::snprintf(expect, sizeof expect, "%3ld  %s", registered[i].first, registered[i].second.c_str());
        EXPECT_EQ(lines[i], expect);
    }
    EXPECT_EQ(lines[0], "  0  None");
    EXPECT_EQ(lines[1], "  1  Skip Bad Blocks");
}

} // namespace
