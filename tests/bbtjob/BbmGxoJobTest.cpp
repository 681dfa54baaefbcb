// Scheme 300 as whole jobs on four sockets with different bad blocks: page 0 of the table
// partition's block holds each socket's table page (header, bad-block and substitute tables,
// spare "BM", codes and sum) and its other pages stay erased; the blocks after it and the
// substitute area's image block stand where the skip inside their partitions puts them; the
// "OS" and "OR" partitions are written in place, each bad block's data on its substitute.
// A socket with a bad block among the two after the table partition fails alone.
#include "BbtJobRig.h"
#include "bbt/GxoPages.h"

namespace bbtjob {
namespace {

const u32 ID = 300;
const u32 IMAGE_BLOCKS = 15;

struct Partition {
    u32 start, end, size, id;
};
// The table in block 0, blocks 2 and 3 after it, "OS" over 4 .. 9, "OR" over 10 .. 13 and the
// substitute area 14 .. 19, whose first block holds image block 14.
const Partition kParts[5] = {{0, 1, 1, 0x4D42}, {2, 3, 2, 0}, {4, 9, 4, 0x534F}, {10, 13, 2, 0x524F}, {14, 19, 1, 0}};

struct GxoJob {
    const char* name;
    u16 fpga;
    std::set<u32> bad[4];
    std::map<u32, u32> substitute[4];   // logical block of "OS" or "OR" -> its substitute
    std::map<unsigned, u8> bbt[4];      // table entries other than good
    std::map<unsigned, u16> sbt[4];     // substitute entries other than none
    u8 rejected;
};

void PrintTo(const GxoJob& j, std::ostream* os) { *os << j.name; }

struct GxoJobTest : BbtJobRig, ::testing::WithParamInterface<GxoJob> {
    void SetUp() override
    {
        const GxoJob& gj = GetParam();
        progver::Job j = JobOf(ID, IMAGE_BLOCKS, gj.fpga, gj.bad);
        for (u32 n = 1; n <= 16; n++) {
            const std::string p = "GXO Partition " + std::to_string(n);
            const Partition part = n <= 5 ? kParts[n - 1] : Partition{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0};
            j.settings[p + " Start"] = part.start;
            j.settings[p + " End"] = part.end;
            j.settings[p + " Size"] = part.size;
            j.settings[p + " ID"] = part.id;
        }
        ASSERT_TRUE(Start(j));
        // The table block holds nothing of the image.
        std::fill(ImagePage(0, 0), ImagePage(1, 0), 0xFF);
        ImageChanged();
    }

    ChipPages Expected(int d)
    {
        ChipPages chip;
        const GxoJob& gj = GetParam();
        if (gj.rejected & (1 << d))
            return chip;
        const std::set<u32>& bad = gj.bad[d];
        chip[{0, 0}] = gxopages::TablePage(gj.bbt[d], gj.sbt[d]);
        for (const Partition& part : {kParts[1], kParts[4]})
            HoldsSkipped(chip, bad, part.start, part.size);
        for (const Partition& part : {kParts[2], kParts[3]})
            for (u32 l = part.start; l < part.start + part.size; ++l) {
                const auto s = gj.substitute[d].find(l);
                Holds(chip, s == gj.substitute[d].end() ? l : s->second, l);
            }
        return chip;
    }
};

TEST_P(GxoJobTest, ChipsHoldTheTablePageAndTheSubstitutedBlocks)
{
    if (HasFatalFailure())
        return;
    JobChipsExpect(GetParam().rejected, [this](int d) { return Expected(d); });
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, GxoJobTest,
    ::testing::Values(
        GxoJob{"Engine",
               0xF117,
               {{}, {5}, {11, 14}, {6, 7, 15}},
               {{}, {{5, 15}}, {{11, 16}}, {{6, 16}, {7, 17}}},
               {{}, {{5, 0x01}}, {{11, 0x01}, {14, 0x00}}, {{6, 0x01}, {7, 0x01}, {15, 0x00}}},
               {{}, {{5, 15}, {15, 5}}, {{11, 16}, {16, 11}, {14, 0}}, {{6, 16}, {16, 6}, {7, 17}, {17, 7}, {15, 0}}},
               0},
        GxoJob{"HostDrivenWithABadBlockAfterTheTable",
               progver::FPGA_STANDARD,
               {{3}, {8, 9, 12, 13}, {4}, {}},
               {{}, {}, {{4, 15}}, {}},
               {{{3, 0x00}}, {{8, 0x01}, {9, 0x01}, {12, 0x01}, {13, 0x01}}, {{4, 0x01}}, {}},
               {{}, {{8, 15}, {15, 8}, {9, 16}, {16, 9}, {12, 17}, {17, 12}, {13, 18}, {18, 13}}, {{4, 15}, {15, 4}}, {}},
               0x01}),
    [](const ::testing::TestParamInfo<GxoJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace bbtjob
