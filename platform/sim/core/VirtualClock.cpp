#include "core/VirtualClock.h"

namespace sim {

namespace {
u64 g_nowNs = 0;
u32 g_startOffsetUs = 0;
} // namespace

u64 NowNs() { return g_nowNs; }
void AdvanceNs(u64 ns) { g_nowNs += ns; }

void ResetClock(u32 startOffsetUs)
{
    g_nowNs = 0;
    g_startOffsetUs = startOffsetUs;
}

u32 ClockStartOffsetUs() { return g_startOffsetUs; }

} // namespace sim
