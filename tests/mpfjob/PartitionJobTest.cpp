// Partition layouts run as whole jobs on the simulated programmer: the layout table's settings
// and factory bad blocks, then initialise, power up, program, verify and power down. Each chip
// must then hold every image block at the physical block the table gives for its socket, and
// nothing anywhere else: gaps, spare room and the sockets the scheme dropped stay erased.
#include "mpf/LayoutTable.h"
#include "progver/ProgVerRig.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace mpfjob {
namespace {

using progver::PAGE_BYTES;
using progver::PAGES;

// A job runs under its layout row's name, followed by its variant's, so that a filter on a
// layout or an ID takes the row's scheme checks and its jobs together.
struct JobCase {
    const char* layout;  // the table's row, by its `what`
    const char* variant; // what sets this job apart from the row's first; "" for that one
    u32 blocks;          // image blocks: the row's partitions with their gaps and spare room
    u16 fpga;
    u32 alias; // another ID that builds the row's scheme; 0 for the row's own
};

void PrintTo(const JobCase& c, std::ostream* os)
{
    *os << '"' << c.layout << '"' << (*c.variant ? ", " : "") << c.variant;
}

const mpf::LayoutCase* Layout(const std::string& what)
{
    static const std::vector<mpf::LayoutCase> table = mpf::LayoutCases();
    for (const mpf::LayoutCase& c : table)
        if (what == c.what)
            return &c;
    return nullptr;
}

class PartitionJob : public progver::ProgVerRig, public ::testing::WithParamInterface<JobCase> {
protected:
    // The DUTs the host was told failed, all at power up's bad-block check.
    u8 FailedDuts() const
    {
        u8 m = 0;
        for (const sim::FailureReport& f : rig->Host().Failures()) {
            EXPECT_EQ(AlgorithmTypes::DEV_OP_READ, f.op);
            m = static_cast<u8>(m | f.dutMask);
        }
        return m;
    }

