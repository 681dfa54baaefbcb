// Schemes 53, 72, 11, 39 and 166 run as an operator runs them: none needs a setting, so a
// small job on four sockets passes when the image leaves erased the page bytes that the
// layout writes its own page over; image data there, or an offset that leaves the image no
// room, ends the job with the scheme's error in one line.
#include "CliRig.h"
#include "common/RigHelpers.h"

namespace {

using clitest::CliRig;
using clitest::Outcome;

struct Erased {
    u32 page;  // of block 0; 0xFFFFFFFF: none
    u32 from;  // first byte erased
};

struct TableRun {
    const char* what;
    std::vector<std::string> sets;
    Erased erased;
    int status;
    std::vector<std::string> lines; // each stands in the output
};

struct TableSkipRun : CliRig, ::testing::WithParamInterface<TableRun> {};

TEST_P(TableSkipRun, RunsOrEndsWithTheSchemesLine)
{
    const TableRun& c = GetParam();
    std::string image = Image("img.bin", 4 * 64, 5);
    if (c.erased.page != 0xFFFFFFFF) {
        const size_t at = static_cast<size_t>(c.erased.page) * clitest::kPageBytes;
        std::fill(image.begin() + at + c.erased.from, image.begin() + at + clitest::kPageBytes, '\xFF');
        clitest::WriteFile(Path("img.bin"), image);
    }
    std::vector<std::string> args = {"run", "--image", "img.bin", "--bad", "2:2", "--bad", "3:1,3", "--ops", "program,verify"};
    for (const std::string& s : c.sets)
        args.insert(args.end(), {"--set", s});
    const Outcome o = Run(args);
    SKIP_IF_NOT_SUPPORTED(o);
    EXPECT_EQ(o.status, c.status) << o.out;
    for (const std::string& line : c.lines)
        EXPECT_TRUE(o.Has(line)) << "no \"" << line << "\" in\n" << o.out;
    if (c.status == 2) {
        EXPECT_EQ(testcommon::Count(o.out, " ended with error "), 1u) << o.out;
    }
}

const char kPass[] = "socket 1: PASS\nsocket 2: PASS\nsocket 3: PASS\nsocket 4: PASS\n";
const Erased kNone = {0xFFFFFFFF, 0};

INSTANTIATE_TEST_SUITE_P(
    Schemes, TableSkipRun,
    ::testing::Values(
        TableRun{"53", {"Bad block handling type=53"}, kNone, 0, {kPass}},
        TableRun{"72 with an offset", {"Bad block handling type=72", "device blocks offset=2"}, kNone, 0, {kPass}},
        TableRun{"72 with an offset that leaves no room",
                 {"Bad block handling type=72", "device blocks offset=1003"},
                 kNone,
                 2,
                 {"Initialize ended with error 553, line ",
                  " of BBMgr_MODE5.cpp: Unexpected setting for device blocks offset\n"}},
        TableRun{"11 with the map's bytes erased", {"Bad block handling type=11"}, {0, 8}, 0, {kPass}},
        TableRun{"11 with data where the map goes",
                 {"Bad block handling type=11"},
                 kNone,
                 2,
                 {" ended with error 41, line ", " of BBMgrFS.cpp: Image block 0 page 0 holds data where the bad block map goes\n"}},
        TableRun{"39 with page 15 erased", {"Bad block handling type=39"}, {15, 0}, 0, {kPass}},
        TableRun{"39 with data on page 15",
                 {"Bad block handling type=39"},
                 kNone,
                 2,
                 {" of BBMgr_Skip_PalmOne.cpp: Image block 0 page 15 holds data where the bad block record goes\n"}},
        TableRun{"166 with page 63 erased", {"Bad block handling type=166"}, {63, 0}, 0, {kPass}}),
    [](const ::testing::TestParamInfo<TableRun>& i) { return clitest::TestName(i.param.what); });

} // namespace
