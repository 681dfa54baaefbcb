// The NAND trace of the gang port: each cycle names the DUTs that were strobed and the byte
// each DUT received or put on the bus, including sockets that only float.
#include "BoardBench.h"

#include <cctype>
#include <string>

namespace {

using namespace boardtest;

const NandCycle& LastCycle(Bench& b)
{
    EXPECT_FALSE(b.rig.Trace().cycles.empty());
    return b.rig.Trace().cycles.back();
}

TEST(PortTrace, AddressCycleRecordsEachDutsOwnByte)
{
    RigOptions o;
    o.traceNand = true;
    Bench b(o);
    b.Cmd(0x00);
    const u16 bytes[4] = {0x11, 0x22, 0x33, 0x44};
    const size_t mark = b.rig.Trace().cycles.size();
    b.AddrPerDut(bytes);
    ASSERT_EQ(b.rig.Trace().cycles.size(), mark + 1);
    const NandCycle& c = b.rig.Trace().cycles[mark];
    EXPECT_EQ(c.kind, CycleKind_E::ADDRESS);
    EXPECT_EQ(c.duts, 0xF);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(c.value[d], bytes[d]) << "DUT " << d + 1;
}

struct ReadTraceCase {
    const char* name;
    u8 active;   // active DUTs
    u8 ceHigh;   // DUTs whose CE# is high
    int removed; // DUT whose socket is empty, -1: none
    u8 duts;     // strobed DUTs in the record
    u8 value[4]; // each DUT's byte in the record
    u16 mismatch;
};

// The chips hold 0xA1..0xA4 at column 1; the compare value is 0xA2.
const ReadTraceCase kReadTrace[] = {
    {"every DUT drives", 0xF, 0, -1, 0xF, {0xA1, 0xA2, 0xA3, 0xA4}, 0xD},
    {"an active DUT with CE# high floats", 0xF, 0x1, -1, 0xE, {0xFF, 0xA2, 0xA3, 0xA4}, 0xD},
    {"an inactive DUT leaves nothing", 0x7, 0, -1, 0x7, {0xA1, 0xA2, 0xA3, 0x00}, 0x5},
    {"an empty active socket floats", 0xF, 0, 2, 0xB, {0xA1, 0xA2, 0xFF, 0xA4}, 0xD},
};

struct PortReadTrace : ::testing::TestWithParam<ReadTraceCase> {};

TEST_P(PortReadTrace, RecordsStrobedDutsAndEveryBusByte)
{
    const ReadTraceCase& t = GetParam();
    RigOptions o;
    o.traceNand = true;
    Bench b(o);
    for (int d = 0; d < 4; ++d) {
        std::vector<u8> page(nand::kPageBytes, 0xFF);
        page[1] = static_cast<u8>(0xA1 + d);
        b.Poke(d, Row(2, 0), page);
    }
    b.PageRead(Row(2, 0), 0);
    b.Compare(0xFFFF, 0xFF00);
    ASSERT_EQ(b.GangRead(), 0); // column 0, every DUT taking part
    if (t.removed >= 0)
        b.rig.RemoveChip(t.removed);
    BusWrite16(map::kDutControl, static_cast<u16>(t.active << 12));
    b.Pins(t.ceHigh);
    b.Compare(0x00A2, 0xFF00);
    EXPECT_EQ(b.GangRead(), t.mismatch);
    const NandCycle& c = LastCycle(b);
    EXPECT_EQ(c.kind, CycleKind_E::DATA_OUT);
    EXPECT_EQ(c.duts, t.duts);
    EXPECT_EQ(c.result, t.mismatch);
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(c.value[d], t.value[d]) << "DUT " << d + 1;
        if (t.active & (1 << d)) {
            EXPECT_EQ(b.DutData(d), t.value[d]) << "DUT " << d + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PortReadTrace, ::testing::ValuesIn(kReadTrace),
                         [](const ::testing::TestParamInfo<ReadTraceCase>& i) {
                             std::string n;
                             for (const char* p = i.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

} // namespace
