// Scheme 281 as whole jobs on four sockets with different bad blocks. The image covers the boot
// area and three partitions: partition 1 (blocks 0 .. 9, the boot area 0 .. 7 inside it) keeps
// its blocks in place, partition 2 (10 .. 19) too when the DBBT is built and skips otherwise,
// partition 3 (20 .. 29) skips; the image blocks past a partition's Length are erased. Block 0
// page 0 holds an FCB whose checksum and parity bytes match, page 0 of block 4 the DBBT
// template. The chip-ID block lies far past the image: the host hands it over as one page of a
// window of its own.
//
// Each chip holds the image where it lands (a bad block in place sits out), per socket the
// DBBT header and list pages in blocks 4 .. 7, and the chip-ID page; nothing else. A second
// job on the chips the first left ("bad block detection" 2) takes each socket's bad blocks
// from its DBBT, and fails a socket without one among sockets with one.
#include "bbtjob/BbtJobRig.h"
#include "gmpf/Imx28Pages.h"
#include "mpfjob/JobPartitions.h"
#include "support/ByteOrder.h"

#include <algorithm>
#include <array>

namespace gmpfjob {
namespace {

using bbtjob::Bytes;
using bbtjob::ChipPages;
using progver::BLOCK_BYTES;
using progver::PAGE_BYTES;
using progver::PAGES;

const u32 ID = 281;
const u32 IMAGE_BLOCKS = 30;
const u32 FCB_COPIES = 4; // the settings' defaults: blocks 0 .. 3 hold the FCB copies,
const u32 FW_START = 8;   // 4 .. 7 the DBBT
const u32 HEADER_PAGE = 0, LIST_PAGE = 4;
const u32 CHIP_ID_BLOCK = 1000;
const u32 NONE = 0xFFFFFFFF;
const u32 CHUNKS = 4, METADATA = 10, CHUNK = 512, STRIDE = 525;

struct Partition {
    u32 start, end, length;
};
const Partition kParts[3] = {{0, 9, 10}, {10, 19, 8}, {20, 29, 8}};

const u8 kSignature[32] = "i.MX28 chip ID 0123456789abcdef";

struct Imx28Job {
    const char* name;
    u16 fpga;
    bool dbbt;      // "iMX DBBT Create?"
    u32 lastPart;   // "iMX DBBT last partition included in DBBT"
    std::set<u32> bad[4];
    u8 rejected;    // DUTs failed at power up: a partition short of good blocks
    u32 deselected; // a block of a keeping partition the job leaves out, or NONE
};

void PrintTo(const Imx28Job& j, std::ostream* os) { *os << j.name; }

const Imx28Job kJobs[] = {
    // DUT 0: a DBBT block bad; DUT 1: an FCB copy bad, one in partition 2, one outside
    // everything; DUT 2: one in partition 1 past the boot area, one in partition 2, one in
    // partition 3; DUT 3: a DBBT block, partition 2's last and partition 3's last bad.
    {"Engine", 0xF117, true, 0, {{5, 22}, {2, 13, 600}, {8, 15, 27}, {7, 19, 29, 1023}}, 0, NONE},
    // The DBBT lists the blocks up to partition 2's End only. DUT 3's first DBBT block is bad;
    // DUT 2 has three bad blocks in partition 3, which keeps two spare: it fails. The job
    // leaves block 17 out, and the scheme keeps it out.
    {"HostDriven", progver::FPGA_STANDARD, true, 2, {{6, 12, 24, 700}, {3}, {9, 21, 23, 25}, {4, 19, 20}}, 0x04, 17},
    // Without the DBBT partition 2 skips, and blocks 4 .. 7 hold the image.
    {"EngineWithoutDbbt", 0xF117, false, 0, {{5, 22}, {2, 13, 600}, {8, 15, 27}, {7, 19, 29, 1023}}, 0, NONE},
};

struct Imx28Rig : bbtjob::BbtJobRig {
    Imx28Job ij;
    Bytes chipIdPage = Bytes(PAGE_BYTES); // what the host hands out for the chip-ID block
    u32 chipIdProgramming = 1;            // "ChipID-Programming"
    u32 chipIdSector = CHIP_ID_BLOCK;     // "ChipID-Sector"

