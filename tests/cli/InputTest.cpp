// The command line and its inputs: everything refused ends with status 3 and one line naming
// the problem, before any job runs, and the image is never touched.
#include "BadBlockMgr.h"
#include "CliRig.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

using clitest::CliRig;
using clitest::Outcome;

// One refused command line. The text in what becomes the test's name, so two cases must still
// differ after TestName has turned their punctuation into '_'.
struct BadInput {
    const char* what;
    // Passed to nandprog as they stand, without the program's name; an empty list is the case with
    // no command at all.
    std::vector<std::string> args;
    const char* says; // part of the one line on standard error
};

// Relative names resolve in the test's folder, because Run changes into it, and refer to files the
// test body makes for each case alike. The limits are tried one past the end: block 1024, page 64,
// byte 2112, bit 8, and 0x100000000 for a 32-bit value. The signed and blank-led numbers are ones
// that strtoull would accept: a tab, a minus and 18446744073709551615 wrap round to 1 in 64 bits.
// A new case that needs another file must have it made in the test body.
const BadInput kBadInputs[] = {
    {"no command", {}, "no command given"},
    {"unknown command", {"program"}, "unknown command \"program\""},
    {"help on no command", {"help", "program"}, "no help on \"program\""},
    {"schemes with an option", {"schemes", "--all"}, "schemes takes no options"},
    {"run without an image", {"run", "--set", "Bad block handling type=1"}, "run needs --image FILE"},
    {"missing image", {"run", "--image", "absent.bin"}, "image absent.bin: No such file"},
    {"image is a folder", {"run", "--image", "chips"}, "image chips: not a regular file"},
    {"empty image", {"run", "--image", "empty.bin"}, "image empty.bin is empty"},
    {"image not whole pages", {"run", "--image", "ragged.bin"},
     "ragged.bin is 6341 bytes, not a whole number of 2112-byte pages (3 pages and 5 bytes)"},
    {"image larger than the device", {"run", "--image", "huge.bin"}, "larger than the device (138412032 bytes)"},
    {"image of 2048-byte pages", {"run", "--image", "main.bin"},
     "main.bin is 6144 bytes: whole 2048-byte pages without spare bytes, not 2112-byte pages with them (--no-oob"},
    {"UBI image", {"run", "--image", "ubi.bin"}, "ubi.bin starts with a UBI erase-counter header"},
    {"--no-oob image not whole pages", {"run", "--image", "img.bin", "--no-oob"},
     "not a whole number of 2048-byte pages (3 pages and 192 bytes) (--no-oob)"},
    {"--no-oob image larger than the device", {"run", "--no-oob", "--image", "hugemain.bin"},
     "larger than the device (134217728 bytes without spare bytes)"},
    {"--no-oob without an image", {"run", "--ops", "read", "--no-oob"}, "--no-oob needs --image FILE"},
    {"image is a FIFO", {"run", "--image", "fifo/socket1.bin"}, "image fifo/socket1.bin: not a regular file"},
    {"unknown option", {"run", "--image", "img.bin", "--verbose"}, "unknown option \"--verbose\""},
    {"switch with a value", {"run", "--image", "img.bin", "--stream=1"}, "--stream takes no value"},
    {"option and = without its value", {"run", "--image", "img.bin", "--set="}, "--set : expected NAME=VALUE"},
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
    {"--sockets with an empty entry", {"run", "--image", "img.bin", "--sockets", "1,,3"}, "an empty entry"},
    {"--sockets with a blank", {"run", "--image", "img.bin", "--sockets", "1, 3"}, "socket \" \" is not 1 to 4"},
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
    {"--set value after a blank", {"run", "--image", "img.bin", "--set", "Verify Level= 1"}, "\" 1\" is not a number"},
    {"--set value after a tab and a sign", {"run", "--image", "img.bin", "--set", "Verify Level=\t-18446744073709551615"},
     "is not a number"},
    {"--set value with a plus", {"run", "--image", "img.bin", "--set", "Verify Level=+1"}, "is not a number"},
    {"--set hex value with a sign", {"run", "--image", "img.bin", "--set", "Verify Level=0x-1"}, "is not a number"},
    {"--bad block after a blank", {"run", "--image", "img.bin", "--bad", "2: 5"}, "block: \" 5\" is not a number"},
    {"--fpga revision after a tab", {"run", "--image", "img.bin", "--fpga", "0xF117:\t1"}, "revision"},
    {"--set-text without a name", {"run", "--image", "img.bin", "--set-text", "=abc"}, "expected NAME=TEXT"},
    {"--ops unknown operation", {"run", "--image", "img.bin", "--ops", "erase,burn"}, "unknown operation \"burn\""},
    {"--ops empty entry", {"run", "--image", "img.bin", "--ops", "erase,,verify"}, "unknown operation \"\""},
    {"--fpga not a number", {"run", "--image", "img.bin", "--fpga", "F117"}, "version: \"F117\" is not a number"},
    {"--fpga version past 16 bits", {"run", "--image", "img.bin", "--fpga", "0x1F117"}, "version"},
    {"--fpga revision not a number", {"run", "--image", "img.bin", "--fpga", "0xF111:x"}, "revision"},
    {"--read-out without read", {"run", "--image", "img.bin", "--read-out", "back.bin"}, "--read-out needs read in --ops"},
    {"--read-out onto the image", {"run", "--image", "img.bin", "--ops", "read", "--read-out", "./img.bin"},
     "--read-out ./img.bin: ./img.bin is img.bin, an input"},
    {"--read-out empty", {"run", "--ops", "read", "--read-out", ""}, "--read-out: an empty name"},
    {"--dump empty", {"run", "--image", "img.bin", "--dump="}, "--dump: an empty name"},
    {"--report empty", {"run", "--image", "img.bin", "--report", ""}, "--report: an empty name"},
    {"--read-out into a missing folder", {"run", "--ops", "read", "--read-out", "absent/back.bin"},
     "--read-out absent/back.bin: absent does not exist"},
    {"--report into a missing folder", {"run", "--image", "img.bin", "--report", "absent/r.json"},
     "--report absent/r.json: absent does not exist"},
    {"--dump into a missing folder", {"run", "--image", "img.bin", "--dump", "absent/dump"},
     "--dump absent/dump: absent does not exist"},
    {"--read-out onto a folder", {"run", "--ops", "read", "--read-out", "chips"}, "--read-out chips: chips is a folder"},
    {"--report onto a FIFO", {"run", "--image", "img.bin", "--report", "fifo/socket1.bin"}, "is not a regular file"},
    {"--report onto the image", {"run", "--image", "img.bin", "--report", "img.bin"}, "is img.bin, an input"},
    {"--report onto a link to the image", {"run", "--image", "img.bin", "--report", "link.bin"}, "an input"},
    {"--read-out into the chips folder", {"run", "--ops", "read", "--chips", "made", "--sockets", "1", "--read-out",
                                          "made/back.bin"},
     "is in the --chips folder made"},
    {"--report onto a chip", {"run", "--image", "img.bin", "--chips", "made", "--sockets", "1", "--report",
                              "made/socket1.state"},
     "made/socket1.state, an input"},
    {"--dump onto the chips folder", {"run", "--image", "img.bin", "--chips", "made", "--sockets", "1", "--dump", "made/"},
     "--dump made/ is the --chips folder"},
    {"--dump onto the image's folder", {"run", "--image", "img.bin", "--dump", "."}, "is the folder of the image img.bin"},
    {"--dump whose chip file is a folder", {"run", "--image", "img.bin", "--sockets", "2", "--dump", "inway"},
     "--dump inway: inway/socket2.state is a folder"},
    {"--dump whose part file is a folder", {"run", "--image", "img.bin", "--sockets", "3", "--dump", "inway"},
     "--dump inway: inway/socket3.bin.part is a folder"},
    {"--read-out and --report one file", {"run", "--ops", "read", "--read-out", "out.bin", "--report", "./out.bin"},
     "--read-out out.bin would be overwritten by --report ./out.bin"},
    {"--report onto a dumped chip", {"run", "--image", "img.bin", "--sockets", "1", "--dump", "dumped", "--report",
                                     "dumped/socket1.bin"},
     "would be overwritten by --dump dumped/socket1.bin"},
    {"--chips not a folder", {"run", "--image", "img.bin", "--chips", "img.bin"}, "--chips img.bin: not a folder"},
    {"--chips folder without chips", {"run", "--image", "img.bin", "--chips", "chips"},
     "--chips chips holds no chip for socket 1"},
    {"--chips dump of the wrong size", {"run", "--image", "img.bin", "--sockets", "1", "--chips", "short"},
     "--chips short: socket1.bin is 135168 bytes, not a whole chip (138412032 bytes)"},
    {"--chips FIFO for a chip", {"run", "--image", "img.bin", "--sockets", "1", "--chips", "fifo"},
     "--chips fifo: socket1.bin: not a regular file"},
    {"--chips state without end", {"run", "--image", "img.bin", "--sockets", "4", "--chips", "endless",
                                   "--dump", "new"},
     "--chips endless: socket4.state: not a regular file"},
    {"--chips state too large", {"run", "--image", "img.bin", "--sockets", "3", "--chips", "endless"},
     "socket3.state is 17825792 bytes, more than the 16777216 it may hold"},
    {"--chips state without its chip", {"run", "--image", "img.bin", "--sockets", "2", "--chips", "endless"},
     "--chips endless holds no chip for socket 2 (socket2.bin)"},
    {"--chips state that is not a chip's", {"run", "--image", "img.bin", "--sockets", "2", "--chips", "notstate"},
     "not a chip state file"},
    {"--dump onto a file", {"run", "--image", "img.bin", "--dump", "img.bin/x"}, "--dump img.bin/x"},
};

