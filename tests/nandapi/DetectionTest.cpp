// Engine generation detection, its messages, features and rejections, and the settings read
// at initialisation.
#include "RegisterBench.h"
#include "RigBench.h"

namespace {

using nandtest::RegisterBench;
namespace reg = nandtest::reg;

// One row gives the version and revision the board reports and what Init must make of them. The
// text field has two uses: with an error it must equal the raised message, without one it must
// equal the second event-log line, and null means there is no second line.
struct VersionCase {
    u16 version;
    u8 revision;
    u32 error; // 0: accepted
    const char* text; // the error's message, or the event-log line naming the generation
    bool speedUp, tl, dutCe, bitErr;
};

// Rows sit on both sides of the limits: 0x0007 is refused and 0x0008 accepted, 0xF110 needs
// revision 3, 0xF112 needs revision 2, and 0xF111 gains the DUT-specific chip enable between
// revisions 4 and 5. Refused rows expect no features. The last two rows are accepted without a
// line that names a generation.
const VersionCase kVersions[] = {
    {0x0007, 0, 553, "wrong FPGA version", false, false, false, false},
    {0x0000, 9, 553, "wrong FPGA version", false, false, false, false},
    {0x0008, 0, 0, "Using standard FPGA (0x8)", false, false, false, false},
    {0x0FFF, 7, 0, "Using standard FPGA (0xFFF)", false, false, false, false},
    {0xF019, 0, 0, "Using Nandx16 TSOP FPGA (0xF019)", false, false, false, false},
    {0xF110, 2, 32, "obsolete FPGA revision 0x2", false, false, false, false},
    {0xF110, 3, 0, "Using Nand accelerated FPGA (0xF110; revision 3)", true, false, false, false},
    {0xF111, 4, 0, "Using Nand accelerated FPGA (0xF111; revision 4)", true, false, false, false},
    {0xF111, 5, 0, "Using Nand accelerated FPGA (0xF111; revision 5)", true, false, true, false},
    {0xF111, 0, 32, "obsolete FPGA revision 0x0", false, false, false, false},
    {0xF116, 0, 0, "Using Nand accelerated FPGA (0xF116; revision 0)", true, false, false, true},
    {0xF116, 6, 0, "Using Nand accelerated FPGA (0xF116; revision 6)", true, false, true, true},
    {0xF112, 1, 32, "obsolete FPGA revision 0x1", false, false, false, false},
    {0xF112, 2, 0, "Using Nand-TL FPGA (0xF112; revision 2)", true, true, false, false},
    {0xF117, 1, 0, "Using Nand-TL FPGA (0xF117; revision 1)", true, true, false, true},
    {0xF117, 0, 0, "Using Nand-TL FPGA (0xF117; revision 0)", true, true, false, true},
    {0xF200, 3, 0, nullptr, false, false, false, false},
    {0x1234, 0, 0, nullptr, false, false, false, false},
};

class Detection : public nandtest::RigBench {};

TEST_F(Detection, EveryGenerationIsDetectedWithItsMessageAndFeatures)
{
    for (const VersionCase& c : kVersions) {
        SCOPED_TRACE(testing::Message() << std::hex << "version 0x" << c.version << " revision " << int(c.revision));
        // The log checks below use fixed positions and sizes, so they hold only if nothing from
        // the previous row is left in the log.
        Make(c.version, c.revision);
        sim::CallResult r = Init();

        // The version is printed in upper-case hex without padding and the revision in decimal, so
        // 0xF110 with 2 gives "FPGA version (0xF110; revision 2)". This line is expected for
        // refused versions too.
        char first[64];
        std::snprintf(first, sizeof first, "FPGA version (0x%X; revision %d)", c.version, c.revision);
        // An assertion rather than an expectation, because the next line indexes entry 0.
        ASSERT_FALSE(Host().EventLog().empty());
        EXPECT_EQ(Host().EventLog()[0].text, first);
        EXPECT_NE(sim::DebugText().find(std::string(first) + "\n"), std::string::npos);

        EXPECT_EQ(r.raised, c.error != 0) << r.error.text;
        if (c.error) {
            EXPECT_EQ(r.error.code, c.error);
            EXPECT_EQ(r.error.message, c.text);
        } else {
            EXPECT_EQ(r.result, 0);
        }
        // Versions refused with 553 also explain themselves in the event log. The whole log is
        // searched, as the position of this line is not part of the check.
        if (c.error == 553) {
            char expect[96];
            std::snprintf(expect, sizeof expect,
                          "I expect to see a standard FPGA version 8 or higher, but this is version 0x%X", c.version);
            EXPECT_TRUE(Host().EventLogHas(expect));
        }
        // An accepted, named generation logs exactly two lines. The size is asserted first because
        // entry 1 is read next.
        if (c.text && c.error == 0) {
            ASSERT_EQ(Host().EventLog().size(), 2u);
            EXPECT_EQ(Host().EventLog()[1].text, c.text);
        }
        if (!c.text) {
            EXPECT_EQ(Host().EventLog().size(), 1u);
        }

        // These three are asked even after Init has raised: a refused engine such as 0xF112
        // revision 1 must not report the features that revision 2 has.
        EXPECT_EQ(api->SpeedUpInstalled(), c.speedUp);
        EXPECT_EQ(api->IsTLSupported(), c.tl);
        EXPECT_EQ(api->IsDUTSpecificCESupported(), c.dutCe);
        // The bit-error flag is compared for accepted engines only, so its value in a refused row
        // has no effect.
        if (c.error == 0) {
            EXPECT_EQ(api->HasBitErrRecords(), c.bitErr);
        }
        // The self-tests run exactly on the engines that are usable, and pass on a sound board.
        const bool tested = c.speedUp && c.error == 0;
        // Comparing the search result with the flag checks both directions: the trace must be
        // there when the tests should run and absent otherwise. Version 0x0008 is accepted but has
        // no speed-up, so neither trace may appear.
        EXPECT_EQ(sim::DebugText().find("FPGARegisterTest\n") != std::string::npos, tested);
        EXPECT_EQ(sim::DebugText().find("FPGATest_BRAM\n") != std::string::npos, tested);
        // The streamed front() is evaluated only when the expectation fails, that is, when the
        // list has an entry.
        EXPECT_TRUE(Board().Violations().empty()) << Board().Violations().front();
        EXPECT_EQ(Host().Memory().LiveCount(), 0u); // the pattern buffer went back
    }
}

// A row injects one fault, either a numbered register fault or one bit of one address forced to a
// value, and names the exact message Init must raise.
struct SelfTestCase {
    const char* what;
    u16 version;
    u8 revision;
    int registerFault;         // 1..7, 0 none
    // Zero means no stuck bit, so address 0 itself cannot be given as a faulty one.
    BusAddr stuckAt;           // 0 none
    u8 bit;
    bool value;
    const char* message;
};

TEST_F(Detection, SelfTestsFindTheFaultsTheBoardInjects)
{
    namespace map = sim::map;
    // For register faults the reported code equals the injected number. RAM codes depend on the
    // engine too: code 2 stands for the second page RAM on 0xF111 and for the stream RAM on
    // 0xF117. Messages are compared whole, so the newline that ends the register messages, and is
    // missing from the RAM ones, matters.
    const SelfTestCase cases[] = {
        {"compare register", 0xF111, 6, 1, 0, 0, false, "FPGARegisterTest failed - code 1\n"},
        {"address register DUT 3", 0xF111, 6, 4, 0, 0, false, "FPGARegisterTest failed - code 4\n"},
        {"address enable", 0xF116, 0, 6, 0, 0, false, "FPGARegisterTest failed - code 6\n"},
        {"register 9", 0xF117, 1, 7, 0, 0, false, "FPGARegisterTest failed - code 7\n"},
        // Word 0 of a page RAM always holds 0 in the address phase; only the patterns reach it.
        {"page RAM stuck high", 0xF111, 6, 0, map::kPageRam0 + 0x10, 2, true, "Reset to solve: BRAM failed - code 1"},
        {"second RAM stuck high", 0xF111, 6, 0, map::kPageRam1 + 0x1FFF, 7, true,
         "Reset to solve: BRAM failed - code 2"},
        {"page RAM word 0 stuck low", 0xF111, 6, 0, map::kPageRam0, 4, false, "Reset to solve: BRAM failed - code 50"},
        {"address RAM stuck high", 0xF111, 4, 0, map::kAddrRam + 4, 0, true, "Reset to solve: BRAM failed - code 51"},
        {"second RAM word 0 stuck low", 0xF111, 6, 0, map::kPageRam1, 4, false,
         "Reset to solve: BRAM failed - code 52"},
        {"stream RAM stuck high", 0xF117, 1, 0, map::kTlPageRam + 0x23FF, 1, true,
         "Reset to solve: BRAM failed - code 2"},
        {"stream RAM word 0 stuck low", 0xF112, 2, 0, map::kTlPageRam, 4, false, "Reset to solve: BRAM failed - code 3"},
    };
    for (const SelfTestCase& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.version, c.revision);
        // Faults go in after Make and before Init, since the self-tests run inside Init and would
        // otherwise see a sound board.
        Board().Faults().registerReadback = c.registerFault;
        if (c.stuckAt)
            Board().Faults().stuckBits.push_back({c.stuckAt, c.bit, c.value});
        sim::CallResult r = Init();
        EXPECT_EQ(r.raised, c.message != nullptr) << r.error.text;
        if (c.message) {
            EXPECT_EQ(r.error.code, 32u);
            EXPECT_EQ(r.error.message, c.message);
        }
        // The pattern buffer must be returned even when a self-test raises and Init is left early.
        EXPECT_EQ(Host().Memory().LiveCount(), 0u);
    }
}