    // The boot area's pages of an image: the FCB; with the DBBT, its template in page 0 of the
    // block after the FCB copies (its fingerprint, its last chunk zero but for the mark byte);
    // the image blocks past each partition's Length erased.
    void BootImage(std::vector<u8>& image) const
    {
        Bytes fcb(image.begin(), image.begin() + PAGE_BYTES);
        imx28::FcbSeal(fcb);
        std::copy(fcb.begin(), fcb.end(), image.begin());
        if (ij.dbbt) {
            u8* tmpl = &image[FCB_COPIES * BLOCK_BYTES];
            std::memcpy(tmpl + 14, "DBBT", 4);
            std::memset(tmpl + METADATA + STRIDE * (CHUNKS - 1), 0, CHUNK);
            tmpl[2048] = 0xFF; // the header is page 0 of its block: its mark byte stays erased
        }
        for (const Partition& p : kParts)
            for (u32 b = p.start + p.length; b <= p.end; ++b)
                std::memset(&image[static_cast<size_t>(b) * BLOCK_BYTES], 0xFF, BLOCK_BYTES);
    }

    bool StartJob(const Imx28Job& params)
    {
        bbtjob::BbtJobRig::SetUp();
        ij = params;
        for (u32 i = 0; i < PAGE_BYTES; ++i)
            chipIdPage[i] = static_cast<u8>(i * 7 + 3);
        chipIdPage[2048] = 0xFF; // a good block's mark
        progver::Job j;
        j.fpga = ij.fpga;
        j.scheme = ID;
        j.blocks = IMAGE_BLOCKS;
        std::vector<std::array<u32, 3>> parts;
        for (const Partition& p : kParts)
            parts.push_back({p.start, p.end, p.length});
        j.settings = mpfjob::Partitions(parts);
        j.settings["bad block detection"] = 2;
        j.settings["iMX DBBT Create?"] = ij.dbbt ? 1 : 0;
        j.settings["iMX DBBT last partition included in DBBT"] = ij.lastPart;
        j.settings["ChipID-Programming"] = chipIdProgramming;
        j.settings["ChipID-Sector"] = chipIdSector;
        for (int d = 0; d < 4; ++d)
            j.bad[d] = ij.bad[d];
        // The job's selection leaves the chip-ID block out: the scheme adds it.
        j.chipsSet = [this] {
            Host().SetData("SIGNATURE", kSignature, sizeof kSignature);
            Host().SelectRange(1, CHIP_ID_BLOCK, 1, false);
            if (ij.deselected != NONE)
                Host().SelectRange(1, ij.deselected, 1, false);
        };
        // The template is read at Initialize: the host holds the whole image from the start.
        j.imageEdit = [this](std::vector<u8>& image) { BootImage(image); };
        return Start(j);
    }

    // The image, then the chip-ID block in a window of one page.
    std::vector<ImagePageInfo> Windows()
    {
        std::vector<ImagePageInfo> w = {Host().Window(sim::WINDOW_MEMORY, 0, IMAGE_BLOCKS)};
        if (chipIdProgramming) {
            w.push_back(BlocksWindow(chipIdPage, CHIP_ID_BLOCK));
            w.back().num_blks = 1;
        }
        return w;
    }

    // The bad blocks DUT d's DBBT lists: all, or those up to the named partition's End.
    std::set<u32> Listed(int d) const
    {
        std::set<u32> listed;
        for (u32 b : ij.bad[d])
            if (ij.lastPart == 0 || b <= kParts[ij.lastPart - 1].end)
                listed.insert(b);
        return listed;
    }


    // The host's page with the signature in front, moved behind the metadata, and coded.
    Bytes ChipId()
    {
        Bytes p = chipIdPage;
        std::fill(p.begin(), p.begin() + METADATA, 0xFF);
        std::copy(kSignature, kSignature + sizeof kSignature, p.begin() + METADATA);
        imx28::ChunkCodes(p);
        return p;
    }

