// The OSE services that need no process model: the tick clock, delays and debug output.
#include "core/DebugLog.h"
#include "core/VirtualClock.h"
#include "platform/ose.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace sim {

namespace {
const size_t kDebugKeep = 4u << 20;
std::string g_debug;
std::mutex g_debugLock;
const bool g_echo = std::getenv("NANDSIM_DEBUG") != nullptr;
} // namespace

const std::string& DebugText() { return g_debug; }

void DebugClear()
{
    std::lock_guard<std::mutex> lock(g_debugLock);
    g_debug.clear();
}

void DebugAppend(const char* text, size_t length)
{
    std::lock_guard<std::mutex> lock(g_debugLock);
    // The cut comes before the append and counts bytes, so the kept text can begin in the middle
    // of a line.
    if (g_debug.size() + length > kDebugKeep)
        g_debug.erase(0, g_debug.size() / 2);
    g_debug.append(text, length);
    if (g_echo)
        std::fwrite(text, 1, length, stderr);
}

} // namespace sim

namespace ose {

// Nanoseconds become microseconds, and the cast wraps after 2^32 of them, about 71 minutes;
// compare two readings by their unsigned difference.
u32 clock() { return static_cast<u32>(sim::NowNs() / 1000 + sim::ClockStartOffsetUs()); }

// Widened before multiplying: 5000 ms is 5,000,000,000 ns, more than a u32 holds.
void delay(u32 ms) { sim::AdvanceNs(static_cast<u64>(ms) * 1000000u); }

int dbgprintf(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the length of the uncut text, so a result of 3000 logs the 2047 characters
    // that fit, while the caller still gets 3000.
    if (n > 0)
        sim::DebugAppend(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
    return n;
}

void dbgwrite(const char* text, int length)
{
    if (text && length > 0)
        sim::DebugAppend(text, static_cast<size_t>(length));
}

} // namespace ose