TEST_F(Detection, PageRamTestWithoutItsPatternBufferIsRefused)
{
    // This version and revision are accepted and have the speed-up, so Init gets as far as the RAM
    // test, which needs the buffer.
    Make(0xF111, 6);
    // The first allocation fails. The result is error 553, not the 32 that a failed self-test
    // raises.
    Host().Memory().FailAtCall(1);
    sim::CallResult r = Init();
    EXPECT_EQ(r.error.code, 553u);
    EXPECT_EQ(r.error.message, "No enough memory for FPGATest_BRAM");
}

TEST_F(RegisterBench, TranslaneFPGAMovesThePageBuffersAndKeepsItsRevisionApart)
{
    // Revision 7 would be enough for the DUT-specific chip enable on 0xF111, which makes the last
    // check below meaningful.
    ASSERT_FALSE(Init(0xF112, 7).raised);
    EXPECT_EQ(api->m_TLRevision, 7);
    EXPECT_EQ(api->m_FPGARevision, 0);
    EXPECT_EQ(platform::BusAddrOf(api->m_FPGA_BRAM_p), sim::map::kTlPageRam);
    EXPECT_EQ(platform::BusAddrOf(api->m_FPGA_BRAM3_p), sim::map::kTlPageRam + 0x2400);
    // Revision rules of the accelerated engine do not apply to the stream FPGA's revision.
    EXPECT_FALSE(api->IsDUTSpecificCESupported());
}

