// The simulated host's services: settings, event log, errors, memory, register addresses.
#include "core/BoardMap.h"
#include "core/VirtualClock.h"
#include "host/SimHost.h"
#include "platform/bus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using sim::HostError;
using sim::HostMemory;
using sim::SimHost;

// Names must match character for character: a different case, a trailing blank or "1st" for "1th"
// is a different setting.
TEST(HostSettings, NumericByExactNameAndUntouchedWhenAbsent)
{
    SimHost host;
    host.SetValue("BB: max allowed", 12);
    host.SetValue("extra ID: 1th ID value", 0x95);

    struct Case {
        const char* name;
        bool found;
        u32 expect; // the value after the call; the preset 777 when not found
    } cases[] = {
        {"BB: max allowed", true, 12},
        {"bb: max allowed", false, 777}, // names are case-sensitive
        {"BB: max allowed ", false, 777},
        {"extra ID: 1th ID value", true, 0x95},
        {"extra ID: 1st ID value", false, 777},
    };
    for (const Case& c : cases) {
        // The preset 777 is none of the stored values, so a call that wrote to v without finding
        // the name would show up.
        u32 v = 777;
        EXPECT_EQ(host.SFValueGet(c.name, &v), c.found) << c.name;
        EXPECT_EQ(v, c.expect) << c.name;
    }
    // The query log keeps every question in order, with what was answered.
    ASSERT_EQ(host.SettingQueries().size(), 5u);
    // Failed lookups are logged as well, so a test can tell a setting that was asked for and
    // absent from one that was never asked for.
    EXPECT_EQ(host.SettingQueries()[0].name, "BB: max allowed");
    EXPECT_TRUE(host.SettingQueries()[0].found);
    EXPECT_EQ(host.SettingQueries()[0].value, 12u);
    EXPECT_FALSE(host.SettingQueries()[1].found);
    EXPECT_TRUE(host.WasQueried("extra ID: 1st ID value"));
    EXPECT_FALSE(host.WasQueried("Hardware ECC"));
}

TEST(HostSettings, TextSettingIsAFreeableTerminatedPaddedCopy)
{
    SimHost host;
    host.SetText("MTK: Rmark pattern", "ABC");
    // The data starts with a zero byte, so its length has to be passed in; treated as text it
    // would end at once.
    const u8 sig[3] = {0x00, 0xFF, 0x7E};
    host.SetData("SIGNATURE", sig, sizeof sig);

    // The pointer starts with a junk value, so the check of the text proves that the call replaced
    // it.
    void* p = reinterpret_cast<void*>(0x1);
    ASSERT_TRUE(host.SFDataGet("MTK: Rmark pattern", &p));
    const char* text = static_cast<const char*>(p);
    EXPECT_STREQ(text, "ABC");
    // Callers read fixed lengths: the copy is at least 256 bytes, zero past the text.
    const HostMemory::Block* b = host.Memory().Find(p, 256);
    ASSERT_NE(b, nullptr);
    for (int i = 3; i < 256; ++i)
        ASSERT_EQ(text[i], 0) << i;

    void* q = nullptr;
    ASSERT_TRUE(host.SFDataGet("SIGNATURE", &q));
    EXPECT_EQ(std::memcmp(q, sig, sizeof sig), 0);
    EXPECT_NE(p, q); // each call its own copy

    // One is freed by the module, the other kept: neither is a leak or a fault.
    host.MemFree(q);
    EXPECT_TRUE(host.Memory().Leaks().empty());
    EXPECT_TRUE(host.Violations().empty());

    // Pointing at the host itself gives a known non-null value, so any write by a failed lookup
    // would be noticed.
    void* untouched = &host;
    EXPECT_FALSE(host.SFDataGet("EPIAInf1", &untouched));
    EXPECT_EQ(untouched, &host);
    // A numeric setting is not a text setting.
    host.SetValue("Spare area", 1);
    EXPECT_FALSE(host.SFDataGet("Spare area", &untouched));
}

