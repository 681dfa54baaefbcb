// The multiple-partition schemes of the HiFFS, MM2012 and mixed-style layouts and the QMP v2.1
// + FlashFX composite run through the program as an operator would: with what they need they
// run to the end, without it they end with their error and one clear line.
#include "CliRig.h"
#include "common/RigHelpers.h"

namespace {

using clitest::CliRig;
using clitest::Outcome;

using MpfSchemeRun = CliRig;

const std::vector<std::string> kPass = {"socket 1: PASS", "socket 2: PASS", "socket 3: PASS", "socket 4: PASS"};

void ExpectAllPass(const Outcome& o)
{
    EXPECT_EQ(o.status, 0) << o.out;
    for (const std::string& line : kPass)
        EXPECT_TRUE(o.Has(line + "\n")) << line << "\n" << o.out;
}

TEST_F(MpfSchemeRun, HiffsRunsWithoutSettings)
{
    Image("img.bin", 3 * 64);
    ExpectAllPass(Run({"run", "--image", "img.bin", "--set", "Bad block handling type=214", "--ops", "program,verify",
                       "--bad", "2:1", "--bad", "3:1002"}));
}

// Three bootloaders in blocks 1-3 and the persistence window at 4.
std::vector<std::string> Mm2012Settings()
{
    std::vector<std::string> args = {"--set", "Bad block handling type=287", "--set", "MON: Number of Reserved blocks=16"};
    const u32 attributes[] = {0x20000000, 0x20000000, 0x20000000, 0x30000000};
    for (u32 i = 0; i < 4; i++) {
        const std::string n = "MM2012 Partition " + std::to_string(i + 1);
        for (const std::string& s : {n + " Attribute=" + std::to_string(attributes[i]),
                                     n + " StartBlk=" + std::to_string(i + 1), n + " StartPage=0",
                                     n + " SizeByte=8192"}) {
            args.push_back("--set");
            args.push_back(s);
        }
    }
    args.push_back("--set");
    args.push_back("MM2012 Partition 5 Attribute=4294967295");
    return args;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(MpfSchemeRun, Mm2012WithoutItsPartitionsEndsWithTheMissingSetting)
{
    Image("img.bin", 64);
    const Outcome o = Run({"run", "--image", "img.bin", "--set", "Bad block handling type=287"});
    EXPECT_EQ(o.status, 2) << o.out;
    EXPECT_TRUE(o.Has("Initialize ended with error 553, line ")) << o.out;
    EXPECT_TRUE(o.Has(" of BBMgr_Mixed_MM2012.cpp: Missing parameter: MM2012 Partition 1 Attribute\n")) << o.out;
}

TEST_F(MpfSchemeRun, Mm2012RunsWithItsPartitions)
{
    // Block 0 and the persistence start are erased, and so is each bootloader block's last
    // page: the layout writes its own pages there.
    std::string image = Image("img.bin", 6 * 64);
    const size_t block = clitest::kBlockBytes, page = clitest::kPageBytes;
    image.replace(0, block, block, '\xFF');
    image.replace(4 * block, block, block, '\xFF');
    for (size_t b = 1; b <= 3; b++)
        image.replace(b * block + 63 * page, page, page, '\xFF');
    clitest::WriteFile(Path("img.bin"), image);
    const Outcome o = Run(Joined({"run", "--image", "img.bin", "--ops", "program,verify", "--bad", "1:2", "--bad", "4:5"},
                                 Mm2012Settings()));
    ExpectAllPass(o);
    EXPECT_TRUE(o.Has("Erased image pages left out where the MM2012 layout writes pages of its own\n")) << o.out;
}

TEST_F(MpfSchemeRun, Mm2012RefusesImageDataWhereItWritesItsOwnPages)
{
    Image("img.bin", 6 * 64);
    const Outcome o = Run(Joined({"run", "--image", "img.bin", "--ops", "program,verify"}, Mm2012Settings()));
    EXPECT_EQ(o.status, 2) << o.out;
    EXPECT_TRUE(o.Has(" of BBMgr_Mixed_MM2012.cpp: Image block 0 page 0 holds data that the MM2012 layout does not write\n"))
        << o.out;
}

// A skip partition and a map-none partition of two blocks each, one bad block allowed in it.
std::vector<std::string> MixedSettings()
{
    std::vector<std::string> args = {"--set", "Bad block handling type=156"};
    for (const char* s :
         {"QMP Partition 1 Start=0", "QMP Partition 1 End=2", "QMP Partition 1 Length=2", "QMP Partition 2 Start=3",
          "QMP Partition 2 End=4", "QMP Partition 2 Length=2", "QMP Partition 2 Attribute=130819"}) {
        args.push_back("--set");
        args.push_back(s);
    }
    return args;
}

TEST_F(MpfSchemeRun, MixedStyleRunsWithItsPartitions)
{
    // The first pages of the map blocks are erased: the map pages go there.
    std::string image = Image("img.bin", 5 * 64);
    for (size_t b = 3; b <= 4; b++)
        image.replace(b * clitest::kBlockBytes, clitest::kPageBytes, clitest::kPageBytes, '\xFF');
    clitest::WriteFile(Path("img.bin"), image);
    const Outcome o = Run(Joined({"run", "--image", "img.bin", "--ops", "program,verify", "--bad", "2:1", "--bad", "3:4"},
                                 MixedSettings()));
    ExpectAllPass(o);
    EXPECT_TRUE(o.Has("Erased image bytes left out where the bad block map pages go\n")) << o.out;
}

// Without a partition nothing would be written and every socket would pass.
TEST_F(MpfSchemeRun, MixedStyleWithoutPartitionsEndsWithTheFirstPartitionsSetting)
{
    Image("img.bin", 64);
    const Outcome o = Run({"run", "--image", "img.bin", "--set", "Bad block handling type=156"});
    EXPECT_EQ(o.status, 2) << o.out;
    EXPECT_TRUE(o.Has(" of BBMgr_MixedStyleMPF.cpp: Unexpected setting for QMP Partition 1 Start\n")) << o.out;
}

TEST_F(MpfSchemeRun, MixedStyleWithAPartitionPastTheDeviceEndsWithItsError)
{
    Image("img.bin", 64);
    const Outcome o = Run({"run", "--image", "img.bin", "--set", "Bad block handling type=156", "--set",
                           "QMP Partition 1 Start=1000", "--set", "QMP Partition 1 End=1100", "--set",
                           "QMP Partition 1 Length=4"});
    EXPECT_EQ(o.status, 2) << o.out;
    EXPECT_TRUE(o.Has("Initialize ended with error 553, line ")) << o.out;
    EXPECT_TRUE(o.Has(" of BBMgr_MixedStyleMPF.cpp: Partition End Address exceeds device size.\n")) << o.out;
}

// Scheme 279: three QMP v2.1 partitions, the last one from block 10 the FlashFX region.
std::vector<std::string> Composite279Settings()
{
    std::vector<std::string> args = {"--set", "Bad block handling type=279", "--set", "QMP Max Partitions=3",
                                     "--set", "QMP Data Offset=0"};
    const u32 parts[3][3] = {{0, 4, 4}, {5, 9, 2}, {10, 1023, 7}};
    for (u32 i = 0; i < 3; i++) {
        const std::string n = "QMP Partition " + std::to_string(i);
        for (const std::string& s : {n + " Start=" + std::to_string(parts[i][0]), n + " End=" + std::to_string(parts[i][1]),
                                     n + " Length=" + std::to_string(parts[i][2])}) {
            args.push_back("--set");
            args.push_back(s);
        }
    }
    return args;
}

TEST_F(MpfSchemeRun, Composite279RunsWithItsPartitions)
{
    Image("img.bin", 17 * 64);
    const Outcome o = Run(Joined({"run", "--image", "img.bin", "--ops", "program,verify", "--bad", "2:12", "--bad",
                                  "3:1023"},
                                 Composite279Settings()));
    ExpectAllPass(o);
    EXPECT_TRUE(o.Has("RBA area bad blocks - Skt:1 Index:0\n")) << o.out;
}

TEST_F(MpfSchemeRun, Composite279WithoutItsPartitionsEndsWithTheMissingSetting)
{
    Image("img.bin", 64);
    const Outcome o = Run({"run", "--image", "img.bin", "--set", "Bad block handling type=279"});
    EXPECT_EQ(o.status, 2) << o.out;
    EXPECT_EQ(testcommon::Count(o.out, " ended with error "), 1u) << o.out;
    EXPECT_TRUE(o.Has(" of BBMgr_QualcommMPF_21_FX4.cpp: Missing parameter: QMP Max Partitions\n")) << o.out;
}

} // namespace
