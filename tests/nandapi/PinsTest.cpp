// Pin set-up in both pin modes, pin levels, the data pins of direct mode and the extra pins.
#include "RegisterBench.h"

namespace {

using nandtest::RegisterBench;
namespace reg = nandtest::reg;
namespace map = sim::map;

struct PinCase {
    const char* what;
    bool direct;
    u16 version; // 0x0008: standard FPGA; 0xF111: accelerated engine
    int ce, we, oe, ale, cle;
    u32 error;
    // Null and "" differ: null expects an error without a message, while "" stands in rows that
    // raise no error and is not compared.
    const char* message; // null: the error has no message
    // For pins 160 to 191 the mask bit is pin - 160: ALE 178 gives bit 18, 0x40000. In
    // switchMask2, OE 5 or 9 gives bit 0 and WE 6 or 10 gives bit 1; OE 187 and WE 186 move to
    // bits 27 and 26 of switchMask instead, 0x0C000000 together.
    u32 aleMask, cleMask, switchMask, switchMask2, route;
    u16 pinSelect; // host register 21 afterwards, from 0xFFFF
};

// In standard mode ALE and CLE join switchMask just when the engine is present: the same pins 178
// and 177 give 0 for version 0x0008 and 0x60000 for 0xF111. In direct mode all four strobes, bits
// 4 to 7, make up 0xF0 with either version. Rows with an error carry zeros in the later columns as
// fillers.
const PinCase kPins[] = {
    // Standard pin mode without the engine: ALE and CLE are any pin of the pin control register.
    // An FPGA without the engine has no routing register: it is left alone (it reads 0x11).
    {"std OE5 WE6", false, 0x0008, 8, 6, 5, 178, 177, 0, "", 0x40000, 0x20000, 0, 3, 0x11, 0xFFFF},
    {"std OE9 WE10 ALE160 CLE191", false, 0x0008, 8, 10, 9, 160, 191, 0, "", 0x1, 0x80000000, 0, 3, 0x11, 0xFFFF},
    {"std OE187 WE186", false, 0x0008, 8, 186, 187, 178, 177, 0, "", 0x40000, 0x20000, 0x0C000000, 0, 0x11,
     0xF900},
    {"eng OE187 WE186", false, 0xF111, 8, 186, 187, 178, 177, 0, "", 0x40000, 0x20000, 0x0C060000, 0, 0x00400000,
     0xF900},
    {"std OE7", false, 0x0008, 8, 6, 7, 178, 177, 33, "unsupported setting for OE pin", 0, 0, 0, 0, 0, 0},
    {"std WE5", false, 0x0008, 8, 5, 5, 178, 177, 33, "unsupported setting for WE pin", 0, 0, 0, 0, 0, 0},
    {"std ALE159", false, 0x0008, 8, 6, 5, 159, 177, 33, "unsupported setting for ALE pin", 0, 0, 0, 0, 0, 0},
    {"std CLE192", false, 0x0008, 8, 6, 5, 178, 192, 33, "unsupported setting for CLE pin", 0, 0, 0, 0, 0, 0},
    // With the engine, ALE and CLE are the pins it can drive, some routed.
    {"eng ALE178 CLE177", false, 0xF111, 8, 6, 5, 178, 177, 0, "", 0x40000, 0x20000, 0x60000, 3, 0, 0xFFFF},
    {"eng ALE188 CLE189", false, 0xF111, 8, 6, 5, 188, 189, 0, "", 0x10000000, 0x20000000, 0x30000000, 3,
     0x0E000000, 0xFFFF},
    {"eng ALE190 CLE177 OE187", false, 0xF111, 8, 6, 187, 190, 177, 0, "", 0x40000000, 0x20000, 0x48020000, 2,
     0x20400000, 0xF800},
    {"eng ALE160", false, 0xF111, 8, 6, 5, 160, 177, 33, "unsupported setting for ALE pin", 0, 0, 0, 0, 0, 0},
    {"eng CLE178", false, 0xF111, 8, 6, 5, 178, 178, 33, "unsupported setting for CLE pin", 0, 0, 0, 0, 0, 0},
    // Direct pin mode: the strobes are wired to fixed pins.
    {"direct", true, 0xF111, 8, 166, 167, 165, 164, 0, "", 0x20, 0x10, 0xF0, 0, 0, 0xFFFF},
    {"direct std FPGA", true, 0x0008, 8, 166, 167, 165, 164, 0, "", 0x20, 0x10, 0xF0, 0, 0x11, 0xFFFF},
    {"direct OE5", true, 0xF111, 8, 166, 5, 165, 164, 32, nullptr, 0, 0, 0, 0, 0, 0},
    {"direct WE6", true, 0xF111, 8, 6, 167, 165, 164, 32, nullptr, 0, 0, 0, 0, 0, 0},
    {"direct ALE178", true, 0xF111, 8, 166, 167, 178, 164, 32, nullptr, 0, 0, 0, 0, 0, 0},
    {"direct CLE177", true, 0xF111, 8, 166, 167, 165, 177, 32, nullptr, 0, 0, 0, 0, 0, 0},
};

TEST_F(RegisterBench, InitPinsAcceptsAndRefusesPinsByMode)
{
    for (const PinCase& c : kPins) {
        SCOPED_TRACE(c.what);
        // Each row needs a new driver and fresh registers, or masks and pin settings from the row
        // before could satisfy the checks.
        Reset();
        InitQuiet(c.version, 6, c.direct);
        // All-ones start values make any cleared bit visible, and 0x11 in the routing register
        // tells an untouched register from one written with 0.
        engine.Poke16(map::kPinSelect, 0xFFFF);
        engine.Poke32(map::kPinControl, 0xFFFFFFFF);
        engine.Poke32(reg::SM_PIN_ROUTE, 0x11);
        sim::CallResult r = Run([&] { api->InitPins(c.ce, c.we, c.oe, c.ale, c.cle); });
        EXPECT_EQ(r.raised, c.error != 0) << r.error.text;
        if (c.error) {
            EXPECT_EQ(r.error.code, c.error);
            EXPECT_EQ(r.error.hasMessage, c.message != nullptr);
            if (c.message) {
                EXPECT_EQ(r.error.message, c.message);
            }
            // The remaining columns are not expectations for a refused set-up, so they must not be
            // compared.
            continue;
        }
        EXPECT_EQ(api->m_AleMask, c.aleMask);
        EXPECT_EQ(api->m_CleMask, c.cleMask);
        EXPECT_EQ(api->m_SwitchMask, c.switchMask);
        EXPECT_EQ(api->m_SwitchMask2, c.switchMask2);
        EXPECT_EQ(engine.Peek32(reg::SM_PIN_ROUTE), c.route);
        // Starting from 0xFFFF, OE 187 alone leaves 0xF800 and OE 187 with WE 186 leaves 0xF900;
        // pins 5 and 6 change nothing here.
        EXPECT_EQ(engine.Peek16(map::kPinSelect), c.pinSelect);
        // The strobes end low, nothing else in the pin control register moves.
        EXPECT_EQ(engine.Peek32(map::kPinControl), ~(c.aleMask | c.cleMask));
        EXPECT_EQ(api->m_PinCE, c.ce);
        EXPECT_EQ(api->m_PinOE, c.oe);
    }
}

TEST_F(RegisterBench, InitPinsStandardModeSetsTheHostsDriversInOrder)
{
    InitQuiet(0xF111, 6);
    ASSERT_FALSE(Run([&] { api->InitPins(8, 6, 5, 178, 177); }).raised);
    // A set-up event is stored as -1 and its value, a driver event as pin and two settings. Since
    // -1 is no pin number, the two kinds cannot be confused, and comparing the whole list checks
    // the order as well.
    std::vector<std::vector<int>> got;
    for (const sim::TimelineEvent& e : host->Timeline()) {
        if (e.kind == sim::TL_PIN_SETUP_BEGIN)
            got.push_back({-1, e.a});
        if (e.kind == sim::TL_PIN_DRIVER)
            got.push_back({e.a, e.b, e.c});
    }
    const std::vector<std::vector<int>> expect = {
        {-1, 16}, {178, 1, 0}, {177, 1, 0}, {8, 1, 1}, {6, 4, 1}, {5, 4, 1},
    };
    EXPECT_EQ(got, expect);
}

TEST_F(RegisterBench, InitPinsDirectModeSwitchesTheFPGAToLegacyMode)
{
    InitQuiet(0xF111, 6, true);
    // The start values make both directions visible: from 0xC0 the driver sets 0x0F, then 0x30,
    // then clears 0xC0, which ends at 0x3F. In the second register it clears the two low bits,
    // 0xFF to 0xFC.
    engine.Poke32(map::kPinConfig, 0xC0);
    engine.Poke16(map::kPinConfig2, 0xFF);
    engine.Poke16(map::kNandMode, 0);
    ASSERT_FALSE(Run([&] { api->InitPins(8, 166, 167, 165, 164); }).raised);
    EXPECT_EQ(engine.Peek32(map::kPinConfig), 0x3Fu);
    EXPECT_EQ(engine.Peek16(map::kPinConfig2), 0xFC);
    // Bit 8 is the driver's, bit 4 the services' legacy-mode bit.
    EXPECT_EQ(engine.Peek16(map::kNandMode), 0x110);
    // Three separate read-modify-writes of the pin configuration register.
    EXPECT_EQ(WritesTo(map::kPinConfig), (std::vector<u32>{0xCF, 0xFF, 0x3F}));
    // No drivers are set through the host in direct mode.
    for (const sim::TimelineEvent& e : host->Timeline())
        EXPECT_NE(e.kind, sim::TL_PIN_DRIVER);

    // Restoring the defaults takes both bits back.
    ASSERT_FALSE(Run([&] { api->RestoreHWDefaults(); }).raised);
    EXPECT_EQ(engine.Peek16(map::kNandMode), 0);
}

TEST_F(RegisterBench, PinSetDrivesChipEnableThroughThePinControlRegisterInDirectMode)
{
    struct Case {
        bool direct;
        int pin;
        int level;
        // The active DUTs are in bits 12 to 15, their chip enables in bits 0 to 3 of the pin
        // control register. Mask 0x5 clears bits 0 and 2, so 0xA5 becomes 0xA0; high sets all four
        // bits whatever the mask, giving 0xAF. The upper 0xA must survive.
        u16 dutControl;
        u32 pinCtrlAfter; // from 0xA5
        int hostLevel;    // the host's level of the pin afterwards, -1 never set
        u32 error;
    } cases[] = {
        {true, 8, 0, 0x5000, 0xA0, -1, 0},  // DUTs 1 and 3 enabled (low)
        {true, 8, 0, 0xF000, 0xA0, -1, 0},
        {true, 8, 1, 0x5000, 0xAF, -1, 0},  // every chip enable high
        {true, 8, 2, 0xF000, 0xA5, -1, 553},
        {true, 12, 0, 0xF000, 0xA5, 0, 0},  // other pins go to the host
        {false, 8, 0, 0xF000, 0xA5, 0, 0},
        {false, 8, 1, 0xF000, 0xA5, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direct " << c.direct << " pin " << c.pin << " level " << c.level);
        Reset();
        InitQuiet(0xF111, 6, c.direct);
        engine.Poke16(map::kDutControl, c.dutControl);
        engine.Poke32(map::kPinControl, 0xA5);
        // The cast lets the table pass level 2, which is neither low nor high; direct mode must
        // refuse it for the chip enable and leave the register as it was.
        sim::CallResult r = Run([&] { api->PinSet(c.pin, static_cast<PIN_LEVEL_E>(c.level)); });
        EXPECT_EQ(r.raised, c.error != 0);
        if (c.error) {
            EXPECT_EQ(r.error.code, c.error);
            EXPECT_FALSE(r.error.hasMessage);
        }
        EXPECT_EQ(engine.Peek32(map::kPinControl), c.pinCtrlAfter);
        // -1 shows that the host was not asked to set the pin, so a chip enable in direct mode
        // must not also go through the host.
        EXPECT_EQ(host->PinLevel(c.pin), c.hostLevel);
    }
}

TEST_F(RegisterBench, SetDataPinsDrivesOrReadsTheBusInDirectModeOnly)
{
    InitQuiet(0x0008, 0, true);
    engine.Poke32(map::kPinControl, 0);
    engine.Poke32(map::kPinConfig, 0);
    ASSERT_FALSE(Run([&] { api->SetDataPins(0x5A, true); }).raised);
    // Driving puts the value on the gang port once. Bit 0x40 of the pin configuration is set and
    // cleared again around the call, while the same bit of the pin control register stays set.
    EXPECT_EQ(WritesTo(map::kGangPort), std::vector<u32>{0x5A});
    EXPECT_EQ(WritesTo(map::kPinConfig), (std::vector<u32>{0x40, 0x00}));
    EXPECT_EQ(engine.Peek32(map::kPinControl), 0x40u); // stays driving

    // The log is cleared so that the write of the first call is not counted. With the flag false,
    // the single access to the port must be a read.
    log.clear();
    ASSERT_FALSE(Run([&] { api->SetDataPins(0x5A, false); }).raised);
    EXPECT_TRUE(WritesTo(map::kGangPort).empty());
    EXPECT_EQ(AccessesTo(map::kGangPort).size(), 1u);

    // In standard mode the call must not touch a register at all. InitQuiet has emptied the log,
    // so anything found in it would come from SetDataPins.
    Reset();
    InitQuiet(0x0008, 0, false);
    ASSERT_FALSE(Run([&] { api->SetDataPins(0x5A, true); }).raised);
    EXPECT_TRUE(log.empty());
}

TEST_F(RegisterBench, ExtraPinsNeedPerDutChipEnablesAndKnowTheirFields)
{
    struct Case {
        int pin;
        int level;
        // A pin owns a field of four bits, one per DUT, and mask 0x6 changes the middle two. Pin
        // 225 low turns the lowest field from 0xF into 0x9; pin 226 high turns the next one from 0
        // into 0x6. The other fields keep their value.
        u32 after; // SM_EXT_PIN from 0x0F0F0F0F with DUT mask 0b0110
        u32 error;
    } cases[] = {
        {225, 1, 0x0F0F0F0F, 0}, {225, 0, 0x0F0F0F09, 0}, {226, 1, 0x0F0F0F6F, 0}, {227, 0, 0x0F0F090F, 0},
        {228, 1, 0x0F0F6F0F, 0}, {4, 0, 0x0F090F0F, 0},   {8, 1, 0x0F0F0F0F, 0},   {26, 1, 0x0F6F0F0F, 0},
        {27, 1, 0x0F0F0F0F, 39}, {225, 2, 0x0F0F0F0F, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pin " << c.pin << " level " << c.level);
        Reset();
        InitQuiet(0xF111, 5);
        engine.Poke32(reg::SM_EXT_PIN, 0x0F0F0F0F);
        sim::CallResult r = Run([&] { api->ExtPinSet(c.pin, static_cast<PIN_LEVEL_E>(c.level), 0x6); });
        EXPECT_EQ(r.raised, c.error != 0);
        // The code is compared for accepted pins too and must then be 0. An unknown pin or level
        // gives 39 and leaves the register unchanged.
        EXPECT_EQ(r.error.code, c.error);
        EXPECT_EQ(engine.Peek32(reg::SM_EXT_PIN), c.after);
    }

    Reset();
    // Revision 4 lacks the per-DUT chip enables that revision 5 has in the cases above. Setting a
    // pin and enabling the extra pins must both stop at the same assertion.
    InitQuiet(0xF111, 4);
    for (int on = 0; on < 2; ++on) {
        sim::CallResult r = Run([&] {
            if (on)
                api->ExtPinEnable(true);
            else
                api->ExtPinSet(225, PIN_LEVEL_HIGH, 1);
        });
        EXPECT_EQ(r.error.code, 32u);
        EXPECT_EQ(r.error.message, "assert failed: IsDUTSpecificCESupported()==true");
    }
}

TEST_F(RegisterBench, ExtPinEnableBuildsTheMaskFromTheFieldsInUse)
{
    InitQuiet(0xF111, 5);
    // The start value is 0x8054. Enabling adds bit 14, giving 0xC054, and disabling removes just
    // that bit. The register mask then has the four-bit fields that pins 226, 228, 4 and 26 use in
    // the test above.
    engine.Poke16(map::kMode, 0x8000 | 0x0004 | 0x0010 | 0x0040);
    ASSERT_FALSE(Run([&] { api->ExtPinEnable(true); }).raised);
    EXPECT_EQ(engine.Peek32(reg::SM_EXT_PIN), 0x00FFF0F0u);
    EXPECT_EQ(engine.Peek16(map::kMode), 0xC054);
    ASSERT_FALSE(Run([&] { api->ExtPinEnable(false); }).raised);
    EXPECT_EQ(engine.Peek16(map::kMode), 0x8054);
}

// A pin from 160 to 191 maps to 1 << (pin - 160), so 178 gives bit 18, 0x40000. The values just
// outside the range and -1 must give 0, as a shift by a negative count or by 32 would be
// undefined.
TEST(GetAdxRegValue, PinsOfThePinControlRegisterOnly)
{
    EXPECT_EQ(GetAdxRegValue(159), 0u);
    EXPECT_EQ(GetAdxRegValue(160), 1u);
    EXPECT_EQ(GetAdxRegValue(178), 0x40000u);
    EXPECT_EQ(GetAdxRegValue(191), 0x80000000u);
    EXPECT_EQ(GetAdxRegValue(192), 0u);
    EXPECT_EQ(GetAdxRegValue(-1), 0u);
}

} // namespace