    ChipPages Expected(int d)
    {
        ChipPages chip;
        if (ij.rejected & (1 << d))
            return chip;
        const std::set<u32>& bad = ij.bad[d];
        for (u32 j = 0; j < 3; ++j) {
            const Partition& p = kParts[j];
            if (j == 0 || (j == 1 && ij.dbbt)) {
                for (u32 b = p.start; b <= p.end; ++b)
                    if (!bad.count(b) && b != ij.deselected)
                        Holds(chip, b, b);
                continue;
            }
            // Places stay inside the partition: the erased tail gives way to its bad blocks.
            const u32 inside = static_cast<u32>(std::count_if(bad.begin(), bad.end(), [&p](u32 b) {
                return b >= p.start && b <= p.end;
            }));
            HoldsSkipped(chip, bad, p.start, p.end - p.start + 1 - inside);
        }
        if (ij.dbbt)
            for (u32 b = FCB_COPIES; b < FW_START; ++b)
                if (!bad.count(b)) {
                    const std::set<u32> in = Listed(d);
                    const std::vector<u32> listed(in.begin(), in.end());
                    const u32 n = static_cast<u32>(listed.size());
                    chip[{b, HEADER_PAGE}] = imx28::HeaderPage(Image(FCB_COPIES, HEADER_PAGE), n);
                    chip[{b, LIST_PAGE}] = imx28::ListPage(listed);
                }
        if (!chipIdProgramming)
            return chip;
        for (u32 p = 1; p < PAGES; ++p)
            chip[{CHIP_ID_BLOCK, p}] = chipIdPage;
        chip[{CHIP_ID_BLOCK, 0}] = ChipId();
        return chip;
    }

    // Block `block` added to DUT d's DBBT on the chip, in every copy: the header's count and
    // the list page.
    void DbbtAdd(int d, u32 block)
    {
        for (u32 b = FCB_COPIES; b < FW_START; ++b) {
            if (ij.bad[d].count(b))
                continue;
            Bytes header = ChipPage(d, b, HEADER_PAGE), list = ChipPage(d, b, LIST_PAGE);
            const u32 n = GetLe32(&list[14]);
            std::vector<u32> entries;
            for (u32 i = 0; i < n; ++i)
                entries.push_back(GetLe32(&list[18 + 4 * i]));
            entries.push_back(block);
            std::sort(entries.begin(), entries.end());
            for (u32 i = 0; i <= n; ++i)
                PutLe32(&list[18 + 4 * i], entries[i]);
            PutLe32(&list[14], n + 1);
            PutLe32(&header[22], n + 1);
            rig->Chip(d).PokePage(b * PAGES + HEADER_PAGE, header.data());
            rig->Chip(d).PokePage(b * PAGES + LIST_PAGE, list.data());
        }
    }

    // The first job's program pass and power down, each passing.
    void FirstJob()
    {
        PassOver("Program", 3, Windows());
        const sim::CallResult r = PowerDown();
        ASSERT_FALSE(r.raised) << r.error.text;
    }

