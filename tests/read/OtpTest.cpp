// The OTP procedures on a device description that has an OTP area (two one-page sectors after
// an eight-block device), against chips that have one: program, verify, read and blank check
// with their command sequences, only for the sectors the host's range and selection take,
// and device data that would reach past the sector table, the device or the window refused.
#include "ReadRig.h"

#include "AlgoCreate.h"
#include "core/DebugLog.h"

#include <cstring>

namespace {

using readtest::BLOCK_BYTES;
using readtest::PAGE_BYTES;

const u32 kBlocks = 8;
const u32 kSectors = kBlocks + 2;
const u8 kEntry[] = {0x29, 0x17, 0x04, 0x19};

struct Otp : readtest::ReadRig {
    DEVSECTORS sects[kSectors];
    NAND_OTP_SECTOR recs[2];
    NAND_OTP_Info otp;

    void SetUp() override
    {
        for (u32 i = 0; i < kBlocks; ++i)
            sects[i] = DEVSECTORS{i * BLOCK_BYTES, (i + 1) * BLOCK_BYTES - 1};
        for (u32 i = 0; i < 2; ++i) {
            const u32 start = kBlocks * BLOCK_BYTES + i * PAGE_BYTES;
            sects[kBlocks + i] = DEVSECTORS{start, start + PAGE_BYTES - 1};
            recs[i] = NAND_OTP_SECTOR{kBlocks + i, 0, 2 + i, 0};
        }
        std::memset(&otp, 0, sizeof otp);
        otp.count = 2;
        otp.num_entry_cmds = sizeof kEntry;
        std::memcpy(otp.entry_cmds, kEntry, sizeof kEntry);
        otp.flags = OTP_FLAG_READ_CONFIRM | OTP_FLAG_PROGRAM_CONFIRM;
        otp.read_confirm = 0x30;
        otp.program_confirm = 0x10;
        otp.sectors_p = recs;
    }

    bool StartOtp(u16 fpga = 0xF117, const std::map<std::string, u32>& settings = {})
    {
        job = progver::Job();
        job.fpga = fpga;
        job.scheme = progver::SCHEME_NONE;
        job.blocks = kBlocks + 1; // the OTP sectors' data lies in the block after the device's
        sim::RigOptions o;
        o.fpgaVersion = fpga;
        o.traceNand = true;
        Build(o);
        StdNand::uLastExaminedBlock = 0;
        Host().SetValue("Bad block handling type", job.scheme);
        for (const auto& s : settings)
            Host().SetValue(s.first, s.second);
        sim::OtpArea area;
        area.entry.assign(kEntry, kEntry + sizeof kEntry);
        area.firstRow = 2;
        area.pages = 2;
        for (int d = 0; d < 4; ++d)
            rig->Chip(d).SetOtpArea(area);
        parms.num_sectors = kSectors;
        params.dev_blocks = kBlocks;
        params.img_blocks = kBlocks;
        params.blk_bad_max = 2;
        alg = StdNand::CreateObj(&parms, _pins, sects, &params, &otp, 0, 0, 0, 0, 0, false);
        if (!alg)
            return false;
        FlashAlg64::ToTWAlgorithm(alg)->ProgApiPtrSet(&Host());
        return InitializeAndPowerUp();
    }

    // The last device block and both OTP sectors.
    ImagePageInfo OtpWindow(u32 numBlks = 3)
    {
        ImagePageInfo w = Host().Window(sim::WINDOW_MEMORY, kBlocks - 1, 2);
        w.num_blks = numBlks;
        return w;
    }
    const u8* SectorData(u32 i) { return &image[kBlocks * BLOCK_BYTES + i * PAGE_BYTES]; }

