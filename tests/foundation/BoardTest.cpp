// Board detection through the memory controller, the FPGA's wait states, the socket masks and
// modes in the FPGA registers, and initialisation.
#include "ServicesRig.h"

#include <string>
#include <vector>

namespace foundation {
namespace {

using sim::map::kOR0;
using sim::map::kOR3;

// Drives the board and socket services through registers on a simulated bus and checks the values
// they leave there. A test first loads the chip selects, then registers a host; registration
// detects the board, caches register addresses and runs the init callbacks. Because initialisation
// happens once per reset, table-driven detection tests call ResetServices before they load the
// next case. The Sockets fixture does the registration in SetUp, so its tests start from an
// initialised board 1 and only seed the registers they study. Refused calls are caught with
// RaisedBy, and the registers are then read again to show that nothing was written.
typedef ServicesRig Board;

TEST_F(Board, TypeAndWaitStatesComeFromTheChipSelectThatHoldsTheFpga)
{
    // The FPGA is recognised by 0xFA4 in the top 12 bits of a base register: on CS3 that gives
    // type 1, on CS0 type 2. Wait states are bits 4 to 7 of the same chip select's option
    // register, so 0xFFFF0F50 gives 5 and 0xFFF000A0 gives 10. The other option register holds a
    // different value where that could expose a mix-up.
    struct Case {
        const char* what;
        u32 br0, or0, br3, or3;
        int type, ws;
    } cases[] = {
        {"FPGA on CS3", 0x00000001, 0x000000A0, 0xFA400001, 0xFFFF0F50, 1, 5},
        {"FPGA on CS0", 0xFA400801, 0xFFF000A0, 0xFC000001, 0x00000050, 2, 10},
        {"both match: CS3 wins", 0xFA400001, 0x000000A0, 0xFA400001, 0x00000030, 1, 3},
        {"only the top 12 bits count", 0x00000000, 0, 0xFA4FFFFF, 0xFFFFFFFF, 1, 15},
        {"wait states 0", 0xFA400000, 0xFFFFFF0F, 0x00000000, 0, 2, 0},
    };
    for (const Case& c : cases) {
        // Without the reset, the services would still count as initialised and the second case
        // would see the board type found by the first.
        ResetServices();
        SetChipSelects(c.br0, c.or0, c.br3, c.or3);
        LM_Phapi::LMRegisterAPI(&host);
        EXPECT_TRUE(LM_Phapi::m_initialized) << c.what;
        EXPECT_EQ(theLM_Phapi.m_BoardType, c.type) << c.what;
        EXPECT_EQ(theLM_Phapi.m_DetectedWaitStates, c.ws) << c.what;
    }
}

TEST_F(Board, TheLowBitsOfTheImmrAreIgnored)
{
    // The register block must still be found when the IMMR carries extra low bits; OR0 of 0x70
    // then yields 7 wait states.
    sim::Cpu().immr = sim::map::kImmrBase | 0x0034;
    SetChipSelects(0xFA400001, 0x00000070, 0, 0);
    LM_Phapi::LMRegisterAPI(&host);
    EXPECT_EQ(theLM_Phapi.m_BoardType, 2);
    EXPECT_EQ(theLM_Phapi.m_DetectedWaitStates, 7);
}

TEST_F(Board, UnknownBoardIsRefusedAndItsWaitStatesAreNeverWritten)
{
    // Near misses around 0xFA4: nothing at all, one step above and below (0xFA5, 0xFA3), and one
    // wrong digit at the top (0x0A4, 0xFB4).
    struct Case {
        u32 br0, br3;
    } cases[] = {{0, 0}, {0xFA500000, 0xFA300000}, {0x0A400000, 0xFB400000}};
    for (const Case& c : cases) {
        ResetServices();
        SetChipSelects(c.br0, 0x12345678, c.br3, 0x9ABCDEF0);
        sim::HostError e = RaisedBy([&] { LM_Phapi::LMRegisterAPI(&host); });
        // The expected error holds the code, the reported line, the file and the text, so a change
        // to the reported line fails this check too.
        ExpectError(e, 37, 240, "LM_Phapi.cpp", "unable to determine Controller Board type");
        EXPECT_FALSE(LM_Phapi::m_initialized);
        EXPECT_EQ(theLM_Phapi.m_BoardType, 0);
        // 8 is the value the services start with; a failed detection leaves it alone instead of
        // taking a field from either option register.
        EXPECT_EQ(theLM_Phapi.m_DetectedWaitStates, 8);

        e = RaisedBy([] { theLM_Phapi.SetFPGAAccessWS(3); });
        ExpectError(e, 37, 291, "LM_Phapi.cpp", "unknown Controller Board type");
        // The odd patterns in OR0 and OR3 make a stray write to either register visible after the
        // refusal.
        EXPECT_EQ(Reg32(kOR0), 0x12345678u);
        EXPECT_EQ(Reg32(kOR3), 0x9ABCDEF0u);
    }
}

TEST_F(Board, WaitStatesGoToTheFpgaChipSelect)
{
    // Only bits 4 to 7 take the new count, and on board 1 bit 15 of OR3 is cleared as well:
    // 0xFFFF8F50 with 3 becomes 0xFFFF0F30, with the debug line. Board 2 keeps that bit, so
    // 0xFFFF8050 with 9 becomes 0xFFFF8090. A count of -1 puts back the value found at detection.
    struct Case {
        const char* what;
        u32 br0, or0, br3, or3;
        int ws;
        u32 expectOr0, expectOr3;
        bool patched;
    } cases[] = {
        {"board 1", 0, 0x11111111, 0xFA400001, 0xFFFF8F50, 3, 0x11111111, 0xFFFF0F30, true},
        {"board 1, no patch needed", 0, 0, 0xFA400001, 0xFFFF7F50, 12, 0, 0xFFFF7FC0, false},
        {"board 1, restore detected", 0, 0, 0xFA400001, 0x00000050, -1, 0, 0x00000050, false},
        {"board 2 writes OR0 and never patches OR3", 0xFA400001, 0xFFFF8050, 0, 0x00008000, 9, 0xFFFF8090,
         0x00008000, false},
        {"board 2, restore detected", 0xFA400001, 0x000000A0, 0, 0, -1, 0x000000A0, 0, false},
    };
    for (const Case& c : cases) {
        ResetServices();
        SetChipSelects(c.br0, c.or0, c.br3, c.or3);
        LM_Phapi::LMRegisterAPI(&host);
        if (c.ws == -1) // something else first, so that the restore has work to do
            theLM_Phapi.SetFPGAAccessWS(1);
        // Clears the output of registration and of the preparatory call, so the patch message can
        // only come from the call under test.
        sim::DebugClear();
        theLM_Phapi.SetFPGAAccessWS(c.ws);
        EXPECT_EQ(Reg32(kOR0), c.expectOr0) << c.what;
        EXPECT_EQ(Reg32(kOR3), c.expectOr3) << c.what;
        const bool said = sim::DebugText().find("LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n") !=
            std::string::npos;
        EXPECT_EQ(said, c.patched) << c.what;
    }
}

TEST_F(Board, WaitStatesOutsideTheFieldAreRefused)
{
    RegisterOnBoard1();
    // The field has four bits, so 16 is the first count that does not fit. -2 is refused although
    // -1 is accepted, because only -1 means restore.
    for (int ws : {16, -2, 1000}) {
        ExpectError(RaisedBy([&] { theLM_Phapi.SetFPGAAccessWS(ws); }), 39, 298, "LM_Phapi.cpp", nullptr);
        EXPECT_EQ(Reg32(kOR3), kBoard1OR3) << ws;
    }
    // A restore checks the remembered count as well: with 16 stored there, -1 raises the same code
    // from a different line and OR3 keeps its value.
    theLM_Phapi.m_DetectedWaitStates = 16;
    ExpectError(RaisedBy([] { theLM_Phapi.SetFPGAAccessWS(-1); }), 39, 320, "LM_Phapi.cpp", nullptr);
    EXPECT_EQ(Reg32(kOR3), kBoard1OR3);
}

TEST_F(Board, InitializeCachesTheHostsAddressesAndReadsTheDebugSetting)
{
    // The setting has to be in place before registration, because initialisation is when it is
    // read.
    host.SetValue("Debug Messages in Eventlog", 0);
    RegisterOnBoard1();
    using namespace sim::map;
    EXPECT_EQ(platform::BusAddrOf(theLM_Phapi.m_DutCtrlReg_p), kDutControl);
    EXPECT_EQ(platform::BusAddrOf(theLM_Phapi.m_ModeReg_p), kMode);
    EXPECT_EQ(platform::BusAddrOf(theLM_Phapi.m_NandModeReg_p), kNandMode);
    EXPECT_EQ(platform::BusAddrOf(theLM_Phapi.m_FpgaVerReg_p), kFpgaVersion);
    EXPECT_EQ(platform::BusAddrOf(theLM_Phapi.m_OscCtrlReg_p), RegisterAddress(8));
    EXPECT_EQ(platform::BusAddrOf(theLM_Phapi.m_OscFreqReg_p), RegisterAddress(21));
    // The scope register sits at offset 0x000C in the same 64 KB block as the DUT control
    // register, so its address is derived from that one.
    EXPECT_EQ(platform::BusAddrOf(theLM_Phapi.m_ScopeReg_p), (kDutControl & 0xFFFF0000u) | 0x000Cu);
    EXPECT_EQ(platform::BusAddrOf(theLM_Phapi.m_SingleSktBase_p), kSinglePort);
    EXPECT_EQ(platform::BusAddrOf(theLM_Phapi.m_GangSktBase_p), kGangPort);
    EXPECT_EQ(platform::BusAddrOf(theLM_Phapi.m_CompareReg_p), kCompare);
    EXPECT_EQ(platform::BusAddrOf(theLM_Phapi.m_MaskReg_p), kCompareMask);
    // Checking the query as well shows that the host was really asked; a flag that merely started
    // out false would pass the next check alone.
    EXPECT_TRUE(host.WasQueried("Debug Messages in Eventlog"));
    EXPECT_FALSE(theLM_Phapi.m_DebugToEvtLog);
    // GoogleTest evaluates the streamed text only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
}

TEST_F(Board, RegistrationInitialisesOnceAndANullHostIsIgnored)
{
    // A null host is ignored both before and after a real one: here nothing is set up, and at the
    // end the second host stays registered.
    LM_Phapi::LMRegisterAPI(nullptr);
    EXPECT_EQ(LM_Phapi::m_flashapi_p, nullptr);
    EXPECT_FALSE(LM_Phapi::m_initialized);

    RegisterOnBoard1();
    sim::SimHost other;
    LM_Phapi::LMRegisterAPI(&other);
    EXPECT_EQ(LM_Phapi::m_flashapi_p, &other);
    EXPECT_TRUE(other.SettingQueries().empty()); // not initialised again
    LM_Phapi::LMRegisterAPI(nullptr);
    EXPECT_EQ(LM_Phapi::m_flashapi_p, &other);
}

TEST_F(Board, BeforeAnyHostTheLazyEntriesTouchNothing)
{
    // Comparing the bus access count before and after proves that these calls returned without
    // even a read, which their zero and null results could not show.
    const u64 accesses = bus.accessCount;
    EXPECT_EQ(::ActiveDUTMaskGet(), 0);
    EXPECT_EQ(::ActiveSocketMaskGet(), 0);
    ::ScopePinSet(true);
    EXPECT_EQ(::SingleSktBaseAddrGet(), nullptr);
    EXPECT_EQ(::GangSktBaseAddrGet(), nullptr);
    EXPECT_EQ(SysEvtChk(), 0);
    theLM_Phapi.SetGangSktMode(3);
    theLM_Phapi.OSC_Control_A31(true, static_cast<AlgorithmTypes::OSC_FREQ_E>(1));
    EXPECT_EQ(theLM_Phapi.FPGAVerGet(), 0);
    EXPECT_EQ(bus.accessCount, accesses);
    EXPECT_FALSE(LM_Phapi::m_initialized);
}

int g_calls[3];
void Callback0() { ++g_calls[0]; }
void Callback2() { ++g_calls[2]; }

TEST_F(Board, InitCallbacksRunInOrderAndTheListHoldsTen)
{
    // Slot 1 gets a null callback, which still uses up a place and prints its number. The
    // callbacks are added before registration because initialisation is what runs them.
    g_calls[0] = g_calls[1] = g_calls[2] = 0;
    LM_Phapi::InitCallbackSet(Callback0);
    LM_Phapi::InitCallbackSet(nullptr); // announced, not called
    LM_Phapi::InitCallbackSet(Callback2);
    RegisterOnBoard1();
    EXPECT_EQ(g_calls[0], 1);
    EXPECT_EQ(g_calls[2], 1);
    const std::string& dbg = sim::DebugText();
    size_t p0 = dbg.find("LM_Phapi: InitializeCallBack_0\n");
    size_t p1 = dbg.find("LM_Phapi: InitializeCallBack_1\n");
    size_t p2 = dbg.find("LM_Phapi: InitializeCallBack_2\n");
    // npos is the largest size_t, so with p2 found, the two ordering checks below also prove that
    // p0 and p1 were found.
    ASSERT_NE(p2, std::string::npos);
    EXPECT_LT(p0, p1);
    EXPECT_LT(p1, p2);

    // Three slots are already taken, so this fills the list exactly. The next call passes
    // Callback2, so if it overwrote the last slot the final check would see it.
    for (int i = 3; i < LM_Phapi::MAX_INIT_CALLBACKS; ++i)
        LM_Phapi::InitCallbackSet(Callback0);
    EXPECT_EQ(dbg.find("Max exceeded"), std::string::npos);
    LM_Phapi::InitCallbackSet(Callback2);
    EXPECT_NE(sim::DebugText().find("LM_Phapi::InitCallbackSet: Max exceeded\n"), std::string::npos);
    EXPECT_EQ(LM_Phapi::nNumInitCB, LM_Phapi::MAX_INIT_CALLBACKS);
    EXPECT_EQ(LM_Phapi::InitializeCallBacks[LM_Phapi::MAX_INIT_CALLBACKS - 1], &Callback0);
}

// ---- Socket masks and modes ----------------------------------------------------------------

struct Sockets : ServicesRig {
    // Registering in SetUp means that a failed assertion in RegisterOnBoard1 makes GoogleTest skip
    // the test body; called from a body, it would only leave the helper.
    void SetUp() override
    {
        ServicesRig::SetUp();
        RegisterOnBoard1();
    }
};

TEST_F(Sockets, DutMaskReadsAsTheReversedSocketMask)
{
    // The DUT mask is the top four bits of the control register, and the socket mask is the same
    // four bits in reverse order: 0xE000 gives 1110, hence 0xE, and reversed 0111, hence 0x7.
    struct Case {
        u16 dutCtrl;
        u16 dutMask, socketMask;
    } cases[] = {
        {0x3000, 0x3, 0xC}, // DUTs 1 and 2 are sockets 4 and 3
        {0x1000, 0x1, 0x8},
        {0x8000, 0x8, 0x1},
        {0x5000, 0x5, 0xA},
        {0xF000, 0xF, 0xF},
        {0x0FFF, 0x0, 0x0}, // the other control bits are not part of the mask
        {0xEBFF, 0xE, 0x7},
    };
    for (const Case& c : cases) {
        SetReg16(sim::map::kDutControl, c.dutCtrl);
        EXPECT_EQ(theLM_Phapi.ActiveDUTMaskGet(), c.dutMask) << std::hex << c.dutCtrl;
        EXPECT_EQ(theLM_Phapi.ActiveSocketMaskGet(), c.socketMask) << std::hex << c.dutCtrl;
        EXPECT_EQ(::ActiveDUTMaskGet(), c.dutMask) << std::hex << c.dutCtrl;
        EXPECT_EQ(::ActiveSocketMaskGet(), c.socketMask) << std::hex << c.dutCtrl;
    }
}

TEST_F(Sockets, ReadDutAndSocketFromTheReadField)
{
    // Bits 8 and 9 of the control register hold the DUT number less one, and the socket is 5 minus
    // the DUT: 0x0100 gives DUT 2, socket 3. The return value follows bit 0x0200 of the mode
    // register; 0xFDFF has every other bit set and still gives false.
    struct Case {
        u16 dutCtrl, mode;
        u16 dut, socket;
        bool single;
    } cases[] = {
        {0x0000, 0x0200, 1, 4, true},
        {0x0100, 0x0000, 2, 3, false},
        {0x0200, 0xFFFF, 3, 2, true},
        {0xFFFF, 0xFDFF, 4, 1, false},
    };
    for (const Case& c : cases) {
        SetReg16(sim::map::kDutControl, c.dutCtrl);
        SetReg16(sim::map::kMode, c.mode);
        u16 dut = 0, socket = 0;
        EXPECT_EQ(theLM_Phapi.ActiveReadDUTGet(&dut), c.single);
        EXPECT_EQ(theLM_Phapi.ActiveReadSocketGet(&socket), c.single);
        EXPECT_EQ(dut, c.dut) << std::hex << c.dutCtrl;
        EXPECT_EQ(socket, c.socket) << std::hex << c.dutCtrl;
    }
}

TEST_F(Sockets, GangModeSetsTheMaskAndKeepsTheOtherBits)
{
    SetReg16(sim::map::kDutControl, 0xAB21);
    SetReg16(sim::map::kMode, 0x12A5);
    // Only the top nibble changes, from 0xA to 0x5, and the single-socket bit 0x0200 is cleared in
    // the mode register. The read field keeps its old value.
    theLM_Phapi.SetGangSktMode(0x5);
    EXPECT_EQ(Reg16(sim::map::kDutControl), 0x5B21);
    EXPECT_EQ(Reg16(sim::map::kMode), 0x10A5);

    ExpectError(RaisedBy([] { theLM_Phapi.SetGangSktMode(16); }), 39, 438, "LM_Phapi.cpp", nullptr);
    EXPECT_EQ(Reg16(sim::map::kDutControl), 0x5B21);
}

TEST_F(Sockets, SingleModeSelectsOneDut)
{
    // A DUT number n from 1 to 4 sets mask bit n-1 and read field n-1. For 3 that is 0x4000 and
    // 0x0200, which with the kept bits 0x0821 makes 0x4A21. Zero clears both fields and still
    // switches to single mode.
    struct Case {
        u16 dut;
        u16 dutCtrl;
    } cases[] = {
        {0, 0x0821}, // no DUT selected
        {1, 0x1821},
        {2, 0x2921},
        {3, 0x4A21},
        {4, 0x8B21},
    };
    for (const Case& c : cases) {
        SetReg16(sim::map::kDutControl, 0xFB21);
        SetReg16(sim::map::kMode, 0x0000);
        theLM_Phapi.SetSingleSktMode(c.dut);
        EXPECT_EQ(Reg16(sim::map::kDutControl), c.dutCtrl) << c.dut;
        EXPECT_EQ(Reg16(sim::map::kMode), 0x0200) << c.dut;
    }
    ExpectError(RaisedBy([] { theLM_Phapi.SetSingleSktMode(5); }), 39, 402, "LM_Phapi.cpp", nullptr);
    EXPECT_EQ(Reg16(sim::map::kDutControl), 0x8B21);
}

TEST_F(Sockets, SingleBitControls)
{
    using namespace sim::map;
    struct Case {
        const char* what;
        void (LM_Phapi::*set)(bool);
        BusAddr reg;
        u16 bit;
    } cases[] = {
        {"legacy", &LM_Phapi::SetNandLegacyMode, kNandMode, 0x0010},
        {"byte swap", &LM_Phapi::EnableHWByteSwap, kDutControl, 0x0800},
        {"GNG wait state", &LM_Phapi::SetGNGWSBit, kMode, 0x0080},
        {"scope", &LM_Phapi::ScopePinSet, kScope, 0x0080},
    };
    for (const Case& c : cases) {
        // The bit under test is removed from the pattern first, since 0x1234 already contains
        // 0x0010; the remaining bits show that neither call disturbs its neighbours.
        SetReg16(c.reg, 0x1234 & ~c.bit);
        (theLM_Phapi.*c.set)(true);
        EXPECT_EQ(Reg16(c.reg), (0x1234 & ~c.bit) | c.bit) << c.what;
        (theLM_Phapi.*c.set)(false);
        EXPECT_EQ(Reg16(c.reg), 0x1234 & ~c.bit) << c.what;
    }
    ::ScopePinSet(true);
    EXPECT_EQ(Reg16(kScope) & 0x0080, 0x0080);
}

TEST_F(Sockets, AddressShiftFollowsTheByteSwap)
{
    // The shift bit 0x0002 ends up set when the request equals the byte-swap state, so asking for
    // no shift with the swap off sets it.
    struct Case {
        bool swap, on;
        u16 nandMode;
    } cases[] = {{true, true, 0x0402}, {true, false, 0x0400}, {false, true, 0x0400}, {false, false, 0x0402}};
    for (const Case& c : cases) {
        SetReg16(sim::map::kDutControl, c.swap ? 0x0800 : 0x0000);
        SetReg16(sim::map::kNandMode, 0x0400);
        theLM_Phapi.EnableAddressShift(c.on);
        EXPECT_EQ(Reg16(sim::map::kNandMode), c.nandMode) << c.swap << c.on;
    }
    // Both 0x0400 and 0x0002 start set. Mode 0 keeps only 0x0002, mode 1 keeps only 0x0400, and
    // the other values tried clear both.
    struct Mode {
        int mode;
        u16 nandMode;
    } modes[] = {{0, 0x8016}, {1, 0x8414}, {2, 0x8014}, {-1, 0x8014}};
    for (const Mode& m : modes) {
        SetReg16(sim::map::kNandMode, 0x8416);
        theLM_Phapi.Set32BitAddressShift(m.mode);
        EXPECT_EQ(Reg16(sim::map::kNandMode), m.nandMode) << m.mode;
    }
}

TEST_F(Sockets, OscillatorOnWritesTheCodeAndOffStopsIt)
{
    const BusAddr ctrl = sim::map::RegisterAddress(8), freq = sim::map::RegisterAddress(21);
    SetReg32(ctrl, 0x80000001);
    SetReg32(freq, 0x12345678);
    SetReg16(sim::map::kMode, 0x0001);
    // Switching on clears bit 31 of the control register, puts the code in bits 16 to 23 of the
    // frequency register (0x34 becomes 0xC3) and sets mode bit 0x1000.
    theLM_Phapi.OSC_Control_A31(true, static_cast<AlgorithmTypes::OSC_FREQ_E>(0xC3));
    EXPECT_EQ(Reg32(ctrl), 0x00000001u);
    EXPECT_EQ(Reg32(freq), 0x12C35678u);
    EXPECT_EQ(Reg16(sim::map::kMode), 0x1001);
    // Switching off ignores the frequency argument: the register keeps 0xC3 although 0 is passed.
    theLM_Phapi.OSC_Control_A31(false, static_cast<AlgorithmTypes::OSC_FREQ_E>(0));
    EXPECT_EQ(Reg32(ctrl), 0x80000001u);
    EXPECT_EQ(Reg32(freq), 0x12C35678u);
    EXPECT_EQ(Reg16(sim::map::kMode), 0x0001);
}

TEST_F(Sockets, VersionIsTheLowHalfOfItsRegister)
{
    SetReg32(sim::map::kFpgaVersion, 0xDEADF117);
    EXPECT_EQ(theLM_Phapi.FPGAVerGet(), 0xF117);
}

TEST_F(Sockets, BaseAddressesAndAbortPollThroughTheCFunctions)
{
    EXPECT_EQ(platform::BusAddrOf(::SingleSktBaseAddrGet()), sim::map::kSinglePort);
    EXPECT_EQ(platform::BusAddrOf(::GangSktBaseAddrGet()), sim::map::kGangPort);
    EXPECT_EQ(SysEvtChk(), 0);
    host.AbortNow();
    EXPECT_NE(SysEvtChk(), 0);
}

TEST_F(Sockets, FailureStatusPerDut)
{
    AlgorithmTypes::DEV_OP_E op;
    u64 address;
    // Mask bits select zero-based DUTs, so 0x05 marks DUTs 0 and 2, and the second call leaves
    // those records alone. The address needs more than 32 bits, which would reveal a truncated
    // store.
    theLM_Phapi.SocketFailStatusSet(AlgorithmTypes::DEV_OP_PROGRAM, 0x05, 0x123456789ull);
    theLM_Phapi.SocketFailStatusSet(AlgorithmTypes::DEV_OP_VERIFY, 0xF8, 0x2000); // only DUT bit 3 counts
    const AlgorithmTypes::DEV_OP_E ops[4] = {AlgorithmTypes::DEV_OP_PROGRAM, AlgorithmTypes::DEV_OP_NONE,
                                            AlgorithmTypes::DEV_OP_PROGRAM, AlgorithmTypes::DEV_OP_VERIFY};
    const u64 addrs[4] = {0x123456789ull, 0, 0x123456789ull, 0x2000};
    for (int d = 0; d < 4; ++d) {
        theLM_Phapi.SocketFailStatusGet(d, op, address);
        EXPECT_EQ(op, ops[d]) << d;
        EXPECT_EQ(address, addrs[d]) << d;
    }
    // Valid numbers here are 0 to 3, unlike the 1 to 4 of SetSingleSktMode; each bound has its own
    // assertion text and line.
    ExpectError(RaisedBy([&] { theLM_Phapi.SocketFailStatusGet(-1, op, address); }), 32, 880, "LM_Phapi.cpp",
                "assert failed: nDUT>=0");
    ExpectError(RaisedBy([&] { theLM_Phapi.SocketFailStatusGet(4, op, address); }), 32, 881, "LM_Phapi.cpp",
                "assert failed: nDUT<MAX_SOCKET_NUM");
    theLM_Phapi.SocketFailStatusClear();
    for (int d = 0; d < 4; ++d) {
        theLM_Phapi.SocketFailStatusGet(d, op, address);
        EXPECT_EQ(op, AlgorithmTypes::DEV_OP_NONE);
        EXPECT_EQ(address, 0u);
    }
}

} // namespace
} // namespace foundation
