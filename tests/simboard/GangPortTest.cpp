// The gang data port: what each DUT receives in a write, and the mismatch mask a read gives
// for a compare value, a mask and the bytes the chips return.
#include "BoardBench.h"

namespace {

using namespace boardtest;

// One row of the compare table. A bit set in mask is left out of the compare, and mismatch has bit
// d set when DUT d + 1 differs in a bit that is left. With compare 0x00C0 and mask 0xFF3E, bits 7,
// 6 and 0 count: E0 gives C0 and matches, while E1 gives C1 and 60 gives 40, so both differ.
struct CompareCase {
    const char* name;
    u16 compare, mask;
    bool perDut;        // NAND mode bit 3: each DUT compared with its own address register
    // Poked at column 1 of the page; column 0 is taken by the read that comes before the compare.
    u8 chip[4];         // the byte each chip returns
    u8 own[4];          // the per-DUT expected bytes (perDut only)
    u8 active;          // active DUTs
    // Bit d is DUT d + 1, and its byte becomes FF whatever the chip holds. That fails a compare
    // with EC but passes one with FF.
    u8 ceHigh;          // DUTs whose CE# is high
    u16 mismatch;
};

// The names contain spaces, so they serve the reader here and don't become test names.
const CompareCase kCompare[] = {
    {"every DUT matches", 0x00EC, 0xFF00, false, {0xEC, 0xEC, 0xEC, 0xEC}, {}, 0xF, 0, 0x0},
    {"one DUT differs", 0x00EC, 0xFF00, false, {0xEC, 0xED, 0xEC, 0xEC}, {}, 0xF, 0, 0x2},
    {"a whole-word compare stops at the x8 bus", 0xFFFF, 0x0000, false, {0xFF, 0xFF, 0xFF, 0xFF}, {}, 0xF, 0, 0x0},
    {"a whole-word compare still sees the low byte", 0xFFFF, 0x0000, false, {0xFF, 0xFF, 0xFF, 0xFE}, {}, 0xF, 0, 0x8},
    {"factory marks: any bit off FF", 0xFFFF, 0xFF00, false, {0xFF, 0x00, 0xFF, 0xF0}, {}, 0xF, 0, 0xA},
    {"ready wait looks at bit 6 only", 0x0040, 0xFFBF, false, {0xE0, 0xA0, 0xC0, 0x00}, {}, 0xF, 0, 0xA},
    {"status: ready, unprotected and passed", 0x00C0, 0xFF3E, false, {0xE0, 0xE1, 0x60, 0xC0}, {}, 0xF, 0, 0x6},
    {"a mask over the low byte ignores every DUT", 0x1234, 0x00FF, false, {0x00, 0x11, 0x22, 0x33}, {}, 0xF, 0, 0x0},
    {"per-DUT compare", 0x0000, 0xFF00, true, {0x11, 0x22, 0x33, 0x44}, {0x11, 0x22, 0x30, 0x44}, 0xF, 0, 0x4},
    {"per-DUT compare ignores the compare register", 0x00AA, 0xFF00, true, {0x01, 0x02, 0x03, 0x04},
     {0x01, 0x02, 0x03, 0x04}, 0xF, 0, 0x0},
    {"an inactive DUT gets no strobe and no bit", 0x00EC, 0xFF00, false, {0xEC, 0xEC, 0xEC, 0x00}, {}, 0x7, 0, 0x0},
    {"an active DUT with CE# high floats to FF", 0x00EC, 0xFF00, false, {0x00, 0xEC, 0xEC, 0xEC}, {}, 0xF, 0x1, 0x1},
    {"a floating DUT passes a blank compare", 0xFFFF, 0xFF00, false, {0x00, 0xFF, 0xFF, 0xFF}, {}, 0xF, 0x1, 0x0},
};

struct GangCompare : ::testing::TestWithParam<CompareCase> {};

// Two reads of one page: the first leaves a known byte in each DUT's data register, the second
// runs under the case's active mask, CE# levels and compare mode. Without the first read, a DUT
// that is skipped could not be told from one that was strobed.
TEST_P(GangCompare, GivesTheMismatchMaskAndTheDutBytes)
{
    const CompareCase& c = GetParam();
    Bench b;
    for (int d = 0; d < 4; ++d) {
        std::vector<u8> page(nand::kPageBytes, 0xFF);
        page[0] = static_cast<u8>(0xA0 | d); // read first, with every DUT taking part
        page[1] = c.chip[d];
        b.Poke(d, Row(1, 0), page);
    }
    b.PageRead(Row(1, 0), 0);
    // With every bit masked, the first read can't report a mismatch, though the DUTs return four
    // different bytes, A0 to A3.
    b.Compare(0, 0xFFFF);
    ASSERT_EQ(b.GangRead(), 0);

    // Must follow the first read, or an inactive DUT would miss column 0 and not hold its A0 | d
    // byte. Bits 12 to 15 are the active DUTs: active 0x7 writes 0x7000, which leaves DUT 4 out.
    BusWrite16(map::kDutControl, static_cast<u16>(c.active << 12));
    b.Pins(c.ceHigh);
    if (c.perDut) {
        for (int d = 0; d < 4; ++d)
            BusWrite16(map::kDutAddr0 + 2 * d, c.own[d]);
        BusWrite16(map::kNandMode, 0x0108);
    }
    b.Compare(c.compare, c.mask);
    EXPECT_EQ(b.GangRead(), c.mismatch);
    // For active 0x7, DUT 4 must still show 0xA3 from column 0 and not its chip byte 0x00.
    for (int d = 0; d < 4; ++d) {
        u16 expected = c.chip[d];
        if (!(c.active & (1 << d)))
            expected = static_cast<u16>(0xA0 | d); // not read: keeps the last byte
        else if (c.ceHigh & (1 << d))
            expected = 0x00FF;
        EXPECT_EQ(b.DutData(d), expected) << "DUT " << d + 1;
    }
    EXPECT_TRUE(b.rig.Board().Violations().empty());
}

// GoogleTest takes no spaces in a test name, so the table index names the case, and moving a row
// renames its test.
INSTANTIATE_TEST_SUITE_P(Cases, GangCompare, ::testing::ValuesIn(kCompare),
                         [](const ::testing::TestParamInfo<CompareCase>& i) { return "case" + std::to_string(i.index); });

// The rows lie in blocks 100, 107, 114 and 121, at pages 0 to 3, so no two DUTs share an address.
TEST(GangPort, AddressCyclesCarryEachDutsOwnByte)
{
    Bench b;
    u32 rows[4];
    for (int d = 0; d < 4; ++d) {
        rows[d] = Row(100 + 7 * d, d);
        std::vector<u8> page(nand::kPageBytes, 0xFF);
        page[5] = static_cast<u8>(0x10 + d);
        b.Poke(d, rows[d], page);
    }
    b.PageReadPerDut(rows, 5);
    b.Compare(0x0010, 0xFF00);
    // A DUT that read an erased page would also differ from 0x10, so the mask alone doesn't prove
    // that its row was right. The bytes checked next do.
    EXPECT_EQ(b.GangRead(), 0xE); // only DUT 1 holds 0x10
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(b.DutData(d), 0x10 + d);
    // The address enable register back at 0: every DUT takes the written byte again.
    EXPECT_EQ(BusRead16(map::kAddrEnable), 0);
}

TEST(GangPort, PerSocketDataCyclesProgramEachDutsByte)
{
    Bench b;
    b.Cmd(0x80);
    for (u8 a : {0, 0, 0x40, 0})
        b.Addr(a); // block 1, page 0
    for (int i = 0; i < 3; ++i) {
        // The bytes run on from column to column: i = 1 and d = 2 give 0x36 for DUT 3, so a
        // swapped DUT or a lost cycle shows up in the page.
        for (int d = 0; d < 4; ++d)
            BusWrite16(map::kDutAddr0 + 2 * d, static_cast<u16>(0x30 + 4 * i + d));
        BusWrite16(map::kAddrEnable, 0xFFFF);
        // The 0 written here is just the strobe. While the enable register is set, each DUT takes
        // the byte from its own address register.
        BusWrite16(map::kGangPort, 0);
        BusWrite16(map::kAddrEnable, 0);
    }
    BusWrite16(map::kGangPort, 0x5A); // a plain data cycle: every DUT the same byte
    b.Cmd(0x10);
    for (int d = 0; d < 4; ++d) {
        const std::vector<u8> page = b.Peek(d, Row(1, 0));
        EXPECT_EQ(page[0], 0x30 + d);
        EXPECT_EQ(page[1], 0x34 + d);
        EXPECT_EQ(page[2], 0x38 + d);
        EXPECT_EQ(page[3], 0x5A);
        EXPECT_EQ(page[4], 0xFF);
    }
}

// A write with pin configuration bit 0x40 set must not clock the chips. If it did, the read after
// it would not return column 0.
TEST(GangPort, DrivenBusReachesNoChip)
{
    RigOptions o;
    o.traceNand = true;
    Bench b(o);
    std::vector<u8> page(nand::kPageBytes, 0xFF);
    page[0] = 0x12;
    page[1] = 0x34;
    b.Poke(2, Row(3, 0), page);
    b.PageRead(Row(3, 0), 0);
    const size_t mark = b.rig.Trace().cycles.size();
    // As before a mark read: the data bus driven high, then one read.
    BusWrite32(map::kPinConfig, BusRead32(map::kPinConfig) | 0x40);
    BusWrite16(map::kGangPort, 0xFFFF);
    BusWrite32(map::kPinConfig, BusRead32(map::kPinConfig) & ~0x40u);
    b.Compare(0x0012, 0xFF00);
    EXPECT_EQ(b.GangRead() & 0x4, 0);
    EXPECT_EQ(b.DutData(2), 0x12);
    // The driven write is traced as a bare D. DUT 3 then reads 12 and matches, while the other
    // three hold erased pages and read FF, hence the mask B.
    EXPECT_EQ(b.rig.CycleText(mark, 0x4), "D\nR 12 m=B\n");
    EXPECT_TRUE(b.rig.Chip(2).Violations().empty());
}

// Pins 0x30 raises both latch lines. The write counts as exactly one violation and reaches the
// chip neither as a command nor as an address.
TEST(GangPort, CleAndAleTogetherAreRefused)
{
    Bench b;
    b.Pins(0x30);
    BusWrite16(map::kGangPort, 0xFF);
    b.Pins(0);
    ASSERT_EQ(b.rig.Board().Violations().size(), 1u);
    EXPECT_NE(b.rig.Board().Violations()[0].find("CLE and ALE"), std::string::npos);
    EXPECT_EQ(b.rig.Chip(0).Counters().commandCycles, 0u);
    EXPECT_EQ(b.rig.Chip(0).Counters().addressCycles, 0u);
}

// Power needs both the relay closed and the first supply at 330; 250 and 500 fail even with the
// relay closed.
TEST(GangPort, UnpoweredSocketsFloat)
{
    struct PowerCase {
        u16 supply1;
        bool relay;
        bool powered;
    };
    const PowerCase cases[] = {{330, true, true}, {330, false, false}, {250, true, false}, {500, true, false}};
    for (const PowerCase& pc : cases) {
        Bench b;
        b.rig.Board().SuppliesCommitted(pc.supply1, 800, 300);
        b.rig.Board().PowerRelaySet(pc.relay);
        EXPECT_EQ(b.rig.Board().SocketsPowered(), pc.powered) << pc.supply1 << " " << pc.relay;
        b.Cmd(0x90);
        b.Addr(0);
        // The first ID byte of a powered chip is EC. A floating socket reads FF, so all four bits
        // come up when there is no power.
        b.Compare(0x00EC, 0xFF00);
        EXPECT_EQ(b.GangRead(), pc.powered ? 0x0 : 0xF) << pc.supply1 << " " << pc.relay;
    }
}

// Bits 8 and up of the DUT control register pick the DUT whose byte is returned, counted from 0,
// but a read strobes all active DUTs. Their columns therefore move together: after two reads of
// DUT 3, DUT 1 returns column 2, which is 0x12.
TEST(SingleSocketPort, ReturnsTheReadDutAndKeepsEveryColumnInStep)
{
    Bench b;
    for (int d = 0; d < 4; ++d) {
        std::vector<u8> page(nand::kPageBytes, 0xFF);
        for (int i = 0; i < 8; ++i)
            page[i] = static_cast<u8>(0x10 * (d + 1) + i);
        b.Poke(d, Row(9, 1), page);
    }
    b.PageRead(Row(9, 1), 0);
    BusWrite16(map::kDutControl, 0xF000 | (2 << 8)); // read DUT 3
    EXPECT_EQ(BusRead16(map::kSinglePort), 0x30);
    EXPECT_EQ(BusRead16(map::kSinglePort), 0x31);
    BusWrite16(map::kDutControl, 0xF000 | (0 << 8));
    EXPECT_EQ(BusRead16(map::kSinglePort), 0x12);
    // The read DUT not taking part: the bus floats.
    BusWrite16(map::kDutControl, 0xE000 | (0 << 8));
    EXPECT_EQ(BusRead16(map::kSinglePort), 0x00FF);
    BusWrite16(map::kDutControl, 0xF000 | (1 << 8));
    // Four reads came before, including the one that floated, so DUT 2 is at column 4: 0x20 + 4.
    EXPECT_EQ(BusRead16(map::kSinglePort), 0x24); // DUT 2 was strobed by every read before
}

} // namespace