// The limit lies between the two long lines: 85 characters pass and 86 are flagged. An empty line
// is still recorded, which makes four entries.
TEST(HostEventLog, LinesKeptVerbatimAndLongOnesFlagged)
{
    SimHost host;
    const std::string l85(85, 'x');
    const std::string l86(86, 'y');
    host.EvtLogPost("Bad blocking scheme = Skip Bad Blocks\n");
    host.EvtLogPost(l85.c_str());
    host.EvtLogPost(l86.c_str());
    host.EvtLogPost("");
    ASSERT_EQ(host.EventLog().size(), 4u);
    EXPECT_EQ(host.EventLog()[0].text, "Bad blocking scheme = Skip Bad Blocks\n");
    EXPECT_FALSE(host.EventLog()[0].overLength);
    EXPECT_FALSE(host.EventLog()[1].overLength);
    EXPECT_EQ(host.EventLog()[2].text, l86); // never cut
    EXPECT_TRUE(host.EventLog()[2].overLength);
    // The single violation belongs to the 86-character line; the other three lines add none.
    EXPECT_EQ(host.Violations().size(), 1u);
    EXPECT_TRUE(host.EventLogHas("scheme = Skip"));
    // The joined text starts with the oldest line, which is 38 characters long including its line
    // feed.
    EXPECT_EQ(host.EventText().substr(0, 38), "Bad blocking scheme = Skip Bad Blocks\n");

    // Outside strict mode the long line is still flagged, just not reported as a violation.
    SimHost lax;
    lax.SetStrict(false);
    lax.EvtLogPost(l86.c_str());
    EXPECT_TRUE(lax.EventLog()[0].overLength);
    EXPECT_TRUE(lax.Violations().empty());
}

// The operator's console sees each line the moment it is posted, already in the log.
TEST(HostEventLog, ListenerToldOfEachLineAsPosted)
{
    SimHost host;
    std::vector<std::string> seen;
    host.SetEventListener([&](const sim::EventLine& line) {
        // Comparing addresses shows two things: the line is stored before the listener runs, and
        // the listener gets the stored entry and not a copy.
        EXPECT_EQ(&line, &host.EventLog().back());
        seen.push_back(line.text);
    });
    host.EvtLogPost("first\n");
    host.EvtLogPost(nullptr); // refused: nothing recorded, nothing told
    host.EvtLogPost("second");
    EXPECT_EQ(seen, (std::vector<std::string>{"first\n", "second"}));
    // A null listener switches the notification off; "third" is posted but seen stays at two.
    host.SetEventListener(nullptr);
    host.EvtLogPost("third");
    EXPECT_EQ(seen.size(), 2u);
}

// ExceptionRaise leaves by throwing, and Call catches the error and hands it back in the result,
// so the test itself needs no try block.
TEST(HostErrors, RaiseIsRecordedThenThrownAndEndsOnlyTheCall)
{
    SimHost host;
    // The clock is reset before the call so that the recorded time and the duration can be
    // compared with exact numbers.
    sim::ResetClock();
    bool after = false;
    sim::CallResult r = host.Call("Initialize", [&]() -> int {
        sim::AdvanceNs(5000);
        host.ExceptionRaise(553, 395, "bbm/BadBlockMgr.cpp", "Missing parameter: Bad block handling type");
        after = true; // never reached
        return 0;
    });
    EXPECT_FALSE(after);
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 553u);
    EXPECT_EQ(r.error.line, 395);
    EXPECT_EQ(r.error.file, "bbm/BadBlockMgr.cpp");
    EXPECT_EQ(r.error.message, "Missing parameter: Bad block handling type");
    ASSERT_EQ(host.Raises().size(), 1u);
    // The record takes its operation name from the enclosing Call, not from the arguments of the
    // raise.
    EXPECT_EQ(host.Raises()[0].operation, "Initialize");
    EXPECT_EQ(host.Raises()[0].timeNs, 5000u);

    // The host stays usable: the next call runs and returns its result.
    r = host.Call("PowerUp", [] { return 0; });
    EXPECT_FALSE(r.raised);
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(host.Operations().size(), 2u);
    EXPECT_TRUE(host.Operations()[0].raised);
    // A call that ends by a raise is still closed properly: it lasts from its start to the throw,
    // 5000 ns here.
    EXPECT_EQ(host.Operations()[0].durationNs(), 5000u);
    EXPECT_EQ(host.Operations()[1].result, 0);
}

