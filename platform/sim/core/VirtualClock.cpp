#include "core/VirtualClock.h"

namespace sim {

namespace clock_detail {
u64 g_nowNs = 0;
} // namespace clock_detail

namespace {
u32 g_startOffsetUs = 0;
} // namespace

void ResetClock(u32 startOffsetUs)
{
    clock_detail::g_nowNs = 0;
    g_startOffsetUs = startOffsetUs;
}

u32 ClockStartOffsetUs() { return g_startOffsetUs; }

} // namespace sim
