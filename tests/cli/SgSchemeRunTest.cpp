// The SG table schemes as an operator runs them: with their settings a small job on four
// sockets passes, without them the job ends at Initialize with the scheme's error in one line;
// and scheme 303's tables carry a second job on the dumped chips.
#include "CliRig.h"
#include "bbt/Bch1kPageLayout.h"
#include "common/RigHelpers.h"

#include <fstream>

namespace {

using clitest::CliRig;
using clitest::Outcome;

const char kPass[] = "socket 1: PASS\nsocket 2: PASS\nsocket 3: PASS\nsocket 4: PASS\n";

// Partition 1 = blocks 0-9 holding the image's four blocks, the rest unused, with the
// attributes; "Hardware ECC" for the first generation and what the scheme's pages need.
std::vector<std::string> SgSets(u32 id, const std::vector<std::string>& more = {})
{
    std::vector<std::string> sets = {"Bad block handling type=" + std::to_string(id)};
    if (id == 227 || id == 244)
        sets.push_back("Hardware ECC=0");
    // The second-generation pages carry their parity where the makers' mark is looked for.
    if (id == 272 || id == 303)
        sets.push_back("Check BB Marker In DataFile=0");
    for (u32 n = 1; id != 227 && n <= 16; n++) {
        const std::string p = "QMP Partition " + std::to_string(n);
        sets.push_back(p + " Start=" + (n == 1 ? "0" : "4294967295"));
        sets.push_back(p + " End=" + (n == 1 ? "9" : "4294967295"));
        sets.push_back(p + " Length=" + (n == 1 ? "4" : "4294967295"));
        sets.push_back(p + " Attribute=0");
    }
    sets.insert(sets.end(), more.begin(), more.end());
    return sets;
}

struct SgRun {
    u32 id;
    const char* file;
    const char* missing;
};

struct SgSchemeRun : CliRig, ::testing::WithParamInterface<SgRun> {
    Outcome RunWith(const std::vector<std::string>& sets)
    {
        std::vector<std::string> args = {"run", "--image", "img.bin", "--ops", "program,verify"};
        // The schemes that look for the makers' mark at spare byte 48 do not see the simulated
        // chips' marks at spare byte 0: they run on chips without bad blocks.
        const u32 id = GetParam().id;
        if (id == 314 || id == 319)
            args.insert(args.end(), {"--bad", "3:1,3"});
        for (const std::string& s : sets)
            args.insert(args.end(), {"--set", s});
        return Run(args);
    }
};

TEST_P(SgSchemeRun, RunsWithItsSettingsAndEndsWithoutThem)
{
    const SgRun& r = GetParam();
    Image("img.bin", 4 * 64, 3);
    const Outcome ok = RunWith(SgSets(r.id));
    SKIP_IF_NOT_SUPPORTED(ok);
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_TRUE(ok.Has(kPass)) << ok.out;

    const Outcome bare = RunWith({"Bad block handling type=" + std::to_string(r.id)});
    EXPECT_EQ(bare.status, 2) << bare.out;
    EXPECT_TRUE(bare.Has("Initialize ended with error 553, line ")) << bare.out;
    EXPECT_TRUE(bare.Has(std::string(" of ") + r.file + ": Missing parameter: " + r.missing + "\n")) << bare.out;
    EXPECT_EQ(testcommon::Count(bare.out, " ended with error "), 1u) << bare.out;
}

INSTANTIATE_TEST_SUITE_P(Schemes, SgSchemeRun,
                         ::testing::Values(SgRun{227, "BBMgr_SG_BBT.cpp", "Hardware ECC"},
                                           SgRun{244, "BBMgr_SG_BBT_MPF.cpp", "Hardware ECC"},
                                           SgRun{272, "BBMgr_Skip_SG_BBT_MPF_V2.cpp", "QMP Partition 1 Start"},
                                           SgRun{303, "BBMgr_Skip_SG_BBT_MPF_V2_2PBBT.cpp", "QMP Partition 1 Start"},
                                           SgRun{309, "BBMgr_Skip_SG_BBT_MPF_BCH4.cpp", "QMP Partition 1 Start"},
                                           SgRun{314, "BBMgr_Skip_SG_BBT_MPF_BCH8.cpp", "QMP Partition 1 Start"},
                                           SgRun{319, "BBMgr_Skip_BBT_MPF_BCH18_STM.cpp", "QMP Partition 1 Start"}),
                         [](const ::testing::TestParamInfo<SgRun>& i) { return std::to_string(i.param.id); });

// A first job dumps its chips; on them a second job ("bad block detection" 2) takes each
// socket's bad blocks from its table, and a chip whose tables are erased fails as a fresh
// device among programmed ones.
TEST_F(CliRig, SgTablesCarryASecondJobOnTheDumpedChips)
{
    const std::string image = Image("img.bin", 4 * 64, 3);
    std::vector<std::string> first = {"run", "--image", "img.bin", "--sockets", "12", "--dump", "one"};
    for (const std::string& s : SgSets(303, {"bad block detection=2"}))
        first.insert(first.end(), {"--set", s});
    const Outcome a = Run(first);
    SKIP_IF_NOT_SUPPORTED(a);
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_TRUE(a.Has("Use BBMARK_DEFAULT BB mark style As error met\n")) << a.out;

    // Socket 1's table names block 1 bad (field 1 of table byte 0), its parity made to match;
    // socket 2's two table blocks erased.
    {
        const std::string chip = clitest::ReadFile(Path("one/socket1.bin"));
        std::string page = chip.substr(static_cast<size_t>(1023) * clitest::kBlockBytes + clitest::kPageBytes,
                                       clitest::kPageBytes);
        std::string logical = page.substr(0, 1024) + page.substr(1056, 1024) + std::string(64, '\xFF');
        logical[0] = static_cast<char>(0xF3);
        std::vector<u8> bytes(logical.begin(), logical.end());
        GenEccReConstruct(bytes.data());
        std::fstream f(Path("one/socket1.bin"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(static_cast<u64>(1023) * clitest::kBlockBytes + clitest::kPageBytes));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    {
        std::fstream f(Path("one/socket2.bin"), std::ios::in | std::ios::out | std::ios::binary);
        const std::string erased(2 * clitest::kBlockBytes, '\xFF');
        f.seekp(static_cast<std::streamoff>(static_cast<u64>(1022) * clitest::kBlockBytes));
        f.write(erased.data(), static_cast<std::streamsize>(erased.size()));
    }

    std::vector<std::string> second = {"run",    "--image", "img.bin", "--sockets", "12", "--chips", "one",
                                       "--dump", "two",     "--ops",   "erase,program,verify"};
    for (const std::string& s : SgSets(303, {"bad block detection=2"}))
        second.insert(second.end(), {"--set", s});
    const Outcome b = Run(second);
    EXPECT_EQ(b.status, 1) << b.out;
    for (const char* line : {"Skt1 bad blocks= < 1> 1,\n", "Fresh and Reprogram devices are mixed 1\n", "socket 1: PASS\n",
                             "socket 2: FAIL in PowerUp"})
        EXPECT_TRUE(b.Has(line)) << line << "\n" << b.out;
    // Image block 1 moved to block 2 on socket 1.
    const std::string chip = clitest::ReadFile(Path("two/socket1.bin"));
    ASSERT_EQ(chip.size(), clitest::kDeviceBytes);
    EXPECT_TRUE(chip.compare(2 * clitest::kBlockBytes, clitest::kPageBytes, image, 1 * clitest::kBlockBytes,
                             clitest::kPageBytes) == 0);
}

} // namespace
