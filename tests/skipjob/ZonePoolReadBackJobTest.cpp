// Zone skips, boot-area reserve pools and the read-back scheme as whole jobs on four sockets
// with different bad blocks: each chip holds, page for page, the image where the scheme puts
// it and nothing else; the read-back scheme then reads chips a first job left back into an
// image that equals what was programmed, but for the pages of bad blocks, which keep the
// window's fill.
#include "bbtjob/BbtJobRig.h"

#include <cstring>

namespace skipjob {
namespace {

using bbtjob::Bytes;
using bbtjob::ChipPages;
using progver::BLOCK_BYTES;
using progver::PAGE_BYTES;
using progver::PAGES;

// Where a boot-area pool puts logical block l: its own block, or for the k-th bad block below
// the reserve (blocks 480-511 here) the (k + 1)-th good block counted down from block 511.
u32 PoolPlace(const std::set<u32>& bad, u32 l)
{
    if (!bad.count(l))
        return l;
    u32 k = 0;
    for (u32 b : bad)
        if (b < l)
            ++k;
    for (u32 h = 511;; --h)
        if (!bad.count(h) && k-- == 0)
            return h;
}

struct PlaceJob {
    const char* name;
    u32 scheme;
    std::map<std::string, u32> settings;
    std::set<u32> bad[4];
    u8 rejected;
    std::string line; // the rejection's line, if any
    bool pool;        // placed by the boot-area pool, else by the skip
};
inline void PrintTo(const PlaceJob& r, std::ostream* os) { *os << r.name; }

struct PlaceJobTest : bbtjob::BbtJobRig, ::testing::WithParamInterface<PlaceJob> {};

TEST_P(PlaceJobTest, ChipsHoldTheImageWhereTheSchemePutsIt)
{
    const PlaceJob& pj = GetParam();
    progver::Job j;
    j.scheme = pj.scheme;
    j.blocks = 4;
    j.settings = pj.settings;
    for (int d = 0; d < 4; ++d)
        j.bad[d] = pj.bad[d];
    ASSERT_TRUE(Start(j));
    EXPECT_EQ(RejectedAtPowerUp(), pj.rejected);
    if (!pj.line.empty()) {
        EXPECT_TRUE(EventHas(pj.line)) << pj.line;
    }
    ProgramVerifyPowerDown();
    for (int d = 0; d < 4; ++d) {
        ChipPages chip;
        if (!(pj.rejected & (1 << d)))
            for (u32 l = 0; l < j.blocks; ++l)
                Holds(chip, pj.pool ? PoolPlace(pj.bad[d], l) : SkipPlace(pj.bad[d], l), l);
        ExpectChip(d, chip);
    }
    ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, PlaceJobTest,
    ::testing::Values(
        PlaceJob{"Id21", 21, {}, {{}, {1}, {2, 5}, {3, 700}}, 0, "", false},
        PlaceJob{"Id54", 54, {}, {{3, 700}, {}, {1}, {2, 5}}, 0, "", false},
        PlaceJob{"Id127", 127, {}, {{}, {1}, {2, 511}, {1, 3, 700}}, 0, "", true},
        PlaceJob{"Id169", 169, {{"# of Allowable Bad Blocks in Boot Area", 1}}, {{}, {1, 600}, {2, 511}, {3}}, 0x04,
                 "Too many bad blocks in Boot Storage Area of SKT2 (2 bad blks)", true}),
    [](const ::testing::TestParamInfo<PlaceJob>& i) { return std::string(i.param.name); });

struct ReadBackJobRig : bbtjob::BbtJobRig {
    // A further job on the chips the last one left: the module loaded afresh with another
    // scheme, initialised and powered up.
    bool NextJob(u32 scheme, const std::map<std::string, u32>& settings)
    {
        Destroy();
        ResetModule();
        LM_Phapi::LMRegisterAPI(&Host());
        StdNand::uLastExaminedBlock = 0;
        job.scheme = scheme;
        Host().SetValue("Bad block handling type", scheme);
        for (const auto& s : settings)
            Host().SetValue(s.first, s.second);
        return InitializeAndPowerUp();
    }
};

// Programming with the read-back scheme writes only the pages a read would fill: the blocks
// bad on any socket are left out on every socket.
TEST_F(ReadBackJobRig, Id140ProgramsOnlyWhatItWouldRead)
{
    progver::Job j;
    j.scheme = 140;
    j.blocks = 4;
    j.bad[1] = {1};
    j.bad[2] = {2, 600};
    ASSERT_TRUE(Start(j));
    EXPECT_EQ(RejectedAtPowerUp(), 0);
    ProgramVerifyPowerDown();
    for (int d = 0; d < 4; ++d) {
        ChipPages chip;
        Holds(chip, 0, 0);
        Holds(chip, 3, 3);
        ExpectChip(d, chip);
    }
    ExpectNoViolations();
}

struct ReadBackCase {
    const char* name;
    std::map<std::string, u32> settings;
    u32 first;      // the image's first block holds this chip block
    u32 blocks;     // image blocks read
    bool readBad;
};
inline void PrintTo(const ReadBackCase& r, std::ostream* os) { *os << r.name; }

struct ReadBackJobTest : ReadBackJobRig, ::testing::WithParamInterface<ReadBackCase> {};

// A first job lays a six-block image block for block, bad blocks left out; the read-back job
// reads each socket into a window of its own, with a bad block 0 that has appeared since.
TEST_P(ReadBackJobTest, ReadsTheChipsBackIntoTheImage)
{
    const ReadBackCase& c = GetParam();
    progver::Job j;
    j.scheme = progver::SCHEME_NONE_IGNORE_BB;
    j.blocks = 6;
    j.bad[1] = {4};
    j.bad[2] = {2, 700};
    ASSERT_TRUE(Start(j));
    ProgramVerifyPowerDown();
    ASSERT_TRUE(FailureList().empty()) << FailureList()[0];
    const std::vector<u8> programmed = image;

    // Socket 1's block 0 has gone bad since.
    std::set<u32> bad[4] = {j.bad[0], j.bad[1], j.bad[2], {0}};
    FactoryBad(3, {0});
    ASSERT_TRUE(NextJob(140, c.settings));
    EXPECT_EQ(RejectedAtPowerUp(), 0) << "no socket is rejected, a bad block 0 neither";
    const u8 fill = Host().Memory().Poison();
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        ImagePageInfo w;
        const sim::CallResult r = ReadDut(d, 0, c.blocks, &w);
        ASSERT_FALSE(r.raised) << r.error.text;
        ASSERT_EQ(r.result, 0);
        const std::vector<u8> got = sim::SimHost::WindowBytes(w);
        for (u32 l = 0; l < c.blocks; ++l) {
            const u32 chipBlock = c.first + l;
            bool anyBad = false;
            for (int e = 0; e < 4; ++e)
                anyBad = anyBad || bad[e].count(chipBlock);
            for (u32 p = 0; p < PAGES; ++p) {
                const u8* at = &got[(static_cast<size_t>(l) * PAGES + p) * PAGE_BYTES];
                Bytes want;
                if (anyBad && !c.readBad)
                    want.assign(PAGE_BYTES, fill); // not read: the window keeps its fill
                else if (bad[d].count(chipBlock))
                    want = ChipPage(d, chipBlock, p); // the bad block as it stands
                else
                    want.assign(&programmed[(static_cast<size_t>(chipBlock) * PAGES + p) * PAGE_BYTES],
                                &programmed[(static_cast<size_t>(chipBlock) * PAGES + p + 1) * PAGE_BYTES]);
                ASSERT_EQ(0, std::memcmp(at, want.data(), PAGE_BYTES)) << "image block " << l << " page " << p;
            }
        }
    }
    ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, ReadBackJobTest,
    ::testing::Values(ReadBackCase{"InPlace", {}, 0, 6, false},
                      ReadBackCase{"Moved", {{"BBM RB: Move Read Blocks", 1}, {"BBM RB: Read Chip Blocks From", 1},
                                            {"BBM RB: Total Read Blocks", 4}},
                                   1, 4, false},
                      ReadBackCase{"BadBlocksToo", {{"BBM RB: Read Bad Blocks", 1}}, 0, 6, true}),
    [](const ::testing::TestParamInfo<ReadBackCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace skipjob
