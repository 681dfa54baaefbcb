// The rig as a whole: the module loads on it, its hardware services find the board in the
// module's own process, and a board they cannot place ends the handshake with the reason.
#include "BoardBench.h"

#include "LM_Phapi.h"
#include "rig/RigModule.h"

namespace {

using namespace boardtest;

// A board type set in the rig's options, and whether the module's handshake accepts it.
struct ModuleCase {
    int boardType;
    bool loads;
};

class RigWithModule : public ::testing::TestWithParam<ModuleCase> {};

// Loads the module on a rig with the given board type. On success it must also have queried the
// host's settings and must unload again. On failure Load returns null and puts the reason in
// error, and there is nothing to unload. Either way the board must have seen no violation.
TEST_P(RigWithModule, HandshakeFindsTheBoardOrSaysWhy)
{
    const ModuleCase& c = GetParam();
    RigOptions o;
    o.boardType = c.boardType;
    SimRig rig(o);
    // A static flag outlives the rig, so a value left by an earlier case has to be cleared before
    // Load.
    LM_Phapi::m_initialized = false; // a fresh controller: the services look at the board again
    RigModule module(rig);
    std::string error;
    TWAlgorithm* alg = module.Load(&error);
    if (c.loads) {
        EXPECT_NE(alg, nullptr) << error;
        EXPECT_TRUE(rig.Host().WasQueried("Debug Messages in Eventlog"));
        EXPECT_TRUE(module.Unload(&error)) << error;
    } else {
        EXPECT_EQ(alg, nullptr);
        EXPECT_NE(error.find("unable to determine Controller Board type"), std::string::npos) << error;
    }
    EXPECT_TRUE(rig.Board().Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(BoardTypes, RigWithModule,
                         ::testing::Values(ModuleCase{1, true}, ModuleCase{2, true}, ModuleCase{0, false}),
                         [](const ::testing::TestParamInfo<ModuleCase>& i) {
                             return "board" + std::to_string(i.param.boardType);
                         });

// A rig with no bench around it, so nothing has powered the sockets or written to a chip yet.
TEST(Rig, DefaultsAreFourIdleChipsOnAnF117)
{
    SimRig rig;
    EXPECT_EQ(rig.Board().Config().fpgaVersion, 0xF117);
    EXPECT_EQ(rig.Board().Config().fpgaRevision, 1);
    EXPECT_EQ(rig.Board().ActiveMask(), 0xF);
    for (int d = 0; d < 4; ++d) {
        EXPECT_TRUE(rig.Chip(d).Present());
        EXPECT_TRUE(rig.Chip(d).FactoryBadBlocks().empty());
        EXPECT_EQ(rig.Chip(d).StorageBytes(), 0u);
    }
    EXPECT_FALSE(rig.Board().SocketsPowered()) << "power comes with the module's power-up";
    RigOptions o;
    // Bits 0 and 2 are DUT 1 and DUT 3, so Chip(1), which is DUT 2, is absent.
    o.chips = 0x5;
    SimRig two(o);
    EXPECT_EQ(two.Board().ActiveMask(), 0x5);
    EXPECT_FALSE(two.Chip(1).Present());
}

// The second argument of CycleText picks the DUT by its bit. Commands read the same in both views,
// while the last address cycle shows 40 for DUT 1 and 00 for DUT 4.
TEST(Rig, CycleTextShowsEachDutsView)
{
    RigOptions o;
    o.traceNand = true;
    Bench b(o);
    b.Cmd(0x90);
    b.Addr(0x00);
    b.Compare(0x00EC, 0xFF00);
    b.GangRead();
    b.Cmd(0x60);
    const u16 own[4] = {0x40, 0x80, 0xC0, 0x00};
    b.AddrPerDut(own);
    EXPECT_EQ(b.rig.CycleText(0, 0x1), "C 90\nA 00\nR EC m=0\nC 60\nA 40\n");
    EXPECT_EQ(b.rig.CycleText(0, 0x8), "C 90\nA 00\nR EC m=0\nC 60\nA 00\n");
    for (int d = 0; d < 4; ++d)
        EXPECT_TRUE(b.rig.Chip(d).Violations().empty());
}

} // namespace

namespace {

// The mask goes from 0xF to 0xB to 0xA to 0xE. Setting state 1 brings back DUT 3 alone; DUT 1
// stays out after its failure.
TEST(Rig, HostSocketStatesReachTheActiveMask)
{
    SimRig rig;
    rig.Host().SocketStateSet(4, 2); // socket 2 is DUT 3
    EXPECT_EQ(rig.Board().ActiveMask(), 0xB);
    // The 0x01 is a mask and means DUT 1, unlike SocketStateSet, which takes a socket index from
    // 0.
    rig.Host().SocketFailReport(AlgorithmTypes::DEV_OP_E(3), 0x01, 0, 0);
    EXPECT_EQ(rig.Board().ActiveMask(), 0xA);
    rig.Host().SocketStateSet(1, 2);
    EXPECT_EQ(rig.Board().ActiveMask(), 0xE);
}

// Reading a region the chosen FPGA doesn't have throws SimFault.
TEST(Rig, AnotherFpgaMapsItsOwnRegions)
{
    SimRig rig;
    rig.SetFpga(0x0008, 0);
    EXPECT_EQ(BusRead32(map::kFpgaVersion), 0x0008u);
    EXPECT_THROW(BusRead32(map::kSmCtrl), SimFault) << "a standard FPGA has no engine";
    rig.SetFpga(0xF111, 6);
    // The revision sits in the top byte, above the version: 6 and 0xF111 read as 0x0600F111.
    EXPECT_EQ(BusRead32(map::kFpgaVersion), 0x0600F111u);
    EXPECT_NO_THROW(BusRead32(map::kPageRam1));
    EXPECT_THROW(BusRead32(map::kTlPageRam), SimFault);
    EXPECT_THROW(BusRead32(map::kBitErrRam), SimFault);
}

// With gating off, DUT 4 still gets its strobes while its active bit is 0.
TEST(GangPort, WithoutActiveGatingCeAloneDecidesWhoIsStrobed)
{
    Bench b;
    b.rig.Board().MutableConfig().gateByActiveMask = false;
    BusWrite16(map::kDutControl, 0x7000); // DUT 4 not active, its CE# low
    const u64 before = b.rig.Chip(3).Counters().commandCycles;
    b.Cmd(0x90);
    b.Addr(0);
    EXPECT_EQ(b.rig.Chip(3).Counters().commandCycles, before + 1);
    // Comparing with 0 makes each chip's EC differ, so a missing bit 3 can only mean that DUT 4
    // was not counted. Its data register holding EC shows that it was read all the same.
    b.Compare(0x0000, 0xFF00);
    EXPECT_EQ(b.GangRead(), 0x7) << "the compare still counts only the active DUTs";
    EXPECT_EQ(b.DutData(3), 0xEC);
}

} // namespace

namespace {

TEST(Rig, BusTraceRecordsEachAccess)
{
    RigOptions o;
    o.traceBus = true;
    Bench b(o);
    b.Cmd(0x70);
    // Drops the accesses of the bench set-up and the command, so the entries can be checked from
    // index 0.
    b.rig.Trace().Clear();
    BusWrite16(map::kCompare, 0x12E0);
    BusRead16(map::kGangPort);
    const u32 word = 0x11223344;
    platform::BusCopyToRam(map::kTlPageRam + 8, &word, 4);
    const std::vector<BusTraceEntry>& t = b.rig.Trace().busAccesses;
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].address, map::kCompare);
    EXPECT_TRUE(t[0].write);
    EXPECT_EQ(t[0].width, 2);
    EXPECT_EQ(t[0].value, 0x12E0u);
    EXPECT_EQ(t[1].address, map::kGangPort);
    EXPECT_FALSE(t[1].write);
    // A gang read is recorded with the mismatch mask it returned, not with the chips' data.
    EXPECT_EQ(t[1].value, 0u) << "every chip's status is E0";
    EXPECT_EQ(t[2].address, map::kTlPageRam + 8);
    // A block copy is a single entry with width 0, and its value is the byte count, not the word
    // copied.
    EXPECT_EQ(t[2].width, 0);
    EXPECT_EQ(t[2].value, 4u);
    EXPECT_GE(t[1].timeNs - t[0].timeNs, b.rig.Board().Config().portAccessNs);
}

} // namespace