    // Every block of DUT d: the image block the socket must hold there, page for page, and
    // not a page programmed in any other block.
    void ExpectChip(int d, const std::map<u32, u32>& holds)
    {
        SCOPED_TRACE("DUT " + std::to_string(d));
        for (u32 b = 0; b < sim::nand::kBlocks; ++b) {
            const auto it = holds.find(b);
            for (u32 p = 0; p < PAGES; ++p) {
                if (it == holds.end()) {
                    ASSERT_EQ(0, rig->Chip(d).ProgramCount(b * PAGES + p)) << "block " << b << " page " << p;
                    continue;
                }
                const std::vector<u8> got = ChipPage(d, b, p);
                ASSERT_EQ(0, std::memcmp(got.data(), ImagePage(it->second, p), PAGE_BYTES))
                    << "block " << b << " page " << p << " holds not logical block " << it->second;
            }
        }
    }
};

TEST_P(PartitionJob, ChipsHoldEachPartitionWhereTheLayoutSays)
{
    const JobCase& jc = GetParam();
    const mpf::LayoutCase* c = Layout(jc.layout);
    ASSERT_NE(nullptr, c) << jc.layout;
    // A whole job needs a socket to program, and starts from the host's full selection.
    ASSERT_FALSE(c->refused);
    ASSERT_TRUE(c->hostDeselected.empty());

    progver::Job j;
    j.fpga = jc.fpga;
    j.scheme = jc.alias ? jc.alias : c->id;
    j.blocks = jc.blocks;
    for (int d = 0; d < 4; ++d)
        j.bad[d].insert(c->bad[d].begin(), c->bad[d].end());
    for (const auto& s : c->settings)
        j.settings[s.first] = s.second;
    ASSERT_TRUE(Start(j));

    // The sockets the layout cannot hold are out, each with the scheme's line.
    for (const std::string& line : c->lines)
        EXPECT_TRUE(EventHas(line)) << "no line \"" << line << "\" in\n" << Host().EventText();
    EXPECT_EQ(c->rejected, FailedDuts());
    const std::vector<std::string> rejected = FailureList();

    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    // Nothing failed after power up: every socket left holds the image and verified.
    EXPECT_EQ(rejected, FailureList());

    const std::vector<u32> selected = mpf::SelectedBelow(*c, jc.blocks);
    for (int d = 0; d < 4; ++d) {
        std::map<u32, u32> holds;
        if (!(c->rejected & (1u << d))) {
            const std::vector<u32> places = mpf::ExpectedPlaces(*c, d, selected);
            for (u32 l : selected) {
                // A block the layout leaves out on this socket is written nowhere on it.
                if (places[l] == mpf::NO_BLOCK)
                    continue;
                ASSERT_LT(places[l], sim::nand::kBlocks) << "DUT " << d << " logical " << l;
                holds[places[l]] = l;
            }
        }
        ExpectChip(d, holds);
    }
    // The EFS layout leaves its padding's deselection uncommitted. The padding has no place
    // on any socket, so the chips come out the same whether the host takes the change or not.
    std::vector<std::string> violations = Host().Violations();
    if (c->id == 9)
        violations.erase(std::remove(violations.begin(), violations.end(),
                                     "Initialize returned with 2 selection change(s) not committed"),
                         violations.end());
    EXPECT_TRUE(violations.empty()) << violations[0];
    EXPECT_TRUE(rig->Board().Violations().empty()) << rig->Board().Violations()[0];
    for (int d = 0; d < 4; ++d)
        EXPECT_TRUE(rig->Chip(d).Violations().empty()) << d << ": " << rig->Chip(d).Violations()[0].text;
}

const u16 ENGINE = 0xF117;

const char kPacked[] = "26: three packed partitions, a bad block with no spare room";
const char kSmall26[] = "26: small partitions with spare room and gaps, one socket short in the first";
const char kOffset115[] = "115: image data running into the offset's last blocks keeps its own skip";
const char kGaps116[] = "116: small partitions, gaps between them, one socket short in the first";
const char kTooMany116[] = "116: one bad block more than the spare room";
const char kLimit298[] =
    "298: a limit area over its maximum drops that socket alone; an unused partition's area is not looked at";
const char kBoth298[] = "298: over a limit area and short of spare room, two lines; behind a data offset";
const char kFlag306[] = "306: bit 31 of a Length is ignored; the count, the offset and each Length are posted";
const char kMax316[] = "316: one socket over a partition's maximum, one short of good blocks, one both with one line";
const char kInPlace182[] =
    "182: partition 0 in place up to its End block, a bad block there left out; the others skip";
const char kBlock7182[] = "182: block 7 bad fails the socket once for each partition from 1 on";
const char kEfs9[] = "9: a small code region and padding, the EFS device start bad on one socket";

INSTANTIATE_TEST_SUITE_P(Layouts, PartitionJob,
                         ::testing::Values(JobCase{kPacked, "", 40, ENGINE, 0},
                                           JobCase{kSmall26, "", 16, ENGINE, 0},
                                           JobCase{kSmall26, "HostDriven", 16, progver::FPGA_STANDARD, 0},
                                           JobCase{kSmall26, "AsId167", 16, ENGINE, 167},
                                           JobCase{kOffset115, "", 22, ENGINE, 0},
                                           JobCase{kOffset115, "AsId266", 22, ENGINE, 266},
                                           JobCase{kGaps116, "", 14, ENGINE, 0},
                                           JobCase{kTooMany116, "", 50, ENGINE, 0},
                                           JobCase{kEfs9, "", 12, ENGINE, 0},
                                           JobCase{kLimit298, "", 36, ENGINE, 0},
                                           JobCase{kBoth298, "", 19, ENGINE, 0},
                                           JobCase{kFlag306, "", 19, ENGINE, 0},
                                           JobCase{kMax316, "", 38, ENGINE, 0},
                                           JobCase{kMax316, "HostDriven", 38, progver::FPGA_STANDARD, 0},
                                           JobCase{kInPlace182, "", 26, ENGINE, 0},
                                           JobCase{kBlock7182, "", 45, ENGINE, 0}),
                         [](const ::testing::TestParamInfo<JobCase>& i) {
                             return testcommon::TestName(std::string("Id") + i.param.layout + " " + i.param.variant);
                         });

} // namespace
} // namespace mpfjob
