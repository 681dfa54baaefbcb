// The own-loop skip schemes as whole jobs on four sockets with different bad blocks: each
// chip, page for page, holds the image where the skip puts it and nothing else; an MLC layout
// leaves its pages of the image's first block unprogrammed, scheme 139 the image's erased
// pages, scheme 107 everything past its private area; schemes 88 and 94 leave a socket with a
// bad block in their required area untouched, and 88 marks every page of the bad blocks; the
// schemes with a mark of their own find their bad blocks by it.
#include "bbtjob/BbtJobRig.h"

#include <cstring>

namespace skipjob {
namespace {

using bbtjob::Bytes;
using bbtjob::ChipPages;
using progver::PAGE_BYTES;
using progver::PAGES;

const u32 SPARE = 2048; // the spare area's first byte in a page

struct SkipJob {
    const char* name;
    u32 scheme;
    std::map<std::string, u32> settings;
    u32 blocks;                  // image blocks
    u32 placed;                  // of them, what the scheme programs
    std::set<u32> bad[4];        // factory bad blocks (marked at spare byte 0)
    u8 rejected;                 // DUTs failed at power up
    std::set<u32> emptyPages;    // pages of logical block 0 left unprogrammed
    std::vector<std::pair<u32, u32>> erased; // image pages (block, page) made all 0xFF
    bool erasedLeftOut;          // the erased pages are not programmed either (scheme 139)
};

using SkipJobRig = bbtjob::BbtJobRig;

inline void PrintTo(const SkipJob& r, std::ostream* os) { *os << r.name; }

struct SkipJobTest : bbtjob::BbtJobRig, ::testing::WithParamInterface<SkipJob> {};

TEST_P(SkipJobTest, ChipsHoldTheImageAroundTheBadBlocks)
{
    const SkipJob& sj = GetParam();
    progver::Job j;
    j.scheme = sj.scheme;
    j.blocks = sj.blocks;
    j.settings = sj.settings;
    for (int d = 0; d < 4; ++d)
        j.bad[d] = sj.bad[d];
    ASSERT_TRUE(Start(j));
    EXPECT_EQ(RejectedAtPowerUp(), sj.rejected);
    std::set<std::pair<u32, u32>> erased(sj.erased.begin(), sj.erased.end());
    for (u32 p : sj.emptyPages)
        erased.insert({0, p});
    for (u32 l = sj.placed; l < sj.blocks; ++l)
        for (u32 p = 0; p < PAGES; ++p)
            erased.insert({l, p});
    for (const auto& e : erased)
        std::memset(ImagePage(e.first, e.second), 0xFF, PAGE_BYTES);
    ImageChanged();
    ProgramVerifyPowerDown();
    if (sj.placed < sj.blocks) {
        EXPECT_TRUE(EventHas("Image blocks " + std::to_string(sj.placed) + " to " + std::to_string(sj.blocks - 1) +
                             " hold only 0xFF and are left out (scheme places " + std::to_string(sj.placed) + ")"));
    }

    for (int d = 0; d < 4; ++d) {
        ChipPages chip;
        if (!(sj.rejected & (1 << d))) {
            for (u32 l = 0; l < sj.placed; ++l) {
                const u32 b = SkipPlace(sj.bad[d], l);
                for (u32 p = 0; p < PAGES; ++p) {
                    const bool empty = l == 0 && sj.emptyPages.count(p);
                    const bool skipped = sj.erasedLeftOut && erased.count({l, p});
                    if (!empty && !skipped)
                        chip[{b, p}] = Image(l, p);
                }
            }
        }
        ExpectChip(d, chip);
    }
    ExpectNoViolations();
}

const std::set<u32> kBad[4] = {{}, {1}, {2, 5}, {3, 700}};

INSTANTIATE_TEST_SUITE_P(
    Jobs, SkipJobTest,
    ::testing::Values(
        SkipJob{"Id192", 192, {}, 4, 4, {kBad[0], kBad[1], kBad[2], kBad[3]}, 0, {}, {}, false},
        SkipJob{"Id23", 23, {}, 4, 4, {kBad[3], kBad[2], kBad[1], kBad[0]}, 0, {}, {}, false},
        SkipJob{"Id98", 98, {}, 3, 3, {kBad[0], kBad[1], kBad[2], kBad[3]}, 0, {2, 3, 4, 5}, {}, false},
        SkipJob{"Id138", 138, {}, 3, 3, {kBad[0], kBad[1], kBad[2], kBad[3]}, 0, {4, 5, 6, 7, 8, 9}, {}, false},
        SkipJob{"Id176", 176, {}, 3, 3, {kBad[1], kBad[0], kBad[3], kBad[2]}, 0, {4, 5, 6, 7, 8, 9}, {}, false},
        SkipJob{"Id186", 186, {}, 3, 3, {kBad[2], kBad[3], kBad[0], kBad[1]}, 0, {4, 5, 6, 7, 8, 9}, {}, false},
        SkipJob{"Id139", 139, {}, 3, 3, {kBad[0], kBad[1], kBad[2], kBad[3]}, 0, {}, {{0, 3}, {1, 0}, {1, 63}, {2, 17}},
                true},
        SkipJob{"Id107", 107, {{"Blocks of Private Area", 2}}, 4, 2, {kBad[0], kBad[1], kBad[2], kBad[3]}, 0, {}, {},
                false},
        SkipJob{"Id94", 94, {{"Required good block area: Start block", 4}, {"Required good block area: Number of blocks", 4}},
                4, 4, {{}, {1}, {2, 5}, {3, 700}}, 0x04, {}, {}, false}),
    [](const ::testing::TestParamInfo<SkipJob>& i) { return std::string(i.param.name); });

// Scheme 88: blocks 0 to 9 must be good, and before the first program every page of each bad
// block of a socket still in the job carries a zero at spare bytes 5, 21, 37 and 53.
TEST_F(SkipJobRig, Id88MarksEveryPageOfTheBadBlocks)
{
    progver::Job j;
    j.scheme = 88;
    j.blocks = 12;
    j.bad[1] = {10};
    j.bad[2] = {11, 40};
    j.bad[3] = {4};
    ASSERT_TRUE(Start(j));
    EXPECT_EQ(RejectedAtPowerUp(), 0x08);
    const std::vector<sim::FailureReport>& f = Host().Failures();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].address, 4u * 4096 + 2048);
    EXPECT_EQ(f[0].data, 0);
    ProgramVerifyPowerDown();

