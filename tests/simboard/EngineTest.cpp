// The NAND engine: page program and page compare on every DUT at once, its results, its
// time-outs and its faults, as the driver's register accesses see them.
#include "BoardBench.h"

#include <functional>

namespace {

using namespace boardtest;

struct Generation {
    const char* name;
    u16 version;
    u8 revision;
    BusAddr first;       // the first page buffer as the processor writes it
    BusAddr second;      // the second page buffer
    u32 secondOffset;    // the second buffer as SM_XFER_REG addresses it
    bool translane;      // data from the stream page RAM at SM_BRAM_ADDR_REG
    u32 bitErrFor3;      // SM_BITERR_REG for 3 bits wrong in DUT 2
};

const Generation kGenerations[] = {
    {"F117", 0xF117, 1, map::kTlPageRam, map::kTlPageRam + 0x2400, 0x1000, true, 3u << 8},
    {"F112", 0xF112, 2, map::kTlPageRam, map::kTlPageRam + 0x2400, 0x1000, true, 3u << 4},
    {"F116", 0xF116, 0, map::kPageRam0, map::kPageRam0 + 0x1000, 0x1000, false, 3u << 8},
    {"F111r6", 0xF111, 6, map::kPageRam0, map::kPageRam1, 0x4000, false, 3u << 4},
    {"F110r3", 0xF110, 3, map::kPageRam0, map::kPageRam0 + 0x1000, 0x1000, false, 3u << 4},
};

struct EnginePages : ::testing::TestWithParam<Generation> {};

TEST_P(EnginePages, ProgramsEveryDutThenComparesWithOneMismatch)
{
    const Generation& g = GetParam();
    Bench b(FpgaRig(g.version, g.revision));
    b.EngineSetup();
    const u32 rows[4] = {Row(10, 0), Row(11, 0), Row(12, 3), Row(1023, 63)};
    const std::vector<u8> data = Pattern(7);

    // Program from the first buffer with the first address set.
    b.FirstBuffer(data, g.first);
    b.AddressSet(0, rows);
    if (g.translane)
        BusWrite32(SM_BRAM_ADDR, 0);
    b.Start(0x100, nand::kPageBytes);
    EXPECT_EQ(BusRead32(SM_CTRL) & 1, 1u);
    EXPECT_LE(b.PollCtrl(1000001), 1000001u);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(b.Peek(d, rows[d]), data) << "DUT " << d + 1;

    // DUT 2 loses three bits; the compare finds it and counts them.
    std::vector<u8> bad = data;
    bad[100] ^= 0x81;
    bad[2100] ^= 0x10;
    b.Poke(1, rows[1], bad);
    b.Start(0x200, nand::kPageBytes);
    EXPECT_LE(b.PollCtrl(100001), 100001u);
    EXPECT_EQ(BusRead32(SM_BITERR), g.bitErrFor3);
    EXPECT_EQ(BusRead32(SM_COMP_Q), 0x2u);
    EXPECT_EQ(BusRead32(SM_COMP_Q), 0u) << "a collected result is not handed out again";
    if (g.version == 0xF116 || g.version == 0xF117) {
        u32 rec[3];
        platform::BusCopyFromRam(rec, map::kBitErrRam, sizeof rec);
        EXPECT_EQ(rec[0], (100u << 16) | (2u << 4));
        EXPECT_EQ(rec[1], (2100u << 16) | (1u << 4));
    }

    // The same page from the second buffer and second address set compares clean on the
    // DUTs that hold it.
    b.FirstBuffer(data, g.second);
    b.AddressSet(1, rows);
    if (g.translane)
        BusWrite32(SM_BRAM_ADDR, 0x2400);
    b.Start(0x200, nand::kPageBytes, 0x20000000 | (g.secondOffset << 16));
    b.PollCtrl(100001);
    EXPECT_EQ(BusRead32(SM_COMP_Q), 0x2u);
    for (const std::string& v : b.rig.Board().Violations())
        ADD_FAILURE() << v;
}

INSTANTIATE_TEST_SUITE_P(Generations, EnginePages, ::testing::ValuesIn(kGenerations),
                         [](const ::testing::TestParamInfo<Generation>& i) { return std::string(i.param.name); });

TEST(Engine, SecondBufferAddressedWronglyIsReported)
{
    Bench b(FpgaRig(0xF111, 6));
    b.EngineSetup();
    const u32 rows[4] = {Row(2, 0), Row(2, 0), Row(2, 0), Row(2, 0)};
    b.AddressSet(1, rows);
    b.Start(0x100, nand::kPageBytes, 0x20000000 | (0x1000 << 16));
    b.PollCtrl(1000001);
    ASSERT_FALSE(b.rig.Board().Violations().empty());
    EXPECT_NE(b.rig.Board().Violations()[0].find("second buffer"), std::string::npos);
}

TEST(Engine, StreamPageRamReadsWrapAround)
{
    Bench b; // F117
    b.EngineSetup();
    const std::vector<u8> data = Pattern(3);
    const u32 start = 0x4800 - 1000; // the page straddles the RAM's end
    u8* ram = b.rig.Board().RamBytes(map::kTlPageRam, 0x4800);
    std::memcpy(ram + start, data.data(), 1000);
    std::memcpy(ram, data.data() + 1000, data.size() - 1000);
    const u32 rows[4] = {Row(5, 5), Row(5, 5), Row(5, 5), Row(5, 5)};
    b.AddressSet(0, rows);
    BusWrite32(SM_BRAM_ADDR, start);
    b.Start(0x100, nand::kPageBytes);
    b.PollCtrl(1000001);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(b.Peek(d, rows[d]), data);
}

// Faults and failures the engine reports: bits 4-7 of SM_CTRL_REG name the DUTs that timed
// out or failed their program, and stay until the engine is reset.
struct FaultCase {
    const char* name;
    std::function<void(Bench&)> setup;
    bool program;
    u32 config;    // extra SM_CONFIG_REG bits
    u32 ctrlLow;   // the low byte of SM_CTRL_REG once the engine has stopped
    u32 compQ;
};

const u32 kRow = 64 * 20 + 4; // block 20, page 4

// DUT 4's page already holds a 0 where the data has ones: a program cannot bring them back.
void ZeroInDut4(Bench& b)
{
    std::vector<u8> page(nand::kPageBytes, 0xFF);
    page[7] = 0x00;
    b.Poke(3, kRow, page);
}

const FaultCase kFaults[] = {
    {"program status fail", [](Bench& b) { b.rig.Chip(0).AddFault(FaultRule::ProgramFail(20, 4)); }, true, 0, 0x10, 0},
    {"write protect", [](Bench& b) { b.rig.Host().PinLevelSet(12, 0, 0, 0); }, true, 0, 0xF0, 0},
    {"stuck busy program", [](Bench& b) { b.rig.Chip(2).AddFault(FaultRule::StuckBusy(ChipOp_E::PROGRAM)); }, true, 0,
     0x40, 0},
    {"stuck busy read", [](Bench& b) { b.rig.Chip(3).AddFault(FaultRule::StuckBusy(ChipOp_E::READ)); }, false, 0, 0x80,
     0},
    {"interleaved verify mismatch", ZeroInDut4, true, 0x20, 0x80, 0},
    {"no interleaved verify, no mismatch seen", ZeroInDut4, true, 0, 0x00, 0},
    {"missing chip: no part in the compare", [](Bench& b) { b.rig.RemoveChip(1); }, false, 0, 0x00, 0},
    {"invalid compare result", [](Bench& b) { b.rig.Board().Faults().compQExtra = 0x100; }, false, 0, 0x00, 0x100},
};

struct EngineFaults : ::testing::TestWithParam<FaultCase> {};

TEST_P(EngineFaults, AreReportedAsTheDriverReadsThem)
{
    const FaultCase& c = GetParam();
    Bench b;
    c.setup(b);
    b.EngineSetup(c.config);
    const std::vector<u8> data = Pattern(11);
    if (!c.program) {
        for (int d = 0; d < 4; ++d)
            b.Poke(d, kRow, data);
    }
    b.FirstBuffer(data);
    const u32 rows[4] = {kRow, kRow, kRow, kRow};
    b.AddressSet(0, rows);
    BusWrite32(SM_BRAM_ADDR, 0);
    b.Start(c.program ? 0x100 : 0x200, nand::kPageBytes);
    u32 last = 0;
    b.PollCtrl(c.program ? 1000001 : 100001, &last);
    EXPECT_EQ(last & 0xFF, c.ctrlLow);
    EXPECT_EQ(BusRead32(SM_COMP_Q), c.compQ);
    b.EngineReset();
    EXPECT_EQ(BusRead32(SM_CTRL), 0u);
    EXPECT_EQ(BusRead32(SM_COMP_Q), c.compQ); // only the injected part stays
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return "case" + std::to_string(i.index); });

