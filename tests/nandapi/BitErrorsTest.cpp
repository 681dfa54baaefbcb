// Bit errors: the engine's bit-error records booked per sector, and the compares that count
// erroneous bits on the processor.
#include "RegisterBench.h"

#include <cstring>

namespace {

using nandtest::RegisterBench;
namespace reg = nandtest::reg;
namespace map = sim::map;

class BitErrorBench : public RegisterBench {
protected:
    u8 counts[16][4];

    void Start(u32 structure, u32 width = 8, u32 limit = 2)
    {
        Reset();
        host->SetValue("Error bits allowed per sector", limit);
        host->SetValue("sector structure for error bits", structure);
        InitQuiet(0xF116, 0);
        NAND_API_PARMS p;
        std::memset(&p, 0, sizeof p);
        p.PageSize = 2112;
        p.NumAddrBytes = 5;
        p.DataWidth = width;
        ASSERT_FALSE(Run([&] { api->SM_InitNandParameters(&p); }).raised);
        std::memset(counts, 0, sizeof counts);
        log.clear();
    }

    void Record(int r, u32 position, u32 dut1, u32 dut2 = 0, u32 dut3 = 0, u32 dut4 = 0)
    {
        engine.Poke32(map::kBitErrRam + 4 * r, position << 16 | dut4 << 12 | dut3 << 8 | dut2 << 4 | dut1);
    }

    u32 Get(u16 mainBytes, u16 spareBytes, bool withCounts = true)
    {
        u32 v = 0;
        sim::CallResult r = Run([&] { v = api->GetBitErrStatus(withCounts ? counts : nullptr, mainBytes, spareBytes); });
        EXPECT_FALSE(r.raised) << r.error.text;
        return v;
    }

