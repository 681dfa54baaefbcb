// Posting text to the host's event log: lines split at their ends and at 85 characters.
#include "ServicesRig.h"

#include <string>
#include <vector>

namespace foundation {
namespace {

// Checks how text becomes event log entries, with a host registered on board 1 before each fixture
// test. Post2EvtLog cuts the text at line ends and then into pieces, and the simulated host
// records what it receives; Lines reduces those records to their text for comparison. fc_printf
// formats into a bounded buffer and sends the result either to the debug output or down the same
// path, as chosen at initialisation. The last test runs without a host.
struct EventLog : ServicesRig {
    void SetUp() override
    {
        ServicesRig::SetUp();
        RegisterOnBoard1();
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const sim::EventLine& l : host.EventLog())
            out.push_back(l.text);
        return out;
    }
};

TEST_F(EventLog, TextIsSplitIntoLinesAndPieces)
{
    const std::string s85(85, 'a'), s86 = std::string(85, 'b') + "c", s170 = std::string(85, 'd') + std::string(85, 'e');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> posted;
    } cases[] = {
        {"exactly a line", s85, {s85}},
        {"one over", s86, {std::string(85, 'b'), "c"}},
        {"two full pieces", s170, {std::string(85, 'd'), std::string(85, 'e')}},
        {"long line then short", std::string(90, 'f') + "\nok", {std::string(85, 'f'), "fffff", "ok"}},
        {"LF CR LF between two lines", "first\n\r\nsecond", {"first", "second"}},
        // Only the run from the line feed on is removed: a carriage return just before it stays.
        {"CR LF", "one\r\ntwo\r\n", {"one\r", "two\r"}},
        // A line feed takes precedence over an earlier carriage return, which stays in the line.
        {"CR inside, LF at the end", "ab\rcd\n", {"ab\rcd"}},
        {"CR run inside, then LF", "x\r\ry\nz", {"x\r\ry", "z"}},
        {"carriage return alone ends a line", "left\rright", {"left", "right"}},
        {"empty lines are not posted", "\n\nx\n\r\n", {"x"}},
        {"nothing", "", {}},
        {"no line end", "plain", {"plain"}},
    };
    for (const Case& c : cases) {
        // The log accumulates across posts, so it is emptied to keep one case's lines out of the
        // next comparison.
        host.ClearEventLog();
        Post2EvtLog(c.text.c_str());
        EXPECT_EQ(Lines(), c.posted) << c.what;
    }
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
}

TEST_F(EventLog, NullTextPostsNothing)
{
    Post2EvtLog(nullptr);
    EXPECT_TRUE(host.EventLog().empty());
}

TEST_F(EventLog, CallersTextIsLeftUntouched)
{
    // A writable array, so that splitting the text in place would show up in the comparison below.
    char text[] = "a\n\rb";
    Post2EvtLog(text);
    EXPECT_STREQ(text, "a\n\rb");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(EventLog, FcPrintfGoesToTheDebugOutputUnlessTheSettingSendsItToTheLog)
{
    // The result is the number of characters formatted, line feed included: "value 42" and its
    // line end make 9.
    EXPECT_EQ(fc_printf("value %d\n", 42), 9);
    EXPECT_NE(sim::DebugText().find("value 42\n"), std::string::npos);
    EXPECT_TRUE(host.EventLog().empty());

    // The setting is read once, at initialisation.
    ResetServices();
    host.SetValue("Debug Messages in Eventlog", 1);
    LM_Phapi::LMRegisterAPI(&host);
    ASSERT_TRUE(theLM_Phapi.m_DebugToEvtLog);
    sim::DebugClear();
    EXPECT_EQ(fc_printf("to the %s\n", "log"), 11);
    // The line feed counted in the 11 is gone here, because the text was split like any other
    // post.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"to the log"}));
    EXPECT_EQ(sim::DebugText().find("to the log"), std::string::npos);
}

TEST_F(EventLog, FcPrintfCutsAtItsBuffer)
{
    const std::string big(1500, 'x');
    // The last byte of the buffer is kept for the terminator, and the result is the length after
    // the cut, not the 1500 characters asked for.
    EXPECT_EQ(fc_printf("%s", big.c_str()), LM_Phapi::FC_PRINTF_BUF_SIZE - 1);
    EXPECT_EQ(sim::DebugText(), std::string(LM_Phapi::FC_PRINTF_BUF_SIZE - 1, 'x'));
}

TEST(EventLogWithoutHost, LinesGoToTheDebugOutput)
{
    // Drops any host left by an earlier test. The text then reaches the debug output with its line
    // feed intact.
    ResetServices();
    sim::DebugClear();
    Post2EvtLog("early line\n");
    EXPECT_EQ(sim::DebugText(), "early line\n");
}

} // namespace
} // namespace foundation