    sim::CallResult ProgramWindow(ImagePageInfo w)
    {
        Host().SetOperation(3);
        return Run("Program", [this, w]() mutable { return alg->Program(w); });
    }
    sim::CallResult VerifyWindow(ImagePageInfo w)
    {
        Host().SetOperation(5);
        return Run("Verify", [this, w]() mutable { return alg->Verify(w); });
    }
    std::vector<u8> OtpPage(int d, u32 i)
    {
        std::vector<u8> bytes(PAGE_BYTES);
        rig->Chip(d).PeekOtpPage(i, bytes.data());
        return bytes;
    }
    void PokeOtp(int d, u32 i, u32 column, u8 value)
    {
        std::vector<u8> bytes = OtpPage(d, i);
        bytes[column] = value;
        rig->Chip(d).PokeOtpPage(i, bytes.data());
    }
    size_t Delays(int us) const
    {
        size_t n = 0;
        for (const sim::TimelineEvent& e : rig->Host().Timeline())
            n += e.kind == sim::TL_DELAY && e.a == us;
        return n;
    }
};

// The cycles from the entry commands to the first data cycle of a sector at OTP page p.
std::string SectorStart(u8 command, u32 page)
{
    char text[64];
    std::snprintf(text, sizeof text, "C 29\nC 17\nC 04\nC 19\nC %02X\nA 00\nA 00\nA %02X\nA 00\n", command, page);
    return text;
}

TEST_F(Otp, ProgramWritesEachSectorIntoTheChipsOtpArea)
{
    for (u16 fpga : {static_cast<u16>(0xF117), readtest::FPGA_STANDARD}) {
        SCOPED_TRACE(fpga);
        ASSERT_TRUE(StartOtp(fpga));
        const size_t from = rig->Trace().cycles.size();
        sim::CallResult r = ProgramWindow(OtpWindow());
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(r.result, 0);
        for (int d = 0; d < 4; ++d)
            for (u32 i = 0; i < 2; ++i)
                EXPECT_EQ(0, std::memcmp(OtpPage(d, i).data(), SectorData(i), PAGE_BYTES)) << "DUT " << d << " sector " << i;
        EXPECT_EQ(0, std::memcmp(ChipPage(0, kBlocks - 1, 5).data(), ImagePage(kBlocks - 1, 5), PAGE_BYTES));

        const std::string cycles = rig->CycleText(from, 0x1);
        for (u32 i = 0; i < 2; ++i) {
            // Reset, entry commands, program set-up at the sector's page, its data, confirm.
            std::string expected = "C FF\n";
            const size_t reset = cycles.find(SectorStart(0x80, 2 + i));
            ASSERT_NE(reset, std::string::npos) << "sector " << i;
            const size_t data = reset + SectorStart(0x80, 2 + i).size();
            char first[16];
            std::snprintf(first, sizeof first, "W %02X\n", SectorData(i)[0]);
            EXPECT_EQ(cycles.compare(data, std::strlen(first), first), 0);
            const size_t confirm = cycles.find("C 10\n", data);
            ASSERT_NE(confirm, std::string::npos);
            EXPECT_EQ(coretest::Count(cycles.substr(data, confirm - data), "W "), PAGE_BYTES);
            EXPECT_NE(cycles.rfind(expected, reset), std::string::npos);
        }
        EXPECT_TRUE(Host().Failures().empty());
        for (int d = 0; d < 4; ++d)
            EXPECT_TRUE(rig->Chip(d).Violations().empty()) << rig->Chip(d).Violations()[0].text;
    }
}

TEST_F(Otp, SectorsOutsideTheRangeOrSelectionAreLeftAlone)
{
    struct Case {
        const char* name;
        u32 numBlks;
        bool deselectSecond;
        bool first, second; // programmed
    } cases[] = {
        {"range ends before the sectors", 1, false, false, false},
        {"range takes the first sector only", 2, false, true, false},
        {"second sector deselected", 3, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartOtp());
        if (c.deselectSecond)
            Host().SelectRange(1, kBlocks + 1, 1, false);
        ASSERT_EQ(ProgramWindow(OtpWindow(c.numBlks)).result, 0);
        const std::vector<u8> blank(PAGE_BYTES, 0xFF);
        EXPECT_EQ(OtpPage(2, 0) != blank, c.first);
        EXPECT_EQ(OtpPage(2, 1) != blank, c.second);
    }
}

TEST_F(Otp, VerifyComparesEachSocketsSectors)
{
    ASSERT_TRUE(StartOtp());
    ASSERT_EQ(ProgramWindow(OtpWindow()).result, 0);
    const size_t from = rig->Trace().cycles.size();
    EXPECT_EQ(VerifyWindow(OtpWindow()).result, 0);
    EXPECT_TRUE(Host().Failures().empty());
    const std::string cycles = rig->CycleText(from, 0x1);
    EXPECT_NE(cycles.find(SectorStart(0x00, 3) + "C 30\n"), std::string::npos);

    PokeOtp(1, 1, 10, 0x00);
    EXPECT_EQ(VerifyWindow(OtpWindow()).result, 0);
    ASSERT_EQ(Host().Failures().size(), 1u);
    const sim::FailureReport& f = Host().Failures()[0];
    EXPECT_EQ(f.op, 5);
    EXPECT_EQ(f.dutMask, 0x2);
    EXPECT_EQ(f.address, 3u + 10u); // block 0, page 3, byte 10
    EXPECT_EQ(f.data, SectorData(1)[10]);
}

TEST_F(Otp, ReadFillsTheSectorsDataAfterOneLongDelay)
{
    ASSERT_TRUE(StartOtp());
    ASSERT_EQ(ProgramWindow(OtpWindow()).result, 0);
    PokeOtp(3, 0, 0, 0x11);
    for (int d : {0, 3}) {
        SCOPED_TRACE(d);
        const size_t delays = Delays(50000);
        ImagePageInfo w;
        sim::CallResult r = ReadDut(d, kBlocks - 1, 3, &w);
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(Delays(50000), delays + 1);
        const std::vector<u8> got = sim::SimHost::WindowBytes(w);
        EXPECT_EQ(0, std::memcmp(got.data(), ImagePage(kBlocks - 1, 0), BLOCK_BYTES));
        EXPECT_EQ(got[BLOCK_BYTES], d == 3 ? 0x11 : SectorData(0)[0]);
        EXPECT_EQ(0, std::memcmp(&got[BLOCK_BYTES + 1], SectorData(0) + 1, 2 * PAGE_BYTES - 1));
        for (size_t i = BLOCK_BYTES + 2 * PAGE_BYTES; i < got.size(); ++i)
            ASSERT_EQ(got[i], Host().Memory().Poison()) << "byte " << i;
    }
}

TEST_F(Otp, BlankCheckTakesSelectedOrForcedSectors)
{
    struct Case {
        const char* name;
        bool deselect, force, fails;
    } cases[] = {
        {"selected", false, false, true},
        {"deselected", true, false, false},
        {"deselected but forced", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, u32> settings;
        if (c.force)
            settings["Force OTP Blank Check"] = 1;
        ASSERT_TRUE(StartOtp(0xF117, settings));
        if (c.deselect)
            Host().SelectRange(1, kBlocks, 2, false);
        sim::DebugClear();
        PokeOtp(0, 1, 7, 0xFE);
        EXPECT_EQ(BlankCheck().result, 0);
        EXPECT_NE(sim::DebugText().find("StdNand::BlankCheck()  BlankCheck OTP pages finished\n"), std::string::npos);
        ASSERT_EQ(Host().Failures().size(), c.fails ? 1u : 0u);
        if (c.fails) {
            EXPECT_EQ(Host().Failures()[0].op, 1);
            EXPECT_EQ(Host().Failures()[0].dutMask, 0x1);
            EXPECT_EQ(Host().Failures()[0].address, 3u + 7u);
        }
    }
}

TEST_F(Otp, DeviceDataPastTheTableTheDeviceOrTheWindowIsRefused)
{
    struct Case {
        const char* name;
        u32 sector, block, page;
        u32 windowBlocks;
        u32 code;
    } cases[] = {
        {"sector past the table", kSectors, 0, 2, 2, 553},
        {"block past the device", kBlocks, kBlocks, 2, 2, 553},
        {"page past the device", kBlocks, kBlocks - 1, 64, 2, 553},
        {"sector data past the window", kBlocks, 0, 2, 1, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartOtp());
        recs[0] = NAND_OTP_SECTOR{c.sector, c.block, c.page, 0};
        ImagePageInfo w = Host().Window(sim::WINDOW_READ, kBlocks - 1, c.windowBlocks);
        w.num_blks = 5;
        const size_t from = rig->Trace().cycles.size();
        Host().SetOperation(6);
        sim::CallResult r = Run("Read", [this, w]() mutable { return alg->Read(w); });
        EXPECT_TRUE(r.raised);
        EXPECT_EQ(r.error.code, c.code);
        EXPECT_EQ(rig->CycleText(from).find("C 29"), std::string::npos) << "no entry command went out";
    }
}

} // namespace
