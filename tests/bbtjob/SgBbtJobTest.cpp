// The SG table schemes as whole jobs on four sockets with different bad blocks: the image where
// each scheme's skip puts it and, written before it, each socket's table in its two highest good
// blocks (the SG header and table pages of either generation, or the STM table blocks), the
// pages the image does not reach erased. The schemes that read their tables back run a second
// job on the same chips: the bad blocks come from the tables (a block marked bad since is not
// seen), the chips verify as they are, a table page that fails its parity gives way to the
// mirror, and
// a chip whose table is gone fails as a fresh device among programmed ones.
#include "BbtJobRig.h"
#include "mpfjob/JobPartitions.h"
#include "bbt/TwoBitTablePage.h"
#include "bbt/Bch1kPageLayout.h"
#include "bbt/SgBbtPage.h"

namespace bbtjob {
namespace {

const u32 IMAGE_BLOCKS = 20;

struct SgJob {
    const char* name;
    u32 id;
    u16 fpga;
    std::set<u32> bad[4];
};

void PrintTo(const SgJob& j, std::ostream* os) { *os << j.name; }

enum Table { NO_TABLE, GEN1, GEN2, STM };

Table TableOf(u32 id)
{
    switch (id) {
    case 227:
    case 244: return GEN1;
    case 272:
    case 303: return GEN2;
    case 319: return STM;
    default: return NO_TABLE;
    }
}

bool MarkMoved(u32 id) { return id != 314 && id != 319; }

// The SG pages of one socket as the format has them: header, table, then their codes.
Bytes SgPage(Table t, bool header, u8 copy, const std::set<u32>& bad)
{
    Bytes page(PAGE_BYTES, 0xFF);
    if (header) {
        const u32 h = t == GEN1 ? 31 : 64;
        std::fill(page.begin(), page.begin() + h, 0x00);
        page[0] = 0x42;
        page[1] = 0x42;
        page[2] = 0x54;
        page[8] = copy;
        page[13] = t == GEN1 ? 0x02 : 0x01; // 512, or 1024 x 2 / 8 = 256
        page[16] = static_cast<u8>(bad.size());
    } else {
        for (u32 b : bad)
            page[b / 4] = static_cast<u8>(page[b / 4] & ~(3u << (2 * (b % 4))));
    }
    if (t == GEN2) {
        GenEccReConstruct(page.data());
    } else {
        for (u32 l = 0; l < 8; ++l) {
            u16 c;
            NAND_m_Ecc1Calculate(&page[256 * l], &c, 256);
            page[2048 + 2 * l] = static_cast<u8>(c);
            page[2049 + 2 * l] = static_cast<u8>(c >> 8);
        }
    }
    return page;
}

// The STM signature page of a copy.
Bytes StmSignature(bool primary)
{
    Bytes page(PAGE_BYTES, 0xFF);
    const char* mark = primary ? "Bbt0" : "1tbB";
    std::copy(mark, mark + 4, page.begin());
    page[4] = 0x01;
    std::fill(page.begin() + 5, page.begin() + 8, 0x00);
    std::fill(page.begin() + 8, page.begin() + 16, 0x10);
    const std::string tool = "    STM NAND Tools (0.6.0)";
    std::copy(tool.begin(), tool.end(), page.begin() + 16);
    std::fill(page.begin() + 42, page.begin() + 84, 0x00);
    GenEccReConstruct(page.data());
    return page;
}

// Two partitions, blocks 0-9 and 10-19, with six image blocks each.
std::map<std::string, u32> Partitions()
{
    std::map<std::string, u32> s = mpfjob::Partitions({{0, 9, 6}, {10, 19, 6}});
    for (u32 n = 1; n <= 16; ++n)
        s["QMP Partition " + std::to_string(n) + " Attribute"] = 0;
    return s;
}

struct SgJobTest : BbtJobRig, ::testing::WithParamInterface<SgJob> {
    progver::Job MakeJob()
    {
        const SgJob& sj = GetParam();
        progver::Job j = JobOf(sj.id, IMAGE_BLOCKS, sj.fpga, sj.bad);
        if (sj.id != 227)
            j.settings = Partitions();
        if (TableOf(sj.id) == GEN1)
            j.settings["Hardware ECC"] = 0;
        // Fresh chips carry no table: the read-back schemes fall back to the makers' marks.
        if (sj.id == 272 || sj.id == 303 || sj.id == 319)
            j.settings["bad block detection"] = 2;
        // The second-generation pages carry their parity where the makers' mark is looked for.
        if (TableOf(sj.id) == GEN2)
            j.settings["Check BB Marker In DataFile"] = 0;
        // The schemes that move the makers' mark to spare byte 48 find it there.
        if (MarkMoved(sj.id))
            j.chipsSet = [this] {
                for (int d = 0; d < 4; ++d)
                    for (u32 b : GetParam().bad[d])
                        MarkAt(d, b, {2048 + 48});
            };
        return j;
    }

    void SetUp() override { ASSERT_TRUE(Start(MakeJob())); }

