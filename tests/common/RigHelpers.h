// What the test rigs have in common: the module's process-wide state put back between tests
// (every test of one executable shares one module), the error an action raised on the
// simulated host, and counting in text.
#ifndef TESTS_COMMON_RIG_HELPERS_H
#define TESTS_COMMON_RIG_HELPERS_H

#include "LM_Phapi.h"
#include "host/HostError.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

namespace testcommon {

// As a fresh load of the module: no host registered, nothing initialised, the pool empty.
inline void ModuleLoadReset()
{
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::m_initialized = false;
    LM_Phapi::pPSCurPtrNum = 0;
}

// Back to the state the module starts in: the services' members as built, nothing
// registered, nothing initialised, the pool and the callback list empty.
inline void ResetServices()
{
    theLM_Phapi = LM_Phapi();
    ModuleLoadReset();
    LM_Phapi::m_BBMgr_p = nullptr;
    LM_Phapi::nNumInitCB = 0;
}

// The error an action raised on the simulated host; fails the test when none was raised.
inline sim::HostError RaisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const sim::HostError& e) {
        return e;
    }
    ADD_FAILURE() << "no error was raised";
    return sim::HostError();
}

// The error is code at line of file, with that message, or with none when message is null.
inline void ExpectError(const sim::HostError& e, u32 code, u16 line, const std::string& file, const char* message)
{
    EXPECT_EQ(e.code, code) << e.text;
    EXPECT_EQ(e.line, line) << e.text;
    EXPECT_EQ(e.file, file) << e.text;
    if (message) {
        EXPECT_TRUE(e.hasMessage) << e.text;
        EXPECT_EQ(e.message, message);
    } else {
        EXPECT_FALSE(e.hasMessage) << e.text;
    }
}

// How often what stands in text, the places not overlapping.
inline size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// A table row's text as a test name: apostrophes go, each other run of anything but letters
// and digits becomes one underscore, none at the ends ("26: three packed partitions" ->
// "26_three_packed_partitions").
// Rows that run as tests of their own are named so, and a filter picks one by its name.
inline std::string TestName(const std::string& text)
{
    std::string out;
    bool gap = false;
    for (char ch : text) {
        if (ch == '\'')
            continue; // "partition's" reads as "partitions"
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            if (gap && !out.empty())
                out += '_';
            out += ch;
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

} // namespace testcommon

#endif