    u32 RecordReads() const
    {
        u32 n = 0;
        for (const nandtest::Access& x : log)
            n += x.kind == 'R' && x.addr >= map::kBitErrRam && x.addr < map::kBitErrRam + 0x1000;
        return n;
    }
};

TEST_F(BitErrorBench, RecordsAreBookedInTheirSectorByStructure)
{
    struct Case {
        u32 structure, width;
        u16 mainBytes, spareBytes;
        u32 position; // in bus words
        int row;      // -1: not booked
    } cases[] = {
        {0, 8, 2048, 64, 1000, 1},   {0, 8, 2048, 64, 2111, 3},  {1, 8, 2048, 64, 2050, 0},
        {1, 8, 2048, 64, 2080, 2},   {1, 8, 2048, 64, 511, 0},   {1, 8, 2048, 64, 512, 1},
        {2, 8, 2048, 128, 1100, 2},  {2, 8, 2048, 128, 543, 0},  {2, 8, 2048, 128, 544, 1},
        {3, 8, 2048, 128, 2100, 1},  {3, 8, 2048, 128, 1100, 2}, {2, 8, 2048, 4, 520, 0}, // spare not above the sectors: 528
        {1, 16, 2048, 64, 1025, 0},  {0, 16, 2048, 64, 600, 2},
        // A position outside the page names no sector.
        {0, 8, 2048, 64, 2112, -1},  {1, 8, 2048, 64, 0xFFFF, -1}, {0, 16, 2048, 64, 1056, -1},
        // A main area below one sector has no automatic size: 528 is used.
        {2, 8, 256, 64, 300, 0},     {3, 8, 256, 64, 300, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "structure " << c.structure << " x" << c.width << " position "
                                        << c.position);
        Start(c.structure, c.width);
        engine.Poke32(reg::SM_BITERR, 0x01);
        Record(0, c.position, 1);
        EXPECT_EQ(Get(c.mainBytes, c.spareBytes), 0x01u);
        for (int r = 0; r < 16; ++r)
            EXPECT_EQ(counts[r][0], r == c.row ? 1 : 0) << "row " << r;
    }
}

TEST_F(BitErrorBench, ActiveDutsOnlyAndNoRecordBeyondTheSummary)
{
    Start(0);
    engine.Poke16(map::kDutControl, 0xB000); // DUTs 1, 2 and 4 active
    engine.Poke32(reg::SM_BITERR, 0x00050203);
    Record(0, 10, 2, 1, 5);
    Record(1, 600, 1, 1);
    Record(2, 0, 7, 7, 7, 7); // beyond the 5 errors of the summary: never read
    sim::DebugClear();
    EXPECT_EQ(Get(2048, 64), 0x00050203u);
    EXPECT_EQ(counts[0][0], 2);
    EXPECT_EQ(counts[0][1], 1);
    EXPECT_EQ(counts[1][0], 1);
    EXPECT_EQ(counts[1][1], 1);
    EXPECT_EQ(counts[0][2], 0);
    EXPECT_EQ(counts[0][3], 0);
    EXPECT_EQ(RecordReads(), 2u);
    EXPECT_EQ(sim::DebugText(), "dwErrBRegValue = 0x50203\nErrBRecord = 0xA0512\nErrBRecord = 0x2580011\n");
}

TEST_F(BitErrorBench, SummaryAloneWhenThereIsNothingToBook)
{
    struct Case {
        const char* what;
        u16 version;
        u32 limit;
        u32 summary;
        bool withCounts;
        u16 dutControl;
    } cases[] = {
        {"no record area", 0xF111, 0, 0x0101, true, 0xF000},
        {"summary 0", 0xF116, 2, 0, true, 0xF000},
        {"limit 0", 0xF116, 0, 0x0101, true, 0xF000},
        {"no counts", 0xF116, 2, 0x0101, false, 0xF000},
        {"errors of inactive DUTs only", 0xF116, 2, 0x0100, true, 0x1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        host->SetValue("Error bits allowed per sector", c.limit);
        InitQuiet(c.version, 6);
        std::memset(counts, 0, sizeof counts);
        engine.Poke16(map::kDutControl, c.dutControl);
        engine.Poke32(reg::SM_BITERR, c.summary);
        Record(0, 0, 1, 1, 1, 1);
        log.clear();
        EXPECT_EQ(Get(2048, 64, c.withCounts), c.summary);
        EXPECT_EQ(RecordReads(), 0u);
        EXPECT_EQ(counts[0][0] + counts[0][1], 0);
    }
}

TEST_F(BitErrorBench, AtMost255RecordsAreRead)
{
    Start(0);
    engine.Poke32(reg::SM_BITERR, 0xFFFFFFFF); // more errors than the records hold
    EXPECT_EQ(Get(2048, 64), 0xFFFFFFFFu);
    EXPECT_EQ(RecordReads(), 255u);
}

// The processor-side compare: every byte goes to the compare register, a read of the gang port
// tells which DUTs differ, and each such DUT's data register gives its byte.
class CountingCompareBench : public RegisterBench {
protected:
    // dut[n][i]: what DUT n+1 returns for byte i.
    std::vector<std::vector<u16>> dut;
    u32 index = 0;
    u32 dataReads[4] = {0, 0, 0, 0};

    void Arm(const std::vector<u16>& expected)
    {
        engine.readHook = [this, expected](BusAddr a, u32, u32* v) {
            if (a == map::kGangPort) {
                u32 m = 0;
                for (int n = 0; n < 4; ++n)
                    m |= (dut[n][index] != expected[index]) << n;
                *v = m;
                ++index;
                return true;
            }
            for (int n = 0; n < 4; ++n) {
                if (a == map::kDutData0 + 2 * n) {
                    ++dataReads[n];
                    *v = dut[n][index - 1];
                    return true;
                }
            }
            return false;
        };
    }
};

TEST_F(CountingCompareBench, ADutFailsOnceItsBitsExceedTheAllowanceAndIsNotCountedFurther)
{
    InitQuiet(0x0008, 0);
    const std::vector<u16> data = {0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    dut = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0x00},
        {0xFE, 0xFC, 0x00, 0x0F, 0x01}, // 1, then 2 more: 3 > 2 at byte 1
        {0xFF, 0xFF, 0xFF, 0xFF, 0x03}, // 2 bits: within the allowance
        {0x7F, 0xFF, 0xBF, 0xFF, 0x80}, // 3 bits at byte 4
    };
    Arm(data);
    const u8 bytes[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    u32 first[4] = {9, 9, 9, 9};
    u16 fail = 0;
    ASSERT_FALSE(Run([&] { fail = api->DataCompareBuff8(bytes, 5, 2, first); }).raised);
    EXPECT_EQ(fail, 0xA);
    EXPECT_EQ(first[0], 0u);
    EXPECT_EQ(first[1], 1u | 3u << 24);
    EXPECT_EQ(first[2], 0u);
    EXPECT_EQ(first[3], 4u | 3u << 24);
    EXPECT_EQ(dataReads[1], 2u); // not read again after it failed
    EXPECT_EQ(dataReads[2], 1u);
    EXPECT_EQ(dataReads[3], 3u);
    // The compare register was read back for every DUT counted.
    u32 compareReads = 0;
    for (const nandtest::Access& x : log)
        compareReads += x.kind == 'R' && x.addr == map::kCompare;
    EXPECT_EQ(compareReads, 6u);

    // Without a place for the first failures, the mask alone.
    index = 0;
    ASSERT_FALSE(Run([&] { fail = api->DataCompareBuff8(bytes, 5, 0, nullptr); }).raised);
    EXPECT_EQ(fail, 0xE);
}

TEST_F(CountingCompareBench, SixteenBitWordsCountSixteenBits)
{
    InitQuiet(0x0008, 0);
    const std::vector<u16> data = {0xFFFF, 0x1234};
    dut = {{0xFFFF, 0x1234}, {0x00FF, 0x1234}, {0xFFFF, 0x1235}, {0xFFFF, 0x1234}};
    Arm(data);
    const u16 words[2] = {0xFFFF, 0x1234};
    u32 first[4] = {0, 0, 0, 0};
    u16 fail = 0;
    ASSERT_FALSE(Run([&] { fail = api->DataCompareBuff16(words, 2, 7, first); }).raised);
    EXPECT_EQ(fail, 0x2); // 8 bits of the high byte count
    EXPECT_EQ(first[1], 0u | 8u << 24);
    EXPECT_EQ(first[2], 0u);
}

} // namespace