    for (int d = 0; d < 4; ++d) {
        ChipPages chip;
        if (d != 3) {
            for (u32 l = 0; l < j.blocks; ++l)
                Holds(chip, SkipPlace(j.bad[d], l), l);
            for (u32 b : j.bad[d]) {
                for (u32 p = 0; p < PAGES; ++p) {
                    Bytes mark(PAGE_BYTES, 0xFF);
                    for (u32 at : {0x805u, 0x815u, 0x825u, 0x835u})
                        mark[at] = 0x00;
                    if (p < 2)
                        mark[SPARE] = 0x00; // the maker's own mark stays
                    chip[{b, p}] = mark;
                }
            }
        }
        ExpectChip(d, chip);
    }
    ExpectNoViolations();
}

// Image data on a page an MLC layout leaves empty would be lost: the program ends with error
// 41 before any chip is touched.
TEST_F(SkipJobRig, MlcImageDataOnAnEmptyPageIsRefused)
{
    progver::Job j;
    j.scheme = 138;
    j.blocks = 2;
    j.bad[1] = {2};
    ASSERT_TRUE(Start(j));
    for (u32 p = 4; p < 10; ++p)
        if (p != 6)
            std::memset(ImagePage(0, p), 0xFF, PAGE_BYTES);
    ImageChanged();
    const sim::CallResult r = Program();
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 41u);
    EXPECT_EQ(r.error.message, "Image block 0 page 6 holds data, but the scheme leaves that page empty");
    for (int d = 0; d < 4; ++d)
        ExpectChip(d, {});
}

// The schemes with a mark of their own: a block is bad when its pages 0 and 1 carry zeros at
// all the spare bytes of the pattern. The image keeps those bytes erased on its own pages.
struct MarkJob {
    const char* name;
    u32 scheme;
    std::map<std::string, u32> settings;
    std::vector<u32> markBytes;
    std::set<u32> bad[4];
    u8 rejected;
    std::vector<std::string> lines;
};

inline void PrintTo(const MarkJob& r, std::ostream* os) { *os << r.name; }

struct MarkJobTest : bbtjob::BbtJobRig, ::testing::WithParamInterface<MarkJob> {};

TEST_P(MarkJobTest, BadBlocksFoundByThePattern)
{
    const MarkJob& mj = GetParam();
    progver::Job j;
    j.scheme = mj.scheme;
    j.blocks = 4;
    j.settings = mj.settings;
    // The chips are marked before the job's power up reads the marks.
    j.chipsSet = [this, &mj] {
        for (int d = 0; d < 4; ++d)
            for (u32 b : mj.bad[d])
                MarkBlock(d, b, mj.markBytes);
        // Socket 4's block 2 carries zeros at spare bytes 0, 3 and 5 but not at all the
        // pattern's: a good block, which takes the image's block 2 (whose bytes agree there).
        if (mj.scheme == 60)
            MarkBlock(0, 2, {0, 3, 5});
    };
    ASSERT_TRUE(Start(j));
    EXPECT_EQ(RejectedAtPowerUp(), mj.rejected);
    for (const std::string& line : mj.lines)
        EXPECT_TRUE(EventHas(line)) << line;
    for (u32 l = 0; l < j.blocks; ++l) {
        for (u32 p = 0; p < PAGES; ++p) {
            for (u32 at : mj.markBytes)
                ImagePage(l, p)[SPARE + at] = 0xFF;
            if (mj.scheme == 60 && l == 2 && p < 2)
                for (u32 at : {0u, 3u, 5u})
                    ImagePage(l, p)[SPARE + at] = 0x00;
        }
    }
    ImageChanged();
    ProgramVerifyPowerDown();
    EXPECT_EQ(FailureList().size(), static_cast<size_t>(__builtin_popcount(mj.rejected)));

    for (int d = 0; d < 4; ++d) {
        ChipPages chip;
        if (!(mj.rejected & (1 << d)))
            for (u32 l = 0; l < j.blocks; ++l)
                Holds(chip, SkipPlace(mj.bad[d], l), l);
        ExpectChip(d, chip);
        // The marks are where the maker put them.
        for (u32 b : mj.bad[d])
            for (u32 at : mj.markBytes)
                EXPECT_EQ(ChipPage(d, b, 1)[SPARE + at], 0x00) << d << " " << b;
    }
    ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, MarkJobTest,
    ::testing::Values(MarkJob{"Id60Offset2", 60, {{"Bad Block Marker Offset", 2}}, {0, 2, 5}, {{}, {1}, {2, 5}, {3, 700}},
                              0, {}},
                      MarkJob{"Id150", 150, {}, {5}, {{1}, {}, {3, 700}, {2, 5}}, 0, {}},
                      MarkJob{"Id146", 146, {}, {0, 1, 5}, {{2}, {1, 5}, {}, {3, 700}}, 0x02,
                              {"\tIFBS block of DUT2\tis bad\n"}}),
    [](const ::testing::TestParamInfo<MarkJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace skipjob