// Without a Call around it the HostError reaches the caller, so this test has to catch it itself.
TEST(HostErrors, NullMessageAndFileAndRaiseOutsideACall)
{
    SimHost host;
    try {
        host.ExceptionRaise(37, 90, nullptr, nullptr);
        FAIL() << "returned";
    } catch (const HostError& e) {
        EXPECT_EQ(e.code, 37u);
        // A null message is remembered as missing, while a null file name becomes an empty string.
        EXPECT_FALSE(e.hasMessage);
        EXPECT_EQ(e.file, "");
        // The two blanks before "line" are right: the empty file name stands between them.
        EXPECT_STREQ(e.what(), "error 37 at  line 90");
    }
    ASSERT_EQ(host.Raises().size(), 1u);
    // Outside a call there is no operation to name, so the field is empty, yet the raise is still
    // recorded.
    EXPECT_EQ(host.Raises()[0].operation, "");
}

// ---- Memory -------------------------------------------------------------------------------

TEST(HostMemoryTest, NewBlocksArePoisonedAndAccounted)
{
    SimHost host;
    u8* a = static_cast<u8*>(host.MemAlloc(1024));
    u8* b = static_cast<u8*>(host.MemAlloc(2112));
    ASSERT_TRUE(a && b);
    for (u32 i = 0; i < 1024; ++i)
        ASSERT_EQ(a[i], 0xA5);
    // 1024 + 2112 = 3136 bytes are live. Freeing the first block lowers the live count to 2112 but
    // leaves the peak at 3136.
    EXPECT_EQ(host.Memory().LiveBytes(), 3136u);
    EXPECT_EQ(host.Memory().LiveCount(), 2u);
    host.MemFree(a);
    EXPECT_EQ(host.Memory().LiveBytes(), 2112u);
    EXPECT_EQ(host.Memory().PeakBytes(), 3136u);
    // Leaks lists what is allocated at the moment it is asked, so it can be checked in the middle
    // of a test and again after the last free.
    ASSERT_EQ(host.Memory().Leaks().size(), 1u);
    EXPECT_EQ(host.Memory().Leaks()[0].size, 2112u);
    EXPECT_NE(host.Memory().LeakReport().find("2112 bytes"), std::string::npos);
    // A zero-byte request still gets a block of its own.
    void* z = host.MemAlloc(0);
    EXPECT_NE(z, nullptr);
    host.MemFree(z);
    host.MemFree(b);
    EXPECT_TRUE(host.Memory().Leaks().empty());
    EXPECT_TRUE(host.Violations().empty());
}

TEST(HostMemoryTest, BadFreesAreDetectedAndHarmless)
{
    SimHost host;
    u8* a = static_cast<u8*>(host.MemAlloc(64));
    u8* keep = static_cast<u8*>(host.MemAlloc(64));
    int local = 0;
    struct Case {
        void* p;
        const char* what;
    } cases[] = {
        {a, "freed twice"},                // after the first free below
        {&local, "not a block"},           // never handed out
        {keep + 1, "not a block"},         // inside a live block
    };
    // This first free is the proper one; it makes the first row of the table a second free of the
    // same block.
    host.MemFree(a);
    for (const Case& c : cases) {
        // Violations are cleared for each row so that the count of one belongs to that row. The
        // counters checked after the loop are not reset by this.
        host.ClearViolations();
        host.MemFree(c.p);
        ASSERT_EQ(host.Violations().size(), 1u) << c.what;
        EXPECT_NE(host.Violations()[0].find(c.what), std::string::npos) << host.Violations()[0];
    }
    EXPECT_EQ(host.Memory().DoubleFrees(), 1u);
    // The address of the local variable and the pointer into the live block both count as foreign;
    // only the exact start of a block is accepted.
    EXPECT_EQ(host.Memory().ForeignFrees(), 2u);
    EXPECT_EQ(host.Memory().LiveCount(), 1u); // the live block was not freed by the inner pointer

    // MemFree(null) does nothing and is only noted.
    host.ClearViolations();
    host.MemFree(nullptr);
    EXPECT_TRUE(host.Violations().empty());
    EXPECT_EQ(host.Memory().NullFrees(), 1u);
    EXPECT_FALSE(host.Notes().empty());
    host.MemFree(keep);
}