TEST(Engine, StuckDutTimesOutAfterTheEnginesOwnPatience)
{
    Bench b;
    b.rig.SetTiming(RigTiming_E::TYPICAL);
    b.rig.Chip(1).AddFault(FaultRule::StuckBusy(ChipOp_E::PROGRAM));
    b.EngineSetup();
    const u32 rows[4] = {kRow, kRow, kRow, kRow};
    b.AddressSet(0, rows);
    b.FirstBuffer(Pattern(2));
    BusWrite32(SM_BRAM_ADDR, 0);
    const u64 t0 = NowNs();
    b.Start(0x100, nand::kPageBytes);
    while (BusRead32(SM_CTRL) & 1) {
    }
    const u64 took = NowNs() - t0;
    const u64 timeout = b.rig.Board().Config().engineTimeoutNs;
    EXPECT_GE(took, timeout);
    EXPECT_LT(took, timeout + 200000);
    EXPECT_EQ(BusRead32(SM_CTRL) & 0xF0, 0x20u);
    // The other DUTs were programmed.
    EXPECT_EQ(b.Peek(0, kRow), Pattern(2));
    EXPECT_EQ(b.Peek(3, kRow), Pattern(2));
}

TEST(Engine, HungEngineStaysBusyUntilReset)
{
    Bench b;
    b.rig.Board().Faults().engineHang = true;
    b.EngineSetup();
    b.Start(0x100, nand::kPageBytes);
    u32 last = 0;
    EXPECT_EQ(b.PollCtrl(1000001, &last), 1000002u);
    EXPECT_EQ(last & 0xFF, 0x01u);
    b.EngineReset();
    EXPECT_EQ(BusRead32(SM_CTRL), 0u);
}

