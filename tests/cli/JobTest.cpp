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

const SocketFault kPowerUpFaults[] = {
    {"2:missing", "socket 2: FAIL id-check block 0 page "},
    {"2:wrong-id", "socket 2: FAIL id-check block 0 page "},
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

// A dump that cannot be written ends with status 3 and leaves no file, whole or part.
TEST_F(JobTest, DumpThatFailsLeavesNothingBehind)
{
    Image("img.bin", 64);
    std::filesystem::create_directories(Path("out/socket1.state.part"));
    const Outcome o = Run({"run", "--image", "img.bin", "--set", kSkip, "--sockets", "1", "--ops", "verify", "--dump",
                           "out"});
    EXPECT_EQ(o.status, 3) << o.out << o.err;
    EXPECT_NE(o.err.find("nandprog: --dump: cannot write "), std::string::npos) << o.err;
    EXPECT_FALSE(clitest::Exists(Path("out/socket1.bin")));
    EXPECT_FALSE(clitest::Exists(Path("out/socket1.bin.part")));
    EXPECT_FALSE(clitest::Exists(Path("out/socket1.state")));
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
    EXPECT_TRUE(b.Has("socket 4: FAIL id-check")) << b.out;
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
    EXPECT_TRUE(o.Has("socket 1: PASS\nsocket 3: FAIL read block 0 page 0\nsocket 4: FAIL read block 0 page 0\n"))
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
const SocketFault kJobFaults[] = {
    {"3:program-fail:2:5", "socket 3: FAIL program block 2 page "},
    {"1:erase-fail:1", "socket 1: FAIL erase block 1 page 0\n"},
    {"4:bitflip:1:2:100:3", "socket 4: FAIL verify block 1 page 2\n"},
    {"2:missing", "socket 2: FAIL id-check block 0 page "},
    {"2:wrong-id", "socket 2: FAIL id-check block 0 page "},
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
    if (GetParam().args[0] == "--stream") {
        // The image came through the storage stream, not only the memory behind the window.
        const size_t at = o.out.find("image bytes streamed from storage: ");
        ASSERT_NE(at, std::string::npos) << o.out;
        EXPECT_GE(std::stoull(o.out.substr(at + 35)), image.size()) << o.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PathTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.what); });

// An image that ends inside a block is said to be filled up, not padded silently.
TEST_F(JobTest, PartBlockImageIsSaidToBeFilledUp)
{
    Image("img.bin", 70);
    const Outcome o = Run({"run", "--image", "img.bin", "--set", kSkip, "--sockets", "1", "--fault", "1:missing"});
    EXPECT_TRUE(o.Has("image: 70 pages; the last block is filled up with 58 erased pages (0xFF)\n")) << o.out;
}

} // namespace