TEST_F(RegisterBench, InitializeWithoutHostDoesNothing)
{
    api = NANDHardwareAPI::CreateObj();
    // Cleared after the object is created, so the empty log below shows that Initialize itself
    // touched no register.
    log.clear();
    // The return value 1 marks the refusal; a successful Init gives 0.
    EXPECT_EQ(api->Initialize(nullptr, false), 1);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(api->SpeedUpInstalled());
    // A driver that never found its registers restores nothing when it goes.
    NANDHardwareAPI::DeleteObj(api);
    // The object is gone, so the fixture's pointer must not keep its address.
    api = nullptr;
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, 0u);
}

TEST_F(RegisterBench, InitializeRestoresTheDetectedWaitStates)
{
    // Something changed the wait states since the services detected 3.
    immr.Poke32(sim::map::kOR3, 0xFFFF0F70);
    ASSERT_FALSE(Init(0x0008, 0).raised);
    // Only bits 4 to 7 are compared: the poke above left 7 there, and Initialize must bring back
    // 3, hence 0x30.
    EXPECT_EQ(immr.Peek32(sim::map::kOR3) & 0xF0, 0x30u);
}

// The two set flags keep a setting that is absent apart from one given as 0. On success the text
// need only occur somewhere in the debug output; on an error it must equal the message.
struct ErrorBitsCase {
    u16 version;
    u8 revision;
    bool setLimit;
    u32 limit;
    bool setStructure;
    u32 structure;
    u32 error;
    const char* text; // the error's message or a debug line that must appear
    u8 limitAfter;
};

