// Power up: supplies in their order, write protect and the adapter pins around them, the
// engine's parameters, and the errors that end it.
#include "PowerRig.h"

#include "NANDHardwareAPI.h"

#include <cstdio>
#include <cstring>

namespace {

using powertest::PowerRig;

// The supplies, the pins 12, 179 and 0xA9, power and detection as the host saw them since
// entry `from`.
std::string PowerSteps(const sim::SimHost& host, size_t from)
{
    std::string out;
    char line[48];
    // Entries before `from` belong to earlier host calls; leaving them in would mix the
    // initialisation's steps into the text compared.
    for (size_t i = from; i < host.Timeline().size(); ++i) {
        const sim::TimelineEvent& e = host.Timeline()[i];
        // Cleared for each entry, because `line` is appended whatever the kind. Without this, a
        // pin that is filtered out or an entry of another kind would repeat the step before it.
        line[0] = '\0';
        switch (e.kind) {
        case sim::TL_SUPPLY_SET:
            std::snprintf(line, sizeof line, "supply%d %d%s\n", e.a, e.b, e.c ? " apply" : "");
            break;
        case sim::TL_PIN_LEVEL:
            // Pins print in decimal, so 0xA9 shows up as "pin 169=0" in the expected text.
            if (e.a == 12 || e.a == 179 || e.a == 0xA9)
                std::snprintf(line, sizeof line, "pin %d=%d\n", e.a, e.b);
            break;
        case sim::TL_POWER:
            std::snprintf(line, sizeof line, "power %s\n", e.a ? "on" : "off");
            break;
        case sim::TL_BB_DETECT:
            std::snprintf(line, sizeof line, "detect %s\n", e.a ? "done" : "start");
            break;
        default:
            break;
        }
        out += line;
    }
    return out;
}

// The whole step text is compared, so an added, missing or swapped step fails. Pin 12 must go low
// before the first supply and high only after the supply that carries "apply". In the second case
// the top bit of DevFlags3 puts supply 3 ahead of supply 1, and the offered pin 0xA9 is driven low
// before the rest.
TEST_F(PowerRig, SuppliesRiseInTheirOrderWithWriteProtectHeldUntilThen)
{
    struct Case {
        const char* what;
        u32 flags3;
        bool sePin;
        std::string steps;
    };
    const std::vector<Case> cases = {
        {"supply 1 first", 0, false,
         "pin 12=0\npin 179=0\nsupply1 330\nsupply3 300\nsupply2 800 apply\npin 12=1\npin 179=0\npower on\n"
         "detect start\ndetect done\n"},
        {"supply 3 first, SE pin offered", 0x80000000u, true,
         "pin 169=0\npin 12=0\npin 179=0\nsupply3 300\nsupply1 330\nsupply2 800 apply\npin 12=1\npin 179=0\n"
         "power on\ndetect start\ndetect done\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(sim::RigOptions());
        parms.DevFlags3 = c.flags3;
        Host().SetPinAvailable(0xA9, c.sePin);
        InitializeOk();
        // Taken after the initialisation, so that only the steps of power up are compared.
        const size_t from = Host().Timeline().size();
        sim::CallResult up = PowerUp();
        ASSERT_FALSE(up.raised) << up.error.message;
        EXPECT_EQ(PowerSteps(Host(), from), c.steps);
        EXPECT_EQ(Host().Supply(1), 330);
        EXPECT_EQ(Host().Supply(2), 800);
        EXPECT_EQ(Host().Supply(3), 300);
        EXPECT_EQ(alg->m_TLStreamPos, ~static_cast<u64>(0));
        EXPECT_EQ(alg->m_PowerUpFlags, 0xFF);
        EXPECT_EQ(alg->m_PausedDutMask, 0u);
        for (int d = 0; d < 4; ++d) {
            // No error-bit settings are made here, so both allowances hold their defaults; the
            // next test shows the per-chip one following its setting.
            EXPECT_EQ(alg->m_pdwErrorBitsAllowLeftInBlock[d], 0xFFFFFFFFu);
            EXPECT_EQ(alg->m_pErrorBitsAllowLeftPerChip[d], 0x0FFFFFFF);
        }
    }
}

// Stale values are planted between initialisation and power up, so the values found afterwards
// must come from power up itself: the page count goes from 9 to 0, the flags from 0 to 0xFF, and
// DUT 3's allowance from 1 to the setting's 40 rather than the default.
TEST_F(PowerRig, PowerUpStartsTheCountersAfresh)
{
    Host().SetValue("Error bits allowed per chip", 40);
    InitializeOk();
    alg->m_BitErrorPages[2][1] = 9;
    alg->m_PowerUpFlags = 0;
    alg->m_pErrorBitsAllowLeftPerChip[3] = 1;
    ASSERT_FALSE(PowerUp().raised);
    EXPECT_EQ(alg->m_BitErrorPages[2][1], 0u);
    EXPECT_EQ(alg->m_PowerUpFlags, 0xFF);
    EXPECT_EQ(alg->m_pErrorBitsAllowLeftPerChip[3], 40);
}

TEST_F(PowerRig, TheEngineParametersFollowTheAddressStyle)
{
    InitializeOk();
    // Indexed by address style, 0 to 7. The loop also tries style 8, which has no entry, so the
    // error branch must leave by `continue` before the table is read.
    const u32 addrBytes[] = {3, 4, 4, 5, 4, 5, 5, 5};
    for (u32 style = 0; style <= 8; ++style) {
        SCOPED_TRACE(style);
        alg->m_AleStyle = style;
        NAND_API_PARMS p;
        // A pattern that none of the expected values matches, so a field that InitAPIParams leaves
        // unwritten fails its check; the filler bytes must come back as 0.
        std::memset(&p, 0xA5, sizeof p);
        sim::CallResult r = Run("InitAPIParams", [&] {
            alg->InitAPIParams(&p);
            return 0;
        });
        if (style > 7) {
            ASSERT_TRUE(r.raised);
            EXPECT_EQ(r.error.code, 552u);
            EXPECT_EQ(r.error.message, "m_AleStyle invalid");
            continue;
        }
        ASSERT_FALSE(r.raised);
        EXPECT_EQ(p.PageSize, 2112u);
        EXPECT_EQ(p.NumAddrBytes, addrBytes[style]);
        EXPECT_EQ(p.DataWidth, 8u);
        EXPECT_EQ(p.WaitStates, 2u);
        EXPECT_EQ(p.TwoByteReadCmd, 1);
        EXPECT_EQ(p.uSdelayBusyPoll, 0u);
        for (u8 f : p.filler)
            EXPECT_EQ(f, 0);
    }
    // The loop leaves style 8 behind, which would raise again. With a valid style and DevFlags1 at
    // 0 the two-byte read command must be off, where the rig's own flags gave 1 above.
    alg->m_AleStyle = 2;
    parms.DevFlags1 = 0;
    NAND_API_PARMS p;
    ASSERT_FALSE(Run("InitAPIParams", [&] {
                     alg->InitAPIParams(&p);
                     return 0;
                 }).raised);
    EXPECT_EQ(p.TwoByteReadCmd, 0);
}

// The style is spoilt only after a good initialisation, so it is power up that has to notice it.
// The scan from `from` proves that the error comes before any pin or supply is driven, not merely
// that it is raised.
TEST_F(PowerRig, AnInvalidAddressStyleEndsPowerUpBeforeAnyPinIsTouched)
{
    InitializeOk();
    alg->m_AleStyle = 8;
    const size_t from = Host().Timeline().size();
    sim::CallResult up = PowerUp();
    ASSERT_TRUE(up.raised);
    EXPECT_EQ(up.error.code, 552u);
    EXPECT_EQ(up.error.file, "StdNandPower.cpp");
    for (size_t i = from; i < Host().Timeline().size(); ++i) {
        EXPECT_NE(Host().Timeline()[i].kind, sim::TL_PIN_LEVEL);
        EXPECT_NE(Host().Timeline()[i].kind, sim::TL_SUPPLY_SET);
    }
}

TEST_F(PowerRig, PowerUpWithoutInitialisationIsRefused)
{
    // No InitializeOk() follows, which is the condition under test.
    Create();
    sim::CallResult up = PowerUp();
    ASSERT_TRUE(up.raised);
    EXPECT_EQ(up.error.code, 553u);
    EXPECT_EQ(up.error.message, "Initialization failed");
    EXPECT_FALSE(Host().PowerOn());
    // Power down still takes the power away.
    EXPECT_FALSE(PowerDown().raised);
    EXPECT_EQ(Host().Supply(1), 0);
}

struct RefusalCase {
    const char* what;
    // Runs after Fresh() and the initialisation, just before the power up that must fail. Fresh()
    // resets the scheme's script, so anything scripted earlier would be lost.
    std::function<void(PowerRig&)> arrange;
    std::string message;
};

TEST_F(PowerRig, SchemeRefusalsAndALeftoverCopyEndPowerUp)
{
    const std::vector<RefusalCase> cases = {
        {"a bad-block report refused",
         [](PowerRig& t) {
             // The bad block gives power up something to report; the scripted answer 1 then
             // refuses that report.
             t.FactoryBad(2, {6});
             powertest::Script().reportBadBlockAnswer = 1;
         },
         "Unknown error calling ReportBadBlock"},
        {"every socket rejected by the scheme",
         [](PowerRig& t) {
             for (int d = 0; d < 4; ++d)
                 t.FactoryBad(d, {0});
         },
         "unexpected number or position of bad blocks see eventlog"},
        {"a second power up without a power down keeps the first copy",
         [](PowerRig& t) {
             // Answer 0 makes power up keep a copy of the block info even with no blocks listed,
             // and only a power down releases it. The default answer 2 makes no copy, so the
             // second power up would not be refused.
             powertest::Script().markBadResult = 0;
             ASSERT_FALSE(t.PowerUp().raised);
         },
         "Memory Leak Detected"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Also resets the script, so the refusing answer of the first case does not reach the
        // cases after it.
        Fresh(sim::RigOptions());
        InitializeOk();
        c.arrange(*this);
        sim::CallResult up = PowerUp();
        ASSERT_TRUE(up.raised);
        EXPECT_EQ(up.error.code, 553u);
        EXPECT_EQ(up.error.message, c.message);
        EXPECT_EQ(up.error.file, "StdNandPower.cpp");
        // Power down must still work after a power up that was refused half way.
        EXPECT_FALSE(PowerDown().raised);
    }
}

} // namespace
