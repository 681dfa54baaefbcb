// The engine driver's detection and self-tests run against the simulated board: every FPGA
// generation the board offers passes them, and each injected board fault makes them fail as
// they should.
#include "BoardBench.h"

#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "host/HostError.h"

#include <memory>

namespace {

using namespace boardtest;

struct DriverRun {
    bool raised = false;
    HostError error;
    bool speedUp = false;
};

// Registers the rig's host with the hardware services and initialises the driver.
DriverRun InitializeDriver(Bench& b)
{
    DriverRun out;
    try {
        LM_Phapi::LMRegisterAPI(&b.rig.Host());
        theLM_Phapi.Initialize();
        std::unique_ptr<NANDHardwareAPI> drv(new NANDHardwareAPI);
        drv->Initialize(&b.rig.Host(), true);
        out.speedUp = drv->SpeedUpInstalled();
    } catch (const HostError& e) {
        out.raised = true;
        out.error = e;
    }
    return out;
}

struct GenerationCase {
    u16 version;
    u8 revision;
    u32 error;          // 0: accepted
    const char* message;
    bool speedUp;
};

const GenerationCase kGenerations[] = {
    {0x0007, 0, 553, "wrong FPGA version", false},
    {0x0008, 0, 0, "", false},
    {0xF019, 0, 0, "", false},
    {0xF110, 2, 32, "obsolete FPGA revision 0x2", false},
    {0xF110, 3, 0, "", true},
    {0xF111, 4, 0, "", true},
    {0xF111, 6, 0, "", true},
    {0xF116, 0, 0, "", true},
    {0xF112, 1, 32, "obsolete FPGA revision 0x1", false},
    {0xF112, 2, 0, "", true},
    {0xF117, 1, 0, "", true},
    {0xF117, 0, 0, "", true},
};

struct DriverGenerations : ::testing::TestWithParam<GenerationCase> {};

TEST_P(DriverGenerations, PassTheSelfTestsOrAreRefused)
{
    const GenerationCase& c = GetParam();
    Bench b(FpgaRig(c.version, c.revision));
    const DriverRun r = InitializeDriver(b);
    if (c.error) {
        ASSERT_TRUE(r.raised);
        EXPECT_EQ(r.error.code, c.error);
        EXPECT_EQ(r.error.message, c.message);
    } else {
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(r.speedUp, c.speedUp);
    }
    EXPECT_TRUE(b.rig.Board().Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, DriverGenerations, ::testing::ValuesIn(kGenerations),
                         [](const ::testing::TestParamInfo<GenerationCase>& i) {
                             char n[32];
                             std::snprintf(n, sizeof n, "v%04X_r%u", i.param.version, i.param.revision);
                             return std::string(n);
                         });

struct SelfTestFault {
    const char* name;
    u16 version;
    u8 revision;
    int registerReadback;
    BusAddr stuckAt; // 0: none
    const char* message;
};

const SelfTestFault kSelfTestFaults[] = {
    {"compare", 0xF111, 6, 1, 0, "FPGARegisterTest failed - code 1\n"},
    {"address1", 0xF111, 6, 2, 0, "FPGARegisterTest failed - code 2\n"},
    {"address4", 0xF111, 6, 5, 0, "FPGARegisterTest failed - code 5\n"},
    {"enable", 0xF117, 1, 6, 0, "FPGARegisterTest failed - code 6\n"},
    {"register9", 0xF117, 1, 7, 0, "FPGARegisterTest failed - code 7\n"},
    {"pageRam", 0xF111, 6, 0, map::kPageRam0 + 0x123, "Reset to solve: BRAM failed - code 1"},
    {"secondRam", 0xF111, 6, 0, map::kPageRam1 + 0x1FFF, "Reset to solve: BRAM failed - code 2"},
    {"addressRam", 0xF116, 0, 0, map::kAddrRam + 0x11, "Reset to solve: BRAM failed - code 51"},
    {"streamRam", 0xF117, 1, 0, map::kTlPageRam + 0x47FF, "Reset to solve: BRAM failed - code 2"},
};

struct DriverSelfTestFaults : ::testing::TestWithParam<SelfTestFault> {};

TEST_P(DriverSelfTestFaults, FailTheSelfTest)
{
    const SelfTestFault& c = GetParam();
    Bench b(FpgaRig(c.version, c.revision));
    b.rig.Board().Faults().registerReadback = c.registerReadback;
    if (c.stuckAt)
        b.rig.Board().Faults().stuckBits.push_back({c.stuckAt, 5, true});
    const DriverRun r = InitializeDriver(b);
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 32u);
    EXPECT_EQ(r.error.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(Table, DriverSelfTestFaults, ::testing::ValuesIn(kSelfTestFaults),
                         [](const ::testing::TestParamInfo<SelfTestFault>& i) { return std::string(i.param.name); });

TEST(MemoryController, BoardTypesAsTheHardwareServicesFindThem)
{
    struct BoardCase {
        int type;
        bool patch;
        bool raised;
    };
    for (const BoardCase& c : {BoardCase{1, false, false}, BoardCase{1, true, false}, BoardCase{2, false, false},
                               BoardCase{0, false, true}}) {
        RigOptions o;
        o.boardType = c.type;
        Bench b(o);
        b.rig.Board().SetBoardType(c.type, c.patch);
        const DriverRun r = InitializeDriver(b);
        EXPECT_EQ(r.raised, c.raised) << "board " << c.type;
        if (c.raised) {
            EXPECT_EQ(r.error.code, 37u);
            EXPECT_EQ(r.error.message, "unable to determine Controller Board type");
            continue;
        }
        const BusAddr orReg = c.type == 1 ? map::kOR3 : map::kOR0;
        const u32 v = BusRead32(orReg);
        EXPECT_EQ((v >> 4) & 0xF, 3u) << "the detected wait states restored";
        EXPECT_EQ(v & 0x8000, 0u) << "the chip select set-up patched";
    }
}

TEST(MemoryController, TimerCountsMicrosecondsOfVirtualTime)
{
    Bench b;
    const u16 t0 = BusRead16(map::kTCN1);
    sim::AdvanceNs(65536ull * 1000 + 5000);
    const u16 t1 = BusRead16(map::kTCN1);
    EXPECT_EQ(static_cast<u16>(t1 - t0), 5u); // it wraps at 16 bits
}

} // namespace
