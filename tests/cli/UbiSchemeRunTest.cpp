// The UBI-aware partition schemes run through the program as an operator runs them: an image
// of 2048-byte pages (--no-oob) that holds the partition header and a UBI image ubinize made
// is programmed and verified on four sockets; a header that counts no partition, or an image
// of random bytes, ends the job at Initialize with the scheme's error in one line.
#include "CliRig.h"

#include "common/RigHelpers.h"
#include "common/UbiImage.h"

namespace {

using clitest::CliRig;
using clitest::Outcome;
using ubitest::Bytes;

enum IMAGE_E { UBI_IMAGE, NO_PARTITIONS, RANDOM };

struct UbiRun {
    const char* what;
    u32 id;
    IMAGE_E image;
    int status;
    std::vector<std::string> lines; // each stands in the output
};

void PrintTo(const UbiRun& r, std::ostream* os) { *os << r.what; }

struct UbiSchemeRun : CliRig, ::testing::WithParamInterface<UbiRun> {
    // Block 0 the header of one UBI partition of three image blocks (the static volume
    // ubinize makes) and three blank blocks, with its erase-counter page in page 1 for the
    // schemes that copy it; then the volume's blocks and the erased blank blocks.
    std::string UbiFile(u32 id, u32 count)
    {
        std::string error;
        const Bytes raw = ubitest::Ubinize(false, 3000, 0x31415926, &error);
        EXPECT_TRUE(error.empty()) << error;
        const Bytes ubi = id == 250 ? ubitest::WordsSwapped(raw) : raw;
        Bytes header = ubitest::HeaderBlock(count, {{0, 3, 2, 6, true}});
        Bytes file(header.begin(), header.begin() + 2048); // the header's page, without its spare bytes
        file.resize(ubitest::PEB, 0xFF);
        if (ubi.size() >= 2048)
            std::copy(ubi.begin(), ubi.begin() + 2048, file.begin() + 2048);
        file.insert(file.end(), ubi.begin(), ubi.end());
        file.resize(7 * ubitest::PEB, 0xFF);
        return std::string(file.begin(), file.end());
    }
};

TEST_P(UbiSchemeRun, RunsOrEndsWithItsLine)
{
    const UbiRun& c = GetParam();
    std::vector<std::string> args = {"run", "--image", "img.bin", "--set", "Bad block handling type=" + std::to_string(c.id),
                                     "--ops", "program,verify", "--bad", "2:3", "--bad", "3:5,6"};
    if (c.image == RANDOM) {
        Image("img.bin", 3 * 64, 5);
    } else {
        clitest::WriteFile(Path("img.bin"), UbiFile(c.id, c.image == UBI_IMAGE ? 1 : 0));
        args.push_back("--no-oob");
    }
    const Outcome o = Run(args);
    EXPECT_EQ(o.status, c.status) << o.out;
    for (const std::string& line : c.lines)
        EXPECT_TRUE(o.Has(line)) << "no \"" << line << "\" in\n" << o.out;
    if (c.status == 2) {
        EXPECT_EQ(testcommon::Count(o.out, " ended with error "), 1u) << o.out;
    }
}

const char kPass[] = "socket 1: PASS\nsocket 2: PASS\nsocket 3: PASS\nsocket 4: PASS\n";
const char kNoPartitions[] = " of BBMgr_HUMAXUBI.cpp: Image Error: Number of Partitions set to 0.\n";
const char kInitialize553[] = "Initialize ended with error 553, line ";
const char kInitialize552[] = "Initialize ended with error 552, line ";

INSTANTIATE_TEST_SUITE_P(
    Schemes, UbiSchemeRun,
    ::testing::Values(UbiRun{"250 on a UBI image", 250, UBI_IMAGE, 0, {kPass}},
                      UbiRun{"250 without partitions", 250, NO_PARTITIONS, 2, {kInitialize553, kNoPartitions}},
                      UbiRun{"250 on random bytes", 250, RANDOM, 2, {kInitialize552, "Image partition header: "}},
                      UbiRun{"253 on a UBI image", 253, UBI_IMAGE, 0, {kPass}},
                      UbiRun{"253 without partitions", 253, NO_PARTITIONS, 2, {kInitialize553, kNoPartitions}},
                      UbiRun{"253 on random bytes", 253, RANDOM, 2, {kInitialize552, "Image partition header: "}},
                      UbiRun{"260 on a UBI image", 260, UBI_IMAGE, 0, {kPass}},
                      UbiRun{"260 without partitions", 260, NO_PARTITIONS, 2, {kInitialize553, kNoPartitions}},
                      UbiRun{"260 on random bytes", 260, RANDOM, 2, {kInitialize552, "Image partition header: "}},
                      UbiRun{"282 on a UBI image", 282, UBI_IMAGE, 0, {kPass}},
                      UbiRun{"282 without partitions", 282, NO_PARTITIONS, 2, {kInitialize553, kNoPartitions}},
                      UbiRun{"282 on random bytes", 282, RANDOM, 2, {kInitialize552, "Image partition header: "}}),
    [](const ::testing::TestParamInfo<UbiRun>& i) { return clitest::TestName(i.param.what); });

} // namespace