    // After the second job's power up: the DUTs in `mixed` failed as fresh devices among
    // programmed ones, every other shows the bad blocks `listed` gives it.
    void ExpectSecondJob(u8 mixed, const std::function<std::set<u32>(int)>& listed)
    {
        EXPECT_EQ(RejectedAtPowerUp(), mixed);
        for (int d = 0; d < 4; ++d) {
            const std::string fresh = "Fresh and Reprogram devices are mixed  skt:" + std::to_string(4 - d) + " ";
            EXPECT_EQ(EventHas(fresh), (mixed & (1 << d)) != 0) << fresh << "\n" << Host().EventText();
            if (mixed & (1 << d))
                continue;
            const std::string line = SummaryLine(d, listed(d));
            EXPECT_TRUE(EventHas(line)) << line << "\n" << Host().EventText();
        }
    }
};

struct Imx28JobTest : Imx28Rig, ::testing::WithParamInterface<Imx28Job> {
    void SetUp() override { ASSERT_TRUE(StartJob(GetParam())); }
};

TEST_P(Imx28JobTest, ChipsHoldTheBootAreaThePartitionsAndTheChipIdPage)
{
    if (HasFatalFailure())
        return;
    for (int d = 0; d < 4; ++d) {
        EXPECT_TRUE(EventHas(SummaryLine(d, ij.bad[d]))) << SummaryLine(d, ij.bad[d]) << "\n" << Host().EventText();
    }
    if (ij.rejected) {
        EXPECT_TRUE(EventHas("Not enough blocks in partition 2 on DUT")) << Host().EventText();
    }
    WindowsJobChipsExpect(Windows(), ij.rejected, [this](int d) { return Expected(d); });
}

INSTANTIATE_TEST_SUITE_P(Jobs, Imx28JobTest, ::testing::ValuesIn(kJobs),
                         [](const ::testing::TestParamInfo<Imx28Job>& i) { return std::string(i.param.name); });

// The jobs that build the DBBT, on the chips they left.
struct Imx28SecondJobTest : Imx28JobTest {};

TEST_P(Imx28SecondJobTest, TakesEachSocketsBadBlocksFromItsDbbt)
{
    if (HasFatalFailure())
        return;
    FirstJob();
    if (HasFatalFailure())
        return;
    // Marked bad since the first job: not in DUT 0's DBBT, so not seen.
    sim::FactoryMark mark;
    mark.block = 601;
    rig->Chip(0).AddFactoryBadBlock(mark);
    // Block 700 added to DUT 3's DBBT: taken.
    DbbtAdd(3, 700);
    Host().BeginCycle();
    const sim::CallResult r = SecondJobPowerUp(2, nullptr);
    ASSERT_FALSE(r.raised) << r.error.text;
    // A socket the first job failed holds no DBBT.
    ExpectSecondJob(ij.rejected, [this](int d) {
        std::set<u32> listed = Listed(d);
        if (d == 3)
            listed.insert(700);
        return listed;
    });
}

TEST_P(Imx28SecondJobTest, ASocketWhoseDbbtWasErasedFailsAsMixed)
{
    if (HasFatalFailure())
        return;
    FirstJob();
    if (HasFatalFailure())
        return;
    const Bytes erased(PAGE_BYTES, 0xFF);
    for (u32 b = FCB_COPIES; b < FW_START; ++b)
        for (u32 p : {HEADER_PAGE, LIST_PAGE})
            rig->Chip(1).PokePage(b * PAGES + p, erased.data());
    Host().BeginCycle();
    const sim::CallResult r = SecondJobPowerUp(2, nullptr);
    ASSERT_FALSE(r.raised) << r.error.text;
    ExpectSecondJob(static_cast<u8>(ij.rejected | 0x02), [this](int d) { return Listed(d); });
}

// The host-driven job with a DBBT over the whole device: a DBBT that stops at a partition's End
// is not taken (see below).
Imx28Job WholeDbbt(Imx28Job j)
{
    j.lastPart = 0;
    return j;
}

INSTANTIATE_TEST_SUITE_P(Jobs, Imx28SecondJobTest, ::testing::Values(kJobs[0], WholeDbbt(kJobs[1])),
                         [](const ::testing::TestParamInfo<Imx28Job>& i) { return std::string(i.param.name); });

// The Engine job on its own: a boot area whose FCB does not hold ends the job with the
// scheme's error; a second job reprograms the chips.
struct Imx28EngineJobTest : Imx28Rig {
    void SetUp() override { ASSERT_TRUE(StartJob(kJobs[0])); }