TEST(Engine, RegistersReadBackAsWrittenAndStartBitsAsZero)
{
    Bench b;
    const BusAddr storage[] = {SM_CONFIG, SM_XFER, SM_DATA_MASK, SM_SWITCH_MASK, map::kSmSwitchMask2,
                               map::kSmPinRoute, map::kSmExtPin, SM_BUSYWAIT, SM_BRAM_ADDR};
    for (BusAddr a : storage) {
        BusWrite32(a, 0x2A5A3F14);
        EXPECT_EQ(BusRead32(a), 0x2A5A3F14u) << std::hex << a;
        BusWrite32(a, 0);
        EXPECT_EQ(BusRead32(a), 0u) << std::hex << a;
    }
    BusWrite32(SM_CTRL, 0x20000); // input select, as written
    EXPECT_EQ(BusRead32(SM_CTRL), 0x20000u);
    b.EngineSetup();
    b.Start(0x200, 16);
    EXPECT_EQ(BusRead32(SM_CTRL) & 0x701, 0x001u); // busy, and no start bit reads back
    b.PollCtrl(100001);
    EXPECT_EQ(BusRead32(SM_CTRL), 0x20000u);
    // A start while the engine runs is refused and reported.
    b.Start(0x200, 16);
    BusWrite32(SM_CTRL, BusRead32(SM_CTRL) | 0x200);
    EXPECT_FALSE(b.rig.Board().Violations().empty());
}