// Joins the rig with a table entry, so each case runs in a fresh folder and a file left by one
// case cannot hide a failure in another.
struct BadInputTest : CliRig, ::testing::WithParamInterface<BadInput> {
    // Every path under the test's folder but the program's own output.
    std::vector<std::string> Listing() const
    {
        std::vector<std::string> paths;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
            // Run creates these two files itself after the first listing is taken; left in, they
            // would make the listings before and after differ in each case.
            const std::string name = e.path().filename().string();
            if (name != "stdout.txt" && name != "stderr.txt")
                paths.push_back(e.path().string());
        }
        // Directory iteration has no set order, so two listings of the same folder compare equal
        // only once sorted.
        std::sort(paths.begin(), paths.end());
        return paths;
    }
};

// Makes the inputs for the whole table, lists the folder, runs one case and checks that the folder
// is as it was. The inputs are built so that a case has one thing wrong with it: a chip dump that
// goes with a bad state file, for instance, has the right size.
TEST_P(BadInputTest, RefusedWithOneLineAndNothingRun)
{
    // The valid image, 3 * 2112 = 6336 bytes. Taken as 2048-byte pages it is 3 pages and 192 bytes
    // over, which is what the --no-oob case expects to read. The returned bytes are compared with
    // the file at the end.
    const std::string image = Image("img.bin", 3);
    Image("ragged.bin", 3);
    // 6336 + 5 = 6341 bytes, the size and remainder quoted in the table.
    std::filesystem::resize_file(Path("ragged.bin"), 3 * clitest::kPageBytes + 5);
    clitest::WriteFile(Path("empty.bin"), "");
    // resize_file needs a file that exists, so an empty one is written first; the same pair of
    // steps makes the other large files below.
    clitest::WriteFile(Path("huge.bin"), "");
    // One page more than the device's 138412032 bytes, so the size is still a whole number of
    // pages and only the device limit is broken.
    std::filesystem::resize_file(Path("huge.bin"), clitest::kDeviceBytes + clitest::kPageBytes); // sparse
    clitest::WriteFile(Path("hugemain.bin"), "");
    // The same for main bytes alone: 138412032 / 2112 = 65536 pages, times 2048 is 134217728
    // bytes, and one more page goes past it.
    std::filesystem::resize_file(Path("hugemain.bin"), clitest::kDeviceBytes / clitest::kPageBytes * 2048 + 2048);
    // Stays empty: it serves both as a folder given where a file is wanted and as a --chips folder
    // that holds no chip.
    std::filesystem::create_directory(Path("chips"));
    std::filesystem::create_directory(Path("short"));
    // One block of 135168 bytes where a whole chip is 1024 of them.
    clitest::WriteFile(Path("short/socket1.bin"), std::string(clitest::kBlockBytes, '\xFF'));
    clitest::WriteFile(Path("short/socket1.state"), "nand-chip-state 1\nend\n");
    std::filesystem::create_directory(Path("notstate"));
    clitest::WriteFile(Path("notstate/socket2.bin"), "");
    // A dump of full size, so that the text in the state file beside it is what gets refused.
    std::filesystem::resize_file(Path("notstate/socket2.bin"), clitest::kDeviceBytes);
    clitest::WriteFile(Path("notstate/socket2.state"), "hello\n");
    // A chip folder for the cases where an output falls on an input. Those are about the output's
    // place, so the chip has its full size and a state file.
    std::filesystem::create_directory(Path("made"));
    clitest::WriteFile(Path("made/socket1.bin"), "");
    std::filesystem::resize_file(Path("made/socket1.bin"), clitest::kDeviceBytes);
    clitest::WriteFile(Path("made/socket1.state"), "nand-chip-state 1\nend\n");
    // 3 pages of main bytes only, and a UBI image's start of 32 pages (as many bytes as 33
    // pages without spare bytes).
    clitest::WriteFile(Path("main.bin"), std::string(3 * 2048, '\x5A'));
    // 32 * 2112 and 33 * 2048 are both 67584, so the length alone cannot tell which page size the
    // image has; the headers placed below have to.
    std::string ubi(32 * clitest::kPageBytes, '\xFF');
    ubi.replace(0, 4, "UBI#");
    // Without spare bytes the second page starts at 2048; with them it would start at 2112, and
    // the header would be found there.
    ubi.replace(2048, 4, "UBI!");
    // The four bytes are 0x00000800 with the high byte first, which is 2048. The explicit length
    // is needed: the literal starts with a zero byte, so without it the string would be empty, and
    // replace would cut four bytes out and shift the header at 2048.
    ubi.replace(16, 4, std::string("\0\0\x08\0", 4)); // the volume header at 2048, the second page's start
    clitest::WriteFile(Path("ubi.bin"), ubi);
    // Inputs that are not plain files: a FIFO and a state file that never ends.
    std::filesystem::create_directory(Path("fifo"));
    // Opening a FIFO to read waits until something opens it to write, and nothing here does. A
    // program that opened it before checking its type would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(Path("fifo/socket1.bin").c_str(), 0600), 0);
    std::filesystem::create_directory(Path("endless"));
    // Sockets 3 and 4 get dumps of full size so that their state files are what is at fault.
    // Socket 2 gets none, only a state file further down.
    for (const char* chip : {"endless/socket4.bin", "endless/socket3.bin"}) {
        clitest::WriteFile(Path(chip), "");
        std::filesystem::resize_file(Path(chip), clitest::kDeviceBytes);
    }
    // Reading /dev/zero never reaches an end, so this has to be refused by its type and not by how
    // much was read.
    std::filesystem::create_symlink("/dev/zero", Path("endless/socket4.state"));
    clitest::WriteFile(Path("endless/socket3.state"), "");
    // 17 MiB is 17825792 bytes, 1 MiB over the 16777216 that the expected message gives as the
    // limit.
    std::filesystem::resize_file(Path("endless/socket3.state"), 17u << 20);
    // A state file with no socket2.bin next to it, for the case where the chip itself is absent.
    clitest::WriteFile(Path("endless/socket2.state"), "nand-chip-state 1\nend\n");
    // The target is relative to the link's own folder, so the link leads to the image above. A
    // report written through it would overwrite the image under another name.
    std::filesystem::create_symlink("img.bin", Path("link.bin"));
    // Folders that take the names of files a dump would write: the state file of socket 2 and,
    // below, the temporary part file of socket 3. The plural call also makes inway itself.
    std::filesystem::create_directories(Path("inway/socket2.state/x"));
    std::filesystem::create_directories(Path("inway/socket3.bin.part"));
    // Exists and is empty, so that a report aimed into it clashes only with the file that --dump
    // would put there.
    std::filesystem::create_directory(Path("dumped"));
    // Must come after the last input is made and before Run, or the inputs themselves would show
    // up as a difference.
    const std::vector<std::string> before = Listing();

    const BadInput& c = GetParam();
    const Outcome o = Run(c.args);
    EXPECT_EQ(o.status, 3) << o.out << o.err;
    // Keeps the newline. If standard error holds none, find gives npos, npos + 1 wraps to 0 and
    // first is empty, so the check of the prefix below fails as it should.
    const std::string first = o.err.substr(0, o.err.find('\n') + 1);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the line begins with the program's name.
    EXPECT_EQ(first.rfind("nandprog: ", 0), 0u) << o.err;
    EXPECT_NE(first.find(c.says), std::string::npos) << o.err;
    // Only the usage may follow, and only when no command was given.
    if (!c.args.empty()) {
        // With a command given, the first line has to be the whole of standard error; a second
        // line of any kind makes the two differ.
        EXPECT_EQ(first, o.err);
    }
    EXPECT_EQ(o.out, "") << "a job ran";
    // The listing compares names only, so an image overwritten in place would pass it; the bytes
    // are compared here.
    EXPECT_EQ(clitest::ReadFile(Path("img.bin")), image);
    // Nothing is made, not even an empty output folder.
    EXPECT_EQ(Listing(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                             // GoogleTest takes only letters, digits and '_' in these names and
                             // wants them unique: "--bad socket 5" becomes "__bad_socket_5".
                             return clitest::TestName(info.param.what);
                         });

using SchemesTest = CliRig;

// The list is the registry's, one scheme a line, in ascending ID order.
TEST_F(SchemesTest, ListsEveryRegisteredSchemeByID)
{
    // The ID comes first in the pair because pairs sort by their first member, and by the name
    // only where two IDs are equal.
    std::vector<std::pair<long, std::string>> registered;
    for (int i = 0; i < BadBlockMgr::iNumBBQEntries; ++i) {
        // Both queries answer through a void pointer. For the ID the pointer's value is itself the
        // number, which is why it is cast to an integer below and not followed; for the name it
        // points to the text.
        void* id = nullptr;
        void* name = nullptr;
        ASSERT_TRUE(BadBlockMgr::BBQ_Ptrs[i](BadBlockMgr::BB_QUERY_ID, &id));
        ASSERT_TRUE(BadBlockMgr::BBQ_Ptrs[i](BadBlockMgr::BB_QUERY_NAME, &name));
        registered.emplace_back(static_cast<long>(reinterpret_cast<std::intptr_t>(id)),
                                static_cast<const char*>(name));
    }
    // The registry's own order need not follow the IDs, so it is sorted here before it is compared
    // with the printed list.
    std::sort(registered.begin(), registered.end());
    // An empty registry would match an empty list, and the comparison below would then prove
    // nothing.
    ASSERT_FALSE(registered.empty());

    const Outcome o = Run({"schemes"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::vector<std::string> lines = o.Lines();
    // Has to stop the test on a mismatch, since the loop uses the index of a printed line to look
    // into registered.
    ASSERT_EQ(lines.size(), registered.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        char expect[160];
        // The ID is set to the right in three columns with two blanks after it, so ID 1 gives "  1
        // Skip Bad Blocks". snprintf cuts a longer line at 159 characters and still ends it.
        std::snprintf(expect, sizeof expect, "%3ld  %s", registered[i].first, registered[i].second.c_str());
        EXPECT_EQ(lines[i], expect);
    }
    // The loop takes its expectations from the registry, so a scheme renamed there would still
    // pass it. These two lines fix the text that goes with IDs 0 and 1.
    EXPECT_EQ(lines[0], "  0  None");
    EXPECT_EQ(lines[1], "  1  Skip Bad Blocks");
}

} // namespace
