// Partition layouts run as whole jobs on the simulated programmer: the layout table's settings
// and factory bad blocks, then initialise, power up, program, verify and power down. Each chip
// must then hold every image block at the physical block the table gives for its socket, and
// nothing anywhere else: gaps, spare room and the sockets the scheme dropped stay erased.
#include "mpf/LayoutTable.h"
#include "progver/ProgVerRig.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace mpfjob {
namespace {

using progver::PAGE_BYTES;
using progver::PAGES;

// Pages [first, first + count) of logical block `block`.
struct PageRun {
    u32 block, first, count;
};

// A job runs under its layout row's name, followed by its variant's, so that a filter on a
// layout or an ID takes the row's scheme checks and its jobs together.
struct JobCase {
    std::string layout;  // the table's row, by its `what`
    const char* variant; // what sets this job apart from the row's first; "" for that one
    u32 blocks;          // image blocks: the row's partitions with their gaps and spare room
    u16 fpga;
    u32 alias; // another ID that builds the row's scheme; 0 for the row's own
    std::vector<PageRun> blank;   // image pages made all 0xFF before the job
    std::vector<PageRun> leftOut; // image pages the scheme does not program, data or not
    std::vector<u32> markUnits;   // spare bytes that carry each factory mark beside byte 0
    bool zeroFill;                // the scheme has each socket's bad blocks begin with zero pages
    bool mainMarks;               // the bad blocks carry no factory mark but a 0x00 at main-area
                                  // byte 0 of page 1, found by the scheme's page check
    std::vector<PageRun> erased;  // image pages made all 0xFF that the sockets placing them
                                  // program as any other
    bool eraseBetween;            // programmed once, erased, then programmed and verified
};

JobCase Job(const std::string& layout, u32 blocks, const char* variant = "", u16 fpga = 0xF117, u32 alias = 0)
{
    return JobCase{layout, variant, blocks, fpga, alias, {}, {}, {}, false, false, {}, false};
}

JobCase With(JobCase c, std::vector<PageRun> blank, std::vector<PageRun> leftOut, std::vector<u32> markUnits = {})
{
    c.blank = std::move(blank);
    c.leftOut = std::move(leftOut);
    c.markUnits = std::move(markUnits);
    return c;
}

JobCase WithErased(JobCase c, std::vector<PageRun> erased)
{
    c.erased = std::move(erased);
    return c;
}

JobCase WithMainMarks(JobCase c)
{
    c.mainMarks = true;
    return c;
}

JobCase WithZeroFill(JobCase c)
{
    c.zeroFill = true;
    return c;
}

JobCase EraseBetween(JobCase c)
{
    c.eraseBetween = true;
    return c;
}

void PrintTo(const JobCase& c, std::ostream* os)
{
    *os << '"' << c.layout << '"' << (*c.variant ? ", " : "") << c.variant;
}

bool InRuns(const std::vector<PageRun>& runs, u32 block, u32 page)
{
    for (const PageRun& r : runs)
        if (r.block == block && page >= r.first && page < r.first + r.count)
            return true;
    return false;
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

    // Every block of DUT d: the image block the socket must hold there, page for page, the
    // zero pages a zero-filled bad block begins with, and not a page programmed in any other
    // block nor any page the scheme leaves out.
    void ExpectChip(int d, const std::map<u32, u32>& holds, const std::vector<PageRun>& notProgrammed,
                    const std::set<u32>& zeroFilled = {})
    {
        SCOPED_TRACE("DUT " + std::to_string(d));
        const std::vector<u8> zeros(PAGE_BYTES, 0x00);
        for (u32 b = 0; b < sim::nand::kBlocks; ++b) {
            const auto it = holds.find(b);
            for (u32 p = 0; p < PAGES; ++p) {
                if (zeroFilled.count(b) && p < 2) {
                    ASSERT_EQ(1, rig->Chip(d).ProgramCount(b * PAGES + p)) << "block " << b << " page " << p;
                    ASSERT_TRUE(ChipPage(d, b, p) == zeros) << "block " << b << " page " << p << " not zero-filled";
                    continue;
                }
                if (it == holds.end() || InRuns(notProgrammed, it->second, p)) {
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
        if (!jc.mainMarks)
            j.bad[d].insert(c->bad[d].begin(), c->bad[d].end());
    for (const auto& s : c->settings)
        j.settings[s.first] = s.second;
    if (jc.mainMarks)
        j.settings["bad block detection"] = 1;
    // The chips are marked before the job's power up reads the marks.
    j.chipsSet = [this, &jc, c] {
        std::vector<u8> page(PAGE_BYTES);
        for (int d = 0; d < 4; ++d)
            for (u32 b : c->bad[d]) {
                if (!jc.markUnits.empty())
                    MarkBlock(d, b, jc.markUnits);
                if (jc.mainMarks) {
                    rig->Chip(d).PeekPage(b * PAGES + 1, page.data());
                    page[0] = 0x00;
                    rig->Chip(d).PokePage(b * PAGES + 1, page.data());
                }
            }
    };
    ASSERT_TRUE(Start(j));
    for (const PageRun& r : jc.erased)
        for (u32 p = r.first; p < r.first + r.count; ++p)
            std::memset(ImagePage(r.block, p), 0xFF, PAGE_BYTES);
    for (const PageRun& r : jc.blank) {
        for (u32 p = r.first; p < r.first + r.count; ++p)
            std::memset(ImagePage(r.block, p), 0xFF, PAGE_BYTES);
    }
    // The page check looks at the chips again at power down: the image leaves the mark's byte
    // erased, so that only the marked blocks read as bad then too.
    if (jc.mainMarks)
        for (u32 b = 0; b < jc.blocks; ++b)
            for (u32 p = 0; p < 2; ++p)
                ImagePage(b, p)[0] = 0xFF;
    if (!jc.blank.empty() || !jc.erased.empty() || jc.mainMarks)
        ImageChanged();

    // The sockets the layout cannot hold are out, each with the scheme's line.
    for (const std::string& line : c->lines)
        EXPECT_TRUE(EventHas(line)) << "no line \"" << line << "\" in\n" << Host().EventText();
    EXPECT_EQ(c->rejected, FailedDuts());
    const std::vector<std::string> rejected = FailureList();

    if (jc.eraseBetween) {
        // Every block a socket holds is erased again before it is programmed a second time:
        // the chips report any page programmed twice without an erase.
        sim::CallResult r = Program();
        ASSERT_FALSE(r.raised) << r.error.text;
        ASSERT_EQ(0, r.result);
        Host().SetOperation(2);
        r = Run("Erase", [this] { return alg->Erase(); });
        ASSERT_FALSE(r.raised) << r.error.text;
        ASSERT_EQ(0, r.result);
    }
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
                holds[places[l]] = mpf::ImageBlockOf(*c, l);
            }
        }
        std::vector<PageRun> notProgrammed = jc.blank;
        notProgrammed.insert(notProgrammed.end(), jc.leftOut.begin(), jc.leftOut.end());
        std::set<u32> zeroFilled;
        // A socket dropped at power up is not written at all.
        if (jc.zeroFill && !(c->rejected & (1u << d)))
            zeroFilled.insert(c->bad[d].begin(), c->bad[d].end());
        ExpectChip(d, holds, notProgrammed, zeroFilled);
    }
    // The EFS layouts leave its padding's deselection uncommitted, and scheme 105 commits
    // nothing. The blocks they deselect have no place on any socket, so the chips come out the
    // same whether the host takes the changes or not.
    std::vector<std::string> violations = Host().Violations();
    if (c->id == 9 || c->id == 56 || c->id == 43 || c->id == 105)
        violations.erase(std::remove_if(violations.begin(), violations.end(),
                                        [](const std::string& v) {
                                            return v.rfind("Initialize returned with ", 0) == 0 &&
                                                   v.find(" selection change(s) not committed") != std::string::npos;
                                        }),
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
const char kXor86[] = "86: bad blocks converted into the remapped order and sorted, one socket short in the first";
const char kUbi276[] =
    "276: a socket short in the UBI partition keeps its other blocks, one short below it is dropped";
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
const char kEfs56[] = "56: as many bad blocks as the padding passes, one more fails the socket wherever they lie";
const char kEfs43[] = "43: bad blocks up to the EFS device start against the padding, a bad device start passes";
const char kGap66[] = "66: a gap between two partitions, exactly the spare blocks bad, one more drops the socket";
const char kPairs215[] = "215: a bad pair, a bad half of a pair and a bad block after the range";
const char kPairLoss215[] = "215: the blocks the pairs lose count against the spare blocks";
const char kBoot120[] = "120: the boot partition's last block deselected, one bad block tolerated, two drop the socket";
const char kBoot149[] = "149: the boot partition keeps its selection, a block past its good ones has no place";
const char kSmall203[] = "203: a small file system, bad blocks in both partitions";

const char kGroups243[] = "243: by default one partition in place, one in pairs and one skipped";
const char kGroupEnds243[] =
    "243: two partitions per group; an all-bad in-place partition and one without a good pair end their groups";

const char kFamilySmall[] = "small partitions for a whole job, one socket short in the first";
const char kPageCounts221[] = "221: six partitions with page counts for the fifth and sixth";

// One job for each member of the settings-defined partition-skip family on the small layout;
// 153's blank pages are not programmed, 221 leaves out the pages past its page counts, and
// the factory marks stand where 105's and 136's patterns look for them.
std::vector<JobCase> JobCases()
{
    std::vector<JobCase> jobs = {
        Job(kPacked, 40),
        Job(kSmall26, 16),
        Job(kSmall26, 16, "HostDriven", progver::FPGA_STANDARD),
        Job(kSmall26, 16, "AsId167", ENGINE, 167),
        // Bad blocks marked in the main area only, found by 219's page check.
        WithMainMarks(Job(kSmall26, 16, "AsId219MainAreaMarks", ENGINE, 219)),
        Job(kOffset115, 22),
        Job(kOffset115, 22, "AsId266", ENGINE, 266),
        Job(kGaps116, 14),
        Job(kXor86, 46),
        Job(kTooMany116, 50),
        Job(kEfs9, 12),
        Job(kEfs56, 12),
        Job(kEfs43, 12),
        // Bad blocks push a socket's code region into the blocks numbered as the padding: the
        // erase takes those too.
        EraseBetween(Job(kEfs43, 12, "EraseBetween")),
        Job(kLimit298, 36),
        Job(kBoth298, 19),
        Job(kFlag306, 19),
        Job(kMax316, 38),
        Job(kMax316, 38, "HostDriven", progver::FPGA_STANDARD),
        Job(kInPlace182, 26),
        Job(kBlock7182, 45),
        Job(kGaps116, 14, "AsId114", ENGINE, 114),
        // The controller's marks at spare bytes 0 and 53 are found; the bad blocks are filled.
        WithZeroFill(With(Job(kGaps116, 14, "AsId129", ENGINE, 129), {}, {}, {53})),
        Job(kGap66, 40),
        Job(kPairs215, 40),
        Job(kPairLoss215, 40),
        Job(kBoot120, 30),
        Job(kBoot120, 30, "HostDriven", progver::FPGA_STANDARD),
        Job(kBoot149, 30),
        Job(kSmall203, 14),
        Job(kGroups243, 50),
        Job(kGroups243, 50, "HostDriven", progver::FPGA_STANDARD),
        Job(kGroupEnds243, 26),
        // The two erased image blocks one socket has no place for are left out there alone.
        WithErased(Job(kUbi276, 30), {{28, 0, 64}, {29, 0, 64}}),
    };
    for (const mpf::FamilyMember& m : mpf::FamilyMembers()) {
        // Its boot page is the socket's own: its job is SkipEccBlJobTest's.
        if (m.id == 261)
            continue;
        JobCase j = Job(mpf::FamilyWhat(m.id, kFamilySmall), 20);
        if (m.id == 153)
            j = With(j, {{1, 5, 1}, {9, 0, 1}, {17, 63, 1}, {19, 0, 64}}, {});
        // Their patterns find a block bad only where every marked unit holds the mark.
        if (m.id == 136)
            j = With(j, {}, {}, {52, 53});
        if (m.id == 105)
            j = With(j, {}, {}, {5});
        jobs.push_back(j);
    }
    jobs.push_back(Job(mpf::FamilyWhat(153, kFamilySmall), 20, "HostDriven", progver::FPGA_STANDARD));
    jobs.back() = With(jobs.back(), {{2, 0, 64}, {8, 10, 20}}, {});
    jobs.push_back(With(Job(kPageCounts221, 20), {}, {{15, 3, 61}, {18, 37, 27}}));
    jobs.push_back(With(Job(kPageCounts221, 20, "HostDriven", progver::FPGA_STANDARD), {}, {{15, 3, 61}, {18, 37, 27}}));
    return jobs;
}

INSTANTIATE_TEST_SUITE_P(Layouts, PartitionJob, ::testing::ValuesIn(JobCases()),
                         [](const ::testing::TestParamInfo<JobCase>& i) {
                             return testcommon::TestName(std::string("Id") + i.param.layout + " " + i.param.variant);
                         });

} // namespace
} // namespace mpfjob