TEST(Engine, ClearSequenceLeavesEveryResultAtZero)
{
    Bench b;
    b.EngineSetup();
    std::vector<u8> page = Pattern(1);
    b.FirstBuffer(page);
    b.Start(0x200, nand::kPageBytes); // the erased page differs everywhere
    b.PollCtrl(100001);
    ASSERT_NE(BusRead32(SM_BITERR), 0u);
    // Reset, one timer count, release.
    BusWrite32(SM_CTRL, BusRead32(SM_CTRL) | 0x10000);
    const u16 t = BusRead16(map::kTCN1);
    int reads = 0;
    while (BusRead16(map::kTCN1) == t)
        ++reads;
    EXPECT_LT(reads, 100);
    BusWrite32(SM_CTRL, 0);
    BusWrite32(SM_XFER, 0);
    EXPECT_EQ(BusRead32(SM_CTRL), 0u);
    EXPECT_EQ(BusRead32(SM_COMP_Q), 0u);
    EXPECT_EQ(BusRead32(SM_BITERR), 0u);
}

TEST(Engine, NibbleCountsSaturate)
{
    struct Sat {
        u16 version;
        u8 revision;
        u32 expected;
    };
    for (const Sat& s : {Sat{0xF111, 6, 0xFFFFu}, Sat{0xF117, 1, 0xFFFFFFFFu}}) {
        Bench b(FpgaRig(s.version, s.revision));
        b.EngineSetup();
        std::vector<u8> zeros(nand::kPageBytes, 0x00);
        b.FirstBuffer(zeros, s.version == 0xF117 ? map::kTlPageRam : map::kPageRam0);
        BusWrite32(SM_BRAM_ADDR, 0);
        b.Start(0x200, nand::kPageBytes); // erased pages: every bit differs
        b.PollCtrl(100001);
        EXPECT_EQ(BusRead32(SM_BITERR), s.expected) << std::hex << s.version;
        EXPECT_EQ(BusRead32(SM_COMP_Q), 0xFu);
    }
}

} // namespace

namespace {

TEST(Engine, TakesItsPageAtTheStartWhileTheOtherBufferIsLoaded)
{
    Bench b(FpgaRig(0xF111, 6));
    b.rig.SetTiming(RigTiming_E::TYPICAL);
    b.EngineSetup();
    const u32 rows[4] = {Row(40, 0), Row(40, 0), Row(40, 0), Row(40, 0)};
    const u32 next[4] = {Row(40, 1), Row(40, 1), Row(40, 1), Row(40, 1)};
    b.FirstBuffer(Pattern(1), map::kPageRam0);
    b.AddressSet(0, rows);
    b.Start(0x100, nand::kPageBytes);
    // While it runs: the next page into the second buffer and set is what the driver does.
    b.FirstBuffer(Pattern(2), map::kPageRam1);
    b.AddressSet(1, next);
    EXPECT_TRUE(b.rig.Board().Violations().empty());
    // Overwriting the running page is not, and changes nothing of what is programmed.
    b.FirstBuffer(Pattern(3), map::kPageRam0);
    EXPECT_EQ(b.rig.Board().Violations().size(), 1u);
    b.PollCtrl(1000001);
    b.Start(0x100, nand::kPageBytes, 0x20000000 | (0x4000u << 16));
    b.PollCtrl(1000001);
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(b.Peek(d, rows[d]), Pattern(1));
        EXPECT_EQ(b.Peek(d, next[d]), Pattern(2));
    }
}

TEST(Engine, PowerLostDuringAnOperationFailsEveryDut)
{
    Bench b;
    b.rig.SetTiming(RigTiming_E::TYPICAL);
    b.EngineSetup();
    const u32 rows[4] = {kRow, kRow, kRow, kRow};
    b.AddressSet(0, rows);
    BusWrite32(SM_BRAM_ADDR, 0);
    b.Start(0x100, nand::kPageBytes);
    b.rig.Host().PowerStateSet(false);
    u32 last = 0;
    b.PollCtrl(1000001, &last);
    EXPECT_EQ(last & 0xFF, 0xF0u);
}

} // namespace