// Each row sets up one kind of failure on a fresh host and lists which of its four requests must
// return null.
TEST(HostMemoryTest, InjectedFailures)
{
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to a plain function pointer and fit into
        // the table.
        void (*arm)(HostMemory&);
        // In the budget row, 1024 + 1024 = 2048 fits, a third 1024 would make 3072 and fails, and
        // 900 then fits at 2948, so a refused request uses up no budget. In the size row 0x4000
        // itself is still allowed.
        u32 sizes[4];
        bool fails[4];
    } cases[] = {
        {"second call", [](HostMemory& m) { m.FailAtCall(2); }, {16, 16, 16, 16}, {false, true, false, false}},
        {"from the third", [](HostMemory& m) { m.FailEveryCallFrom(3); }, {16, 16, 16, 16}, {false, false, true, true}},
        {"above 0x4000", [](HostMemory& m) { m.FailAbove(0x4000); }, {0x4000, 0x4001, 0x4800, 1}, {false, true, true, false}},
        {"budget 3000", [](HostMemory& m) { m.Budget(3000); }, {1024, 1024, 1024, 900}, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        SimHost host;
        c.arm(host.Memory());
        for (int i = 0; i < 4; ++i) {
            void* p = host.MemAlloc(c.sizes[i]);
            EXPECT_EQ(p == nullptr, c.fails[i]) << c.name << " request " << i;
        }
        host.Memory().ClearFaults();
        // 0x8000 bytes is over both the size limit and the budget used above, so success shows
        // that the faults are really gone.
        EXPECT_NE(host.MemAlloc(0x8000), nullptr) << c.name;
        // The loop keeps none of its pointers, so the blocks are released together.
        host.Memory().ReleaseAll();
    }
}

// ---- Addresses ------------------------------------------------------------------------------

TEST(HostAddresses, RegistersAndPortsCarryBusAddresses)
{
    SimHost host;
    // The list leaves out indexes such as 10, for which the host has no register.
    const int indexes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 21, 26};
    for (int i : indexes)
        EXPECT_EQ(platform::BusAddrOf(host.RegAddrGet(i)), sim::map::RegisterAddress(i)) << i;
    EXPECT_EQ(platform::BusAddrOf(host.RegAddrGet(6)), sim::map::kDutControl);
    // Masking the low 16 bits checks only that the register lies in the engine's 64 KB range, not
    // its exact offset.
    EXPECT_EQ(platform::BusAddrOf(host.RegAddrGet(4)) & 0xFFFF0000u, sim::map::kEngineBase);
    // Checked before the bad indexes below, so that the two violations counted there can only come
    // from them.
    EXPECT_TRUE(host.Violations().empty());

    // An unknown or negative index returns null and records a violation; it does not raise an
    // error.
    EXPECT_EQ(host.RegAddrGet(10), nullptr);
    EXPECT_EQ(host.RegAddrGet(-1), nullptr);
    EXPECT_EQ(host.Violations().size(), 2u);

    EXPECT_EQ(platform::BusAddrOf(host.GangSktAddrGet()), sim::map::kGangPort);
    EXPECT_EQ(platform::BusAddrOf(host.SingleSktAddrGet()), sim::map::kSinglePort);
    EXPECT_EQ(platform::BusAddrOf(host.IoAddr2Get()), sim::map::kCompare);
    EXPECT_EQ(platform::BusAddrOf(host.IoAddr3Get()), sim::map::kCompareMask);
    EXPECT_EQ(platform::BusAddrOf(host.IoAddr0Get()), sim::map::kIoWindow);
}

} // namespace