    // The highest good block, and the next one below it.
    u32 TableBlock(int d, u32 copy) const { return HighGood(GetParam().bad[d], copy); }

    ChipPages Expected(int d)
    {
        const SgJob& sj = GetParam();
        const std::set<u32>& bad = sj.bad[d];
        ChipPages chip;
        if (sj.id == 227) {
            HoldsSkipped(chip, bad, 0, IMAGE_BLOCKS);
        } else {
            HoldsSkipped(chip, bad, 0, 6);
            HoldsSkipped(chip, bad, 10, 6);
        }
        const Table t = TableOf(sj.id);
        if (t == NO_TABLE)
            return chip;
        for (u32 copy = 0; copy < 2; ++copy) {
            const u32 b = TableBlock(d, copy);
            for (u32 p = 0; p < PAGES; ++p)
                chip[{b, p}] = Bytes(PAGE_BYTES, 0xFF);
            if (t == STM) {
                chip[{b, 0}] = bbt::TwoBitTablePage(bad);
                chip[{b, PAGES - 1}] = StmSignature(copy == 0);
                continue;
            }
            const u32 pages = sj.id == 272 ? 4 : 2;
            for (u32 p = 0; p < pages; ++p)
                chip[{b, p}] = SgPage(t, p % 2 == 0, static_cast<u8>(copy), bad);
        }
        return chip;
    }

    sim::CallResult SecondJob() { return SecondJobPowerUp(2, nullptr); }
};

TEST_P(SgJobTest, ChipsHoldTheImageAndTheTables)
{
    if (HasFatalFailure())
        return;
    JobPassesWithChips([this](int d) { return Expected(d); });
}

struct SgReadBackTest : SgJobTest {};

TEST_P(SgReadBackTest, ASecondJobTakesTheBadBlocksFromTheTables)
{
    if (HasFatalFailure())
        return;
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    // A block marked bad since the first job is not in DUT 0's table: the second job does not
    // see it. The same places and the same tables: the chips verify as they are.
    SecondJobTakesTheTables(GetParam().bad, [this](int d) { return Expected(d); });
}

TEST_P(SgReadBackTest, AFreshChipAmongProgrammedOnesFailsAlone)
{
    if (HasFatalFailure())
        return;
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    // DUT 2's chip erased whole: a fresh device.
    for (u32 copy = 0; copy < 2; ++copy)
        PokeErased(2, TableBlock(2, copy));
    const sim::CallResult r = SecondJob();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_TRUE(EventHas("Fresh and Reprogram devices are mixed 1")) << Host().EventText();
    u8 failed = 0;
    for (const sim::FailureReport& f : Host().Failures()) {
        EXPECT_EQ(f.address, 0x4242u);
        EXPECT_EQ(f.op, 6);
        failed = static_cast<u8>(failed | f.dutMask);
    }
    EXPECT_EQ(failed, 0x4);
    const sim::CallResult v = Verify();
    ASSERT_FALSE(v.raised) << v.error.text;
    EXPECT_EQ(0, v.result);
}

// A table page whose bytes no longer carry their parity is not taken over: the mirror is.
TEST_P(SgReadBackTest, ATablePageFailingItsCodeGivesWayToTheMirror)
{
    if (HasFatalFailure())
        return;
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    // DUT 1's primary table page claims block 700 bad without its parity following.
    TableEntryClear(1, TableBlock(1, 0) * PAGES + (GetParam().id == 319 ? 0 : 1), 700);
    const sim::CallResult r = SecondJob();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_TRUE(EventHas("Skt3: bad-block table in block 1023 fails its check code")) << Host().EventText();
    EXPECT_TRUE(EventHas(SummaryLine(1, GetParam().bad[1]))) << Host().EventText();
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
}

const SgJob kJobs[] = {
    {"Id227", 227, 0xF117, {{}, {3}, {12, 1023}, {8, 1020, 1022}}},
    {"Id244", 244, progver::FPGA_STANDARD, {{}, {3}, {12, 1023}, {8, 1020, 1022}}},
    {"Id272", 272, 0xF117, {{}, {3}, {12, 1023}, {8, 1020, 1022}}},
    {"Id303", 303, 0xF117, {{1}, {3}, {12, 1023}, {8, 1020, 1022}}},
    {"Id309", 309, 0xF117, {{}, {3}, {12, 1023}, {8, 1020, 1022}}},
    {"Id314", 314, 0xF117, {{}, {3}, {12, 1023}, {8, 1020, 1022}}},
    {"Id319", 319, 0xF117, {{}, {3}, {12, 1023}, {8, 1020, 1022}}},
};

std::string JobName(const ::testing::TestParamInfo<SgJob>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(Jobs, SgJobTest, ::testing::ValuesIn(kJobs), JobName);
const SgJob kReadBack[] = {kJobs[2], kJobs[3], kJobs[6]};
INSTANTIATE_TEST_SUITE_P(Jobs, SgReadBackTest, ::testing::ValuesIn(kReadBack), JobName);

} // namespace
} // namespace bbtjob
