// Scheme 305 as whole jobs on four sockets with different bad blocks: the image stands where
// the skip puts it, every page of the boot blocks names where logical blocks 1 to 3 lie on
// that socket, and page 0 of each table block lists the socket's bad blocks, each rewritten
// area with its seven-byte code. A second job on the same chips ("bad block detection" 2)
// takes the bad blocks from the tables (a block marked bad since is not seen) and verifies;
// chips of which one lost its tables end the power up with the mixture's error.
#include "BbtJobRig.h"
#include "bbt/SevenBytePages.h"

namespace bbtjob {
namespace {

const u32 ID = 305;
const u32 IMAGE_BLOCKS = 6;

struct SevenJob {
    const char* name;
    u16 fpga;
    std::set<u32> bad[4];
};

void PrintTo(const SevenJob& j, std::ostream* os) { *os << j.name; }

struct SevenJobTest : BbtJobRig, ::testing::WithParamInterface<SevenJob> {
    void SetUp() override
    {
        const SevenJob& sj = GetParam();
        progver::Job j = JobOf(ID, IMAGE_BLOCKS, sj.fpga, sj.bad);
        ASSERT_TRUE(Start(j));
        LayoutPagesPrepare();
    }

    // The image as the layout wants it: the boot signature in the boot blocks' first pages,
    // and the table pages' entries erased with their signature.
    void LayoutPagesPrepare()
    {
        for (u32 b : {0u, 1u})
            ImagePage(b, 0)[512] = 0xC9;
        for (u32 b : {2u, 3u}) {
            u8* p = ImagePage(b, 0);
            for (u32 i = 0; i < 1040; ++i)
                if (i < 512 || i >= 528)
                    p[i] = 0xFF;
            p[512] = 0xBB;
            p[513] = 0xFF;
        }
        ImageChanged();
    }

    ChipPages Expected(int d)
    {
        const std::set<u32>& bad = GetParam().bad[d];
        const sevenbyte::BlockList list(bad.begin(), bad.end());
        ChipPages chip;
        for (u32 l = 0; l < IMAGE_BLOCKS; ++l) {
            const u32 b = SkipPlace(bad, l);
            Holds(chip, b, l);
            if (l < 2) {
                for (u32 p = 0; p < PAGES; ++p)
                    chip[{b, p}] = sevenbyte::BootPage(Image(l, p), list, p);
            } else if (l < 4) {
                chip[{b, 0}] = sevenbyte::TablePage(Image(l, 0), list, l);
            }
        }
        return chip;
    }

    sim::CallResult SecondJob()
    {
        return SecondJobPowerUp(2, [this] { LayoutPagesPrepare(); });
    }
};

TEST_P(SevenJobTest, ChipsHoldTheBootAndTablePagesAndASecondJobReadsTheTables)
{
    if (HasFatalFailure())
        return;
    JobPassesWithChips([this](int d) { return Expected(d); });
    if (HasFatalFailure())
        return;

    // A block marked bad since the first job is not in the table: the second job does not see it.
    MarkedBadSince(0, 600);
    sim::CallResult r = SecondJob();
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_NE(sim::DebugText().find("BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE"), std::string::npos);
    for (int d = 0; d < 4; ++d)
        ExpectSummary(d, GetParam().bad[d]);
    VerifyPowerDownPass();
    ExpectNoViolations();
}

TEST_P(SevenJobTest, ProgrammedChipsAmongFreshOnesEndThePowerUp)
{
    if (HasFatalFailure())
        return;
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    // DUT 2's table page is gone, as on a fresh chip.
    PokeErased(2, SkipPlace(GetParam().bad[2], 2), 1);
    const sim::CallResult r = SecondJob();
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 553u);
    EXPECT_EQ(r.error.message, "Can not put new device and programmed device together!\n");
    EXPECT_TRUE(EventHas("Can not put new device and programmed device together!\n"));
}

INSTANTIATE_TEST_SUITE_P(Jobs, SevenJobTest,
                         ::testing::Values(SevenJob{"Engine", 0xF117, {{}, {1}, {2, 5}, {3, 700, 1023}}},
                                           SevenJob{"HostDriven", progver::FPGA_STANDARD, {{3, 700}, {}, {1, 4}, {2}}}),
                         [](const ::testing::TestParamInfo<SevenJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace bbtjob
