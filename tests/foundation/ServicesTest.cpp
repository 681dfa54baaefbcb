// The millisecond clock, error raising and the debug allocation list.
#include "ServicesRig.h"

#include "platform/ose.h"

#include <string>

namespace foundation {
namespace {

typedef ServicesRig Services;

// Read while this file's statics are initialised, before the module's own files are: the
// services must already be set up then, whatever the link order.
const int g_waitStatesAtStart = theLM_Phapi.m_DetectedWaitStates;
const AlgorithmTypes::DEV_OP_E g_failOpAtStart = theLM_Phapi.m_SocketFailStatus[3].op;

TEST(ServicesAtStart, ReadyBeforeAnyOtherStaticInitialiser)
{
    EXPECT_EQ(g_waitStatesAtStart, 8);
    EXPECT_EQ(g_failOpAtStart, AlgorithmTypes::DEV_OP_NONE);
}

TEST_F(Services, ClockMsKeepsGrowingAcrossTheMicrosecondWrap)
{
    struct Case {
        u32 startUs;     // the tick clock's reading at virtual time zero
        u32 stepMs;
    } cases[] = {
        {0xFFFFFFFFu - 4999, 10},  // wraps within the first step
        {0xFFFFFFFFu, 1},
        {0xFFFFF000u, 7},
        {1000, 5},                 // no wrap at all
    };
    for (const Case& c : cases) {
        sim::ResetClock(c.startUs);
        const u32 first = LM_Phapi::ClockMS();
        u32 prev = first;
        for (int i = 0; i < 4; ++i) {
            sim::AdvanceNs(static_cast<u64>(c.stepMs) * 1000000u);
            u32 now = LM_Phapi::ClockMS();
            // Never backwards; a wrap costs at most the 0.296 ms that the wrap offset leaves out.
            EXPECT_GE(now, prev) << c.startUs << " step " << i;
            EXPECT_LE(now - prev, c.stepMs + 1) << c.startUs << " step " << i;
            EXPECT_GE(now - prev, c.stepMs - 1) << c.startUs << " step " << i;
            prev = now;
        }
        EXPECT_GE(prev - first, 4 * c.stepMs - 1) << c.startUs;
    }
}

TEST_F(Services, ExceptionThrowRaisesOnTheRegisteredHost)
{
    RegisterOnBoard1();
    ExpectError(RaisedBy([] { LM_Phapi::ExceptionThrow(552, 77, "x.cpp", "bad %s"); }), 552, 77, "x.cpp", "bad %s");
    ExpectError(RaisedBy([] { LM_Phapi::ExceptionThrow(40, 9, "y.cpp", nullptr); }), 40, 9, "y.cpp", nullptr);
    ExpectError(RaisedBy([] { ExcErrorMsg(553, 1200, "z.cpp", "Missing parameter: QMP"); }), 553, 1200, "z.cpp",
                "Missing parameter: QMP");
    EXPECT_EQ(host.Raises().size(), 3u);
}

TEST_F(Services, ExcErrorMsgInitialisesTheServicesFirst)
{
    SetChipSelects(0, 0, kBoard1BR3, kBoard1OR3);
    // Registered behind the services' back: nothing has been initialised yet.
    LM_Phapi::m_flashapi_p = &host;
    ExpectError(RaisedBy([] { ExcErrorMsg(39, 5, "w.cpp", nullptr); }), 39, 5, "w.cpp", nullptr);
    EXPECT_TRUE(LM_Phapi::m_initialized);
    EXPECT_EQ(theLM_Phapi.m_BoardType, 1);
}

TEST_F(Services, WithoutAHostErrorsOnlyWriteTheDebugLine)
{
    struct Case {
        const char* message;
        const char* line;
    } cases[] = {
        {"too many", "Error at a.cpp line 12: too many\n"},
        {nullptr, "Error at a.cpp line 12\n"},
    };
    for (const Case& c : cases) {
        sim::DebugClear();
        LM_Phapi::ExceptionThrow(31, 12, "a.cpp", c.message);
        EXPECT_EQ(sim::DebugText(), c.line);
        sim::DebugClear();
        ExcErrorMsg(31, 12, "a.cpp", c.message);
        EXPECT_EQ(sim::DebugText(), c.line);
    }
    EXPECT_FALSE(LM_Phapi::m_initialized);
}

TEST_F(Services, MallocInfoListsRemovesAndDumps)
{
    int a = 0, b = 0, c = 0, never = 0;
    const std::string longName(150, 'n');
    AddMallocInfo(&a, 10, "one.cpp");
    AddMallocInfo(&b, 20, longName.c_str());
    AddMallocInfo(&a, 30, "again.cpp");
    AddMallocInfo(&c, 40, nullptr);
    RemoveMallocInfo(&a);  // the first record for &a only
    RemoveMallocInfo(&never); // no such record: nothing
    RemoveMallocInfo(&c);
    DumpMallocInfo();
    const std::string& dbg = sim::DebugText();
    ASSERT_EQ(dbg.find("DumpMallocInfo:\n"), 0u);
    EXPECT_EQ(dbg.find("one.cpp"), std::string::npos);
    EXPECT_NE(dbg.find(", " + std::string(99, 'n') + " line 20\n"), std::string::npos);
    EXPECT_EQ(dbg.find(std::string(100, 'n')), std::string::npos);
    EXPECT_NE(dbg.find(", again.cpp line 30\n"), std::string::npos);
    EXPECT_EQ(dbg.find(" line 40\n"), std::string::npos);
    // Two records left: the header and two lines.
    size_t lines = 0;
    for (char ch : dbg)
        lines += ch == '\n';
    EXPECT_EQ(lines, 3u);
    RemoveMallocInfo(&a);
    RemoveMallocInfo(&b);
    sim::DebugClear();
    DumpMallocInfo();
    EXPECT_EQ(sim::DebugText(), "DumpMallocInfo:\n");
}

} // namespace
} // namespace foundation
