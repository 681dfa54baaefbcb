// Whole jobs through the program: what the operator sees, the exit status, the chips it leaves
// and the image it reads back.
#include "CliRig.h"
#include "nand/NandChip.h"

#include <filesystem>

namespace {

using clitest::CliRig;
using clitest::Outcome;
using clitest::ReadFile;

const std::string kSkip = "Bad block handling type=1";
const std::string kNone = "Bad block handling type=0";

// Physical block b of a dumped chip.
std::string DumpBlock(const std::string& dump, u32 b)
{
    return dump.substr(static_cast<size_t>(b) * clitest::kBlockBytes, clitest::kBlockBytes);
}

std::string ImageBlock(const std::string& image, u32 b)
{
    return image.substr(static_cast<size_t>(b) * clitest::kBlockBytes, clitest::kBlockBytes);
}

bool Erased(const std::string& block) { return block == std::string(clitest::kBlockBytes, '\xFF'); }

using JobTest = CliRig;

TEST_F(JobTest, ErrorFromTheModuleEndsTheJobWithItsCodeLineFileAndMessage)
{
    Image("img.bin", 64);
    // The scheme setting is required.
    const Outcome o = Run({"run", "--image", "img.bin", "--sockets", "13"});
    EXPECT_EQ(o.status, 2) << o.out;
    EXPECT_TRUE(o.Has("Initialize ended with error 553, line 395 of ")) << o.out;
    EXPECT_TRUE(o.Has(": Missing parameter: Bad block handling type\n")) << o.out;
    // No socket went through the job, so none passed; the empty ones are not listed.
    EXPECT_TRUE(o.Has("socket 1: not finished (Initialize ended with an error)\n")) << o.out;
    EXPECT_TRUE(o.Has("socket 3: not finished")) << o.out;
    EXPECT_FALSE(o.Has("socket 2:")) << o.out;
    EXPECT_FALSE(o.Has("socket 4:")) << o.out;
    EXPECT_FALSE(o.Has("PASS")) << o.out;
    // An error in Initialize leaves the chips unpowered: no power up, no power down.
    EXPECT_FALSE(o.Has("PowerUp:")) << o.out;
    EXPECT_TRUE(o.Has("Initialize: ")) << o.out;
}

// A socket that fails at power up is reported with its operation and address; once no socket
// is left, the operations are not run, and power down still is.
struct SocketFault {
    const char* fault;
    const char* line;
};

const char* const kMissingLine = "socket 2: FAIL in PowerUp, id-check at ID byte 1 (the maker code, 0xEC expected); "
                                 "the module: StdNand::IDCheckLoop(): failed on socket(s): 2,\n";
const char* const kWrongIdLine = "socket 2: FAIL in PowerUp, id-check at ID byte 2 (the device code, 0xF1 expected); "
                                 "the module: StdNand::IDCheckLoop(): failed on socket(s): 2,\n";

const SocketFault kPowerUpFaults[] = {
    {"2:missing", kMissingLine},
    {"2:wrong-id", kWrongIdLine},
};

std::string FaultName(const ::testing::TestParamInfo<SocketFault>& info) { return clitest::TestName(info.param.fault); }

struct PowerUpFaultTest : CliRig, ::testing::WithParamInterface<SocketFault> {};

TEST_P(PowerUpFaultTest, LoneSocketFailsAtPowerUpAndNothingElseRuns)
{
    Image("img.bin", 64);
    const Outcome o = Run({"run", "--image", "img.bin", "--set", kSkip, "--sockets", "2", "--fault", GetParam().fault});
    EXPECT_EQ(o.status, 1) << o.out;
    EXPECT_TRUE(o.Has(GetParam().line)) << o.out;
    EXPECT_TRUE(o.Has("StdNand::IDCheckLoop(): failed on socket(s): 2")) << o.out;
    for (const char* step : {"Erase: not run", "BlankCheck: not run", "Program: not run", "Verify: not run"})
        EXPECT_TRUE(o.Has(step)) << step << "\n" << o.out;
    EXPECT_TRUE(o.Has("PowerDown: ")) << o.out;
}

INSTANTIATE_TEST_SUITE_P(Faults, PowerUpFaultTest, ::testing::ValuesIn(kPowerUpFaults), FaultName);

// Chips saved by --dump come back with --chips exactly as they were: contents, factory bad
// blocks and the rest of their state. A job that only compares leaves them unchanged.
TEST_F(JobTest, DumpedChipsComeBackWithChips)
{
    Image("img.bin", 64);
    const std::vector<std::string> job = {"run", "--image", "img.bin", "--set", kSkip, "--sockets", "3", "--ops", "verify"};
    std::vector<std::string> first = job;
    first.insert(first.end(), {"--bad", "3:7,300", "--dump", "one"});
    const Outcome a = Run(first);
    ASSERT_TRUE(a.Has("Skt3 bad blocks= < 2> 7, 300,")) << a.out;
    std::vector<std::string> second = job;
    second.insert(second.end(), {"--chips", "one", "--dump", "two"});
    const Outcome b = Run(second);
    EXPECT_EQ(b.status, a.status) << b.out;
    EXPECT_TRUE(b.Has("Skt3 bad blocks= < 2> 7, 300,")) << b.out;

    const std::string bin = ReadFile(Path("one/socket3.bin"));
    EXPECT_EQ(bin.size(), clitest::kDeviceBytes);
    EXPECT_TRUE(bin == ReadFile(Path("two/socket3.bin")));
    EXPECT_EQ(ReadFile(Path("one/socket3.state")), ReadFile(Path("two/socket3.state")));
    // Only the populated socket is dumped, and no temporary file is left behind.
    for (const auto& e : std::filesystem::directory_iterator(Path("two")))
        EXPECT_TRUE(e.path().filename() == "socket3.bin" || e.path().filename() == "socket3.state") << e.path();
}

// An output that could only be put in place by a rename that fails - its name taken by a
// folder - is refused before the job: no job, no part file, the folders as they were.
TEST_F(JobTest, OutputWhoseRenameWouldFailIsRefusedBeforeTheJob)
{
    Image("img.bin", 64);
    struct Case {
        std::vector<std::string> args;
        const char* inWay;
    } const cases[] = {
        {{"--ops", "verify,read", "--read-out", "back.bin"}, "back.bin/kept"},
        {{"--ops", "verify", "--dump", "out"}, "out/socket1.state/kept"},
        {{"--ops", "verify", "--report", "job.json"}, "job.json/kept"},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(Path(c.inWay));
        std::vector<std::string> args = {"run", "--image", "img.bin", "--set", kSkip, "--sockets", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 3) << o.out << o.err;
        EXPECT_NE(o.err.find(" is a folder"), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "") << "a job ran";
        EXPECT_TRUE(clitest::Exists(Path(c.inWay))) << c.inWay;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            EXPECT_NE(e.path().extension(), ".part") << e.path();
    }
}

// Chips made elsewhere (here by the chip model itself) load with their data and marks.
TEST_F(JobTest, ChipsSavedByTheChipModelLoad)
{
    sim::NandChip chip;
    std::vector<u8> page(clitest::kPageBytes);
    for (size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<u8>(i * 7);
    chip.PokePage(5 * 64 + 3, page.data());
    sim::FactoryMark mark;
    mark.block = 11;
    chip.AddFactoryBadBlock(mark);
    std::filesystem::create_directory(Path("made"));
    chip.Save(Path("made/socket1.bin"), Path("made/socket1.state"));

    Image("img.bin", 64);
    const Outcome o = Run({"run", "--image", "img.bin", "--set", kSkip, "--sockets", "1", "--ops", "verify", "--chips",
                           "made", "--dump", "back"});
    EXPECT_TRUE(o.Has("Skt1 bad blocks= < 1> 11,")) << o.out;
    EXPECT_TRUE(ReadFile(Path("made/socket1.bin")) == ReadFile(Path("back/socket1.bin")));
    EXPECT_EQ(ReadFile(Path("made/socket1.state")), ReadFile(Path("back/socket1.state")));
}

// A missing chip stays missing through a dump.
TEST_F(JobTest, MissingChipStaysMissingThroughDumpAndChips)
{
    Image("img.bin", 64);
    const Outcome a = Run({"run", "--image", "img.bin", "--set", kSkip, "--sockets", "4", "--fault", "4:missing",
                           "--dump", "gone"});
    ASSERT_EQ(a.status, 1) << a.out;
    const Outcome b = Run({"run", "--image", "img.bin", "--set", kSkip, "--sockets", "4", "--chips", "gone"});
    EXPECT_EQ(b.status, 1) << b.out;
    EXPECT_TRUE(b.Has("socket 4: FAIL in PowerUp, id-check at ID byte 1")) << b.out;
}

// ---- Jobs that need every operation of the module ------------------------------------------

struct FullJob : CliRig {
    std::string image;
    void SetUp() override
    {
        CliRig::SetUp();
        image = Image("img.bin", 4 * 64, 7);
    }
    Outcome Job(std::vector<std::string> extra) const
    {
        std::vector<std::string> args = {"run", "--image", "img.bin"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    }
};

// Skip moves each image block past the socket's bad blocks; the read-back is the image.
TEST_F(FullJob, SkipPlacesTheImageAroundBadBlocksAndReadsItBack)
{
    const Outcome o = Job({"--set", kSkip, "--sockets", "12", "--bad", "2:1,3", "--ops",
                           "erase,blank-check,program,verify,read", "--read-out", "back.bin", "--dump", "chips"});
    SKIP_IF_NOT_SUPPORTED(o);
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_TRUE(o.Has("socket 1: PASS\nsocket 2: PASS\n")) << o.out;
    EXPECT_TRUE(ReadFile(Path("back.bin")) == image);
    const std::string one = ReadFile(Path("chips/socket1.bin"));
    const std::string two = ReadFile(Path("chips/socket2.bin"));
    for (u32 b = 0; b < 4; ++b)
        EXPECT_TRUE(DumpBlock(one, b) == ImageBlock(image, b)) << "socket 1 block " << b;
    const u32 placed[] = {0, 2, 4, 5}; // past bad blocks 1 and 3
    for (u32 b = 0; b < 4; ++b)
        EXPECT_TRUE(DumpBlock(two, placed[b]) == ImageBlock(image, b)) << "socket 2 image block " << b;
    EXPECT_TRUE(Erased(DumpBlock(one, 4)));
    EXPECT_TRUE(Erased(DumpBlock(two, 6)));
}

// None places the image block for block; a bad block past the image changes nothing. The
// chips are fresh, so no erase or blank check (which None runs over the bad blocks too).
TEST_F(FullJob, NonePlacesTheImageBlockForBlock)
{
    const Outcome o = Job({"--set", kNone, "--sockets", "34", "--bad", "3:900", "--bad", "4:1000,1001", "--ops",
                           "program,verify", "--dump", "chips"});
    SKIP_IF_NOT_SUPPORTED(o);
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_TRUE(o.Has("socket 3: PASS\nsocket 4: PASS\n")) << o.out;
    for (const char* socket : {"chips/socket3.bin", "chips/socket4.bin"}) {
        const std::string dump = ReadFile(Path(socket));
        for (u32 b = 0; b < 4; ++b)
            EXPECT_TRUE(DumpBlock(dump, b) == ImageBlock(image, b)) << socket << " block " << b;
    }
}

// None's erase takes in the factory bad blocks too: the chips clear their marks, and power
// down, finding them gone, fails exactly the sockets that had them.
TEST_F(FullJob, NoneEraseClearsFactoryMarksAndPowerDownFailsThoseSockets)
{
    const Outcome o = Job({"--set", kNone, "--sockets", "134", "--bad", "3:900", "--bad", "4:1000"});
    SKIP_IF_NOT_SUPPORTED(o);
    EXPECT_EQ(o.status, 1) << o.out;
    EXPECT_TRUE(o.Has("Inconsistent Bad Block Info: Block 900 was 0x2, now it's 0x0")) << o.out;
    EXPECT_TRUE(o.Has("Inconsistent Bad Block Info: Block 1000 was 0x1, now it's 0x0")) << o.out;
    // Power down names no address; its lines name no socket, so both sockets get the last.
    EXPECT_TRUE(o.Has("socket 1: PASS\n"
                      "socket 3: FAIL in PowerDown, read with no address; the module: Inconsistent Bad Block Info: "
                      "Block 1000 was 0x1, now it's 0x0 (the last of 2 lines)\n"
                      "socket 4: FAIL in PowerDown, read with no address; the module: Inconsistent Bad Block Info: "
                      "Block 1000 was 0x1, now it's 0x0 (the last of 2 lines)\n"))
        << o.out;
}

// The flip lands on the byte and bit asked for, in the page as the chip stores it.
TEST_F(FullJob, BitflipChangesExactlyTheBitAsked)
{
    const Outcome o = Job({"--set", kSkip, "--sockets", "4", "--fault", "4:bitflip:1:2:100:3", "--ops",
                           "program", "--dump", "chips"});
    SKIP_IF_NOT_SUPPORTED(o);
    const std::string dump = ReadFile(Path("chips/socket4.bin"));
    const size_t page = (64 + 2) * static_cast<size_t>(clitest::kPageBytes);
    std::string expect = image.substr(0, 4 * static_cast<size_t>(clitest::kBlockBytes));
    expect[page + 100] = static_cast<char>(expect[page + 100] ^ 0x08);
    EXPECT_TRUE(dump.substr(0, expect.size()) == expect);
}

// Each fault fails its own socket with the operation and address; the others pass.
// A program's status is collected with the next page's program: the failure names that page.
const SocketFault kJobFaults[] = {
    {"3:program-fail:2:5", "socket 3: FAIL in Program, program at logical block 2 page 5\n"},
    {"1:erase-fail:1", "socket 1: FAIL in Erase, erase at logical block 1 page 0\n"},
    {"4:bitflip:1:2:100:3", "socket 4: FAIL in Verify, verify at logical block 1 page 2; the module: Verify blk 1 "
                            "page 2 - fail Skt4 (1 bit-errors) - PageErrorBitsAllowed 0\n"},
    {"2:missing", kMissingLine},
    {"2:wrong-id", kWrongIdLine},
};

struct JobFaultTest : FullJob, ::testing::WithParamInterface<SocketFault> {};

TEST_P(JobFaultTest, FaultFailsOnlyItsSocket)
{
    const Outcome o = Job({"--set", kSkip, "--fault", GetParam().fault});
    SKIP_IF_NOT_SUPPORTED(o);
    EXPECT_EQ(o.status, 1) << o.out;
    EXPECT_TRUE(o.Has(GetParam().line)) << o.out;
    const int failed = GetParam().fault[0] - '0';
    for (int s = 1; s <= 4; ++s) {
        if (s != failed) {
            EXPECT_TRUE(o.Has("socket " + std::to_string(s) + ": PASS\n")) << o.out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, JobFaultTest, ::testing::ValuesIn(kJobFaults), FaultName);

// The host-driven engine and the storage stream give the same chips as the engine path.
struct PathCase {
    const char* what;
    std::vector<std::string> args;
};

const PathCase kPaths[] = {
    {"HostDriven", {"--fpga", "0x0010"}},
    {"Stream", {"--stream"}},
    {"OlderEngine", {"--fpga", "0xF111:6"}},
};

struct PathTest : FullJob, ::testing::WithParamInterface<PathCase> {};

TEST_P(PathTest, ProgramsVerifiesAndReadsBackTheImage)
{
    // No blank check: on the host-driven path it reads the whole device a byte at a time,
    // which the emulated test builds cannot afford on every case.
    std::vector<std::string> args = {"--set", kSkip, "--sockets", "24", "--bad", "4:2", "--ops",
                                     "erase,program,verify,read", "--read-out", "back.bin"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const Outcome o = Job(args);
    SKIP_IF_NOT_SUPPORTED(o);
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_TRUE(o.Has("socket 2: PASS\nsocket 4: PASS\n")) << o.out;
    EXPECT_TRUE(ReadFile(Path("back.bin")) == image);
    // The times of the calls the processor drove alone are marked, next to their minimum.
    const bool hostDriven = GetParam().args[0] == "--fpga" && GetParam().args[1] == "0x0010";
    auto line = [&o](const std::string& step) {
        const size_t at = o.out.find("\n" + step + ": ");
        return at == std::string::npos ? std::string() : o.out.substr(at + 1, o.out.find('\n', at + 1) - at - 1);
    };
    for (const char* step : {"PowerUp", "Erase", "Program", "Verify", "Read", "PowerDown"}) {
        const bool processor = hostDriven || (step != std::string("Program") && step != std::string("Verify"));
        EXPECT_NE(line(step).find("data-sheet minimum"), std::string::npos) << step << "\n" << o.out;
        EXPECT_EQ(line(step).find(" (processor-driven)") != std::string::npos, processor) << line(step);
    }
    if (GetParam().args[0] == "--stream") {
        // The image came through the storage stream, not only the memory behind the window.
        const size_t at = o.out.find("image bytes streamed from storage: ");
        ASSERT_NE(at, std::string::npos) << o.out;
        EXPECT_GE(std::stoull(o.out.substr(at + 35)), image.size()) << o.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PathTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.what); });

// Skip with "BB: max allowed" 1021 places and reads three blocks: the image's two erased
// blocks after them are left out, and the read-out holds 0xFF for them, not the host's fill,
// with a line that says they were not read. Data there ends the job with error 41.
TEST_F(JobTest, BlocksPastWhatTheSchemePlacesAreLeftOutAndNotReadOut)
{
    std::string image = Image("img.bin", 3 * 64) + std::string(2 * clitest::kBlockBytes, '\xFF');
    // A page that holds the host's fill bytes on the chip is read out as it is.
    image.replace(clitest::kBlockBytes + 5 * clitest::kPageBytes, clitest::kPageBytes,
                  std::string(clitest::kPageBytes, '\xA5'));
    clitest::WriteFile(Path("img.bin"), image);
    const std::vector<std::string> args = {"run", "--image", "img.bin", "--set", kSkip, "--set", "BB: max allowed=1021",
                                           "--sockets", "1", "--ops", "program,verify,read", "--read-out", "back.bin"};
    Outcome o = Run(args);
    EXPECT_EQ(o.status, 0) << o.out;
    const std::string line = "Image blocks 3 to 4 hold only 0xFF and are left out (scheme places 3)\n";
    ASSERT_TRUE(o.Has(line)) << o.out;
    EXPECT_EQ(o.out.find(line), o.out.rfind(line)) << "said once: " << o.out;
    EXPECT_TRUE(o.Has("--read-out back.bin: block 3 page 0 to block 4 page 63 were not read; they hold 0xFF\n"))
        << o.out;
    EXPECT_TRUE(ReadFile(Path("back.bin")) == image);

    image[4 * clitest::kBlockBytes + 100] = 0x00;
    clitest::WriteFile(Path("img.bin"), image);
    o = Run(args);
    EXPECT_EQ(o.status, 2) << o.out;
    EXPECT_TRUE(o.Has("Program ended with error 41")) << o.out;
    EXPECT_TRUE(o.Has("(5 blocks provided, 3 blocks max)")) << o.out;
}

// An image that ends inside a block is said to be filled up, not padded silently.
TEST_F(JobTest, PartBlockImageIsSaidToBeFilledUp)
{
    Image("img.bin", 70);
    const Outcome o = Run({"run", "--image", "img.bin", "--set", kSkip, "--sockets", "1", "--fault", "1:missing"});
    EXPECT_TRUE(o.Has("image: 70 pages; the last block is filled up with 58 erased pages (0xFF)\n")) << o.out;
}

// Pages of main bytes only, as nandwrite takes them without -o: each lands with 64 erased
// spare bytes, and the read gives them back so.
TEST_F(JobTest, ImageWithoutSpareBytesGetsErasedSpareBytes)
{
    const std::string withSpare = Image("spare.bin", 2 * 64, 5);
    std::string main;
    for (size_t at = 0; at < withSpare.size(); at += clitest::kPageBytes)
        main += withSpare.substr(at, 2048);
    clitest::WriteFile(Path("main.bin"), main);
    const Outcome o = Run({"run", "--image", "main.bin", "--no-oob", "--set", kSkip, "--sockets", "1", "--ops",
                           "program,verify,read", "--read-out", "back.bin", "--dump", "chips"});
    SKIP_IF_NOT_SUPPORTED(o);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(o.Has("image: 128 pages of 2048 bytes, each given 64 erased spare bytes (0xFF)\n")) << o.out;
    EXPECT_TRUE(ReadFile(Path("back.bin")) == withSpare);
    EXPECT_TRUE(ReadFile(Path("chips/socket1.bin")).substr(0, withSpare.size()) == withSpare);
}

// A raw dump of a UBI flash with its spare bytes starts with the erase-counter header too;
// its volume header one page's spare bytes further on shows that the spare bytes are there.
TEST_F(JobTest, UbiDumpWithSpareBytesIsTakenAsItIs)
{
    std::string dump = Image("ubi.bin", 64);
    dump.replace(0, 4, "UBI#");
    dump.replace(16, 4, std::string("\0\0\x08\0", 4)); // volume header at 2048 without spare bytes
    dump.replace(clitest::kPageBytes, 4, "UBI!");
    clitest::WriteFile(Path("ubi.bin"), dump);
    const Outcome o = Run({"run", "--image", "ubi.bin", "--set", kSkip, "--sockets", "1", "--ops", "program,verify"});
    SKIP_IF_NOT_SUPPORTED(o);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(o.Has("socket 1: PASS\n")) << o.out;
}

// A read without an image reads the whole device; a dump without its state file is a chip
// without faults. With None the read gives the chip back block for block.
TEST_F(JobTest, ReadWithoutAnImageReadsTheWholeDeviceOfADumpWithoutState)
{
#ifdef NANDALG_EMULATOR
    // The read takes the whole device a byte at a time through the single-socket port: minutes
    // under the emulator. Nothing in it depends on byte order or word size that smaller reads
    // do not take through it on this build as well.
    GTEST_SKIP() << "a whole-device read under the emulator; the native and sanitizer builds run it";
#endif
    sim::NandChip chip;
    std::vector<u8> page(clitest::kPageBytes);
    for (u32 row : {0u, 500u * 64 + 7, 1023u * 64 + 63}) {
        for (size_t i = 0; i < page.size(); ++i)
            page[i] = static_cast<u8>(i * 13 + row);
        chip.PokePage(row, page.data());
    }
    std::filesystem::create_directory(Path("made"));
    chip.SaveContents(Path("made/socket2.bin"));
    const Outcome o = Run({"run", "--set", kNone, "--sockets", "2", "--ops", "read", "--chips", "made", "--read-out",
                           "whole.bin"});
    SKIP_IF_NOT_SUPPORTED(o);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(o.Has("no image: the read covers the whole device (1024 blocks)\n")) << o.out;
    const std::string whole = ReadFile(Path("whole.bin"));
    EXPECT_EQ(whole.size(), clitest::kDeviceBytes);
    EXPECT_TRUE(whole == ReadFile(Path("made/socket2.bin")));
}

} // namespace