TEST_F(RegisterBench, ErrorBitSettingsNeedTheBitErrorRecordArea)
{
    const char* noArea = "!!!!!System or FPGA or 16bits can't support Error Bits for Sector, DISABLED IT!!!!!\n";
    const char* badStructure = "!Not supported option of 'sector structure for error bits' !\n";
    // A limit on an engine without the record area raises 553 and leaves the limit at 0. The
    // structure matters only with a nonzero limit: structure 4 passes with limit 0, but with limit
    // 2 it raises 553 and the limit stays 2.
    const ErrorBitsCase cases[] = {
        {0xF111, 6, true, 3, false, 0, 553, noArea, 0},
        {0x0008, 0, true, 1, false, 0, 553, noArea, 0},
        {0xF116, 0, true, 3, false, 0, 0, "ErrBitsAllowedPerSector = #3 \n", 3},
        {0xF117, 2, true, 3, false, 0, 0, "ErrBitsAllowedPerSector = #3 \n", 3},
        {0xF111, 6, false, 0, false, 0, 0, "Error Bits Checking for Sector Disabled\n", 0},
        {0xF116, 0, true, 0, true, 4, 0, "Error Bits Checking for Sector Disabled\n", 0},
        {0xF116, 0, true, 2, true, 4, 553, badStructure, 2},
        {0xF116, 0, true, 2, true, 0,
         0, "Sector Structre for Error Bits: 528B (continuous from main area to spare area)\n", 2},
        {0xF116, 0, true, 2, true, 1,
         0, "Sector Structre for Error Bits:  528B (512B of main area + 16 of spare area)\n", 2},
        {0xF116, 0, true, 2, true, 2,
         0, "Sector Structre for Error Bits: AutoSize (continuous from main area to spare area)\n", 2},
        {0xF116, 0, true, 2, true, 3,
         0, "Sector Structre for Error Bits:  AutoSize (512B of main area + num of spare area)\n", 2},
    };
    for (const ErrorBitsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "version 0x" << c.version << std::dec << " limit " << c.limit
                                        << " structure " << c.structure);
        // Reset comes before the settings and Init after them, because Init reads them. A limit
        // left over from an earlier row would make the 0xF111 row without one fail.
        Reset();
        if (c.setLimit)
            host->SetValue("Error bits allowed per sector", c.limit);
        if (c.setStructure)
            host->SetValue("sector structure for error bits", c.structure);
        sim::CallResult r = Init(c.version, c.revision);
        EXPECT_EQ(r.raised, c.error != 0) << r.error.text;
        if (c.error) {
            EXPECT_EQ(r.error.code, c.error);
            EXPECT_EQ(r.error.message, c.text);
        } else {
            EXPECT_NE(sim::DebugText().find(c.text), std::string::npos) << sim::DebugText();
        }
        // Checked after a refusal as well, since the two kinds of refusal leave different limits
        // behind.
        EXPECT_EQ(api->m_ErrBitsAllowedPerSector, c.limitAfter);
    }
}

} // namespace