    // The program pass over window w raises 552 with `message`.
    void ProgramEnds(const ImagePageInfo& window, const char* message)
    {
        Host().SetOperation(3);
        ImagePageInfo w = window;
        const sim::CallResult r = Run("Program", [this, &w] { return alg->Program(w); });
        ASSERT_TRUE(r.raised);
        EXPECT_EQ(552u, r.error.code) << r.error.text;
        EXPECT_EQ(message, r.error.message);
        EXPECT_EQ("BBMgr_GMPF_NFC_IMX28_BBT.cpp", r.error.file);
    }
};

TEST_F(Imx28EngineJobTest, AParityByteOffEndsTheProgram)
{
    if (HasFatalFailure())
        return;
    image[524 + 100] ^= 0x01;
    ImageChanged();
    ProgramEnds(Windows()[0], "FCB ECC error in Image!");
    EXPECT_TRUE(EventHas("does not match image!")) << Host().EventText();
}

TEST_F(Imx28EngineJobTest, TheChipIdPageWithoutAPassedChecksumEndsTheProgram)
{
    if (HasFatalFailure())
        return;
    // The checksum no longer matches: the boot area goes out as it stands, unchecked.
    image[100] ^= 0x01;
    ImageChanged();
    const std::vector<ImagePageInfo> w = Windows();
    PassOver("Program", 3, {w[0]});
    ProgramEnds(w[1], "FCB checksum of block 0 page 0 not matched before the chip-ID page");
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(0, rig->Chip(d).ProgramCount(CHIP_ID_BLOCK * PAGES)) << d;
}

// A second job that programs the chips again after its erase pass: each socket's places and
// its new DBBT follow the DBBT its chip held. DUT 3's now lists block 24 too: partition 3 moves
// up past it there, and block 24 keeps what the first job left in it.
TEST_F(Imx28EngineJobTest, AReprogrammedChipFollowsItsDbbt)
{
    if (HasFatalFailure())
        return;
    FirstJob();
    if (HasFatalFailure())
        return;
    const ChipPages before = Expected(3);
    DbbtAdd(3, 24);
    const sim::CallResult r = SecondJobPowerUp(2, nullptr);
    ASSERT_FALSE(r.raised) << r.error.text;
    ErasePass();
    ASSERT_FALSE(HasFatalFailure());
    ij.bad[3].insert(24);
    WindowsJobChipsExpect(Windows(), 0, [this, &before](int d) {
        ChipPages chip = Expected(d);
        for (u32 p = 0; d == 3 && p < PAGES; ++p)
            chip[{24, p}] = before.at({24, p});
        return chip;
    });
}

// Whole jobs with settings of their own, each compared as the Engine job is.
struct Imx28SettingTest : Imx28Rig {
    void JobExpect()
    {
        ASSERT_TRUE(StartJob(kJobs[0]));
        WindowsJobChipsExpect(Windows(), 0, [this](int d) { return Expected(d); });
    }
};

// Without "ChipID-Programming", "ChipID-Sector" names no block: the image block there goes out
// as the image has it, in the image's window.
TEST_F(Imx28SettingTest, TheChipIdSectorNamesNothingWithoutChipIdProgramming)
{
    chipIdProgramming = 0;
    chipIdSector = 25;
    JobExpect();
}

// A DBBT that lists the blocks up to partition 2's End says nothing of the blocks past it: a
// second job takes every socket's bad blocks from the marks, and so still knows the marked bad
// blocks there (DUT 0's 24 and 700, DUT 3's 20); no socket fails for want of a DBBT.
TEST_F(Imx28SettingTest, ASecondJobKeepsTheMarkedBlocksPastTheDbbtsReach)
{
    ASSERT_TRUE(StartJob(kJobs[1]));
    FirstJob();
    ASSERT_FALSE(HasFatalFailure());
    Host().BeginCycle();
    const sim::CallResult r = SecondJobPowerUp(2, nullptr);
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_TRUE(EventHas("DBBT lists blocks up to 19 only: the bad blocks come from the marks")) << Host().EventText();
    EXPECT_FALSE(EventHas("Fresh and Reprogram devices are mixed")) << Host().EventText();
    for (int d = 0; d < 4; ++d)
        EXPECT_TRUE(EventHas(SummaryLine(d, ij.bad[d]))) << SummaryLine(d, ij.bad[d]) << "\n" << Host().EventText();
    // DUT 2 is short of blocks in partition 3 again.
    EXPECT_EQ(RejectedAtPowerUp(), ij.rejected);
}

} // namespace
} // namespace gmpfjob
