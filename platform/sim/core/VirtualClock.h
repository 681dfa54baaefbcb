// The simulated programmer's clock, in nanoseconds. Bus accesses, idle loops, delays and the
// engine's work advance it; nothing in the simulation sleeps for real.
#ifndef SIM_VIRTUAL_CLOCK_H
#define SIM_VIRTUAL_CLOCK_H

#include "platform/types.h"

namespace sim {

u64 NowNs();
void AdvanceNs(u64 ns);
// Back to zero; the OSE tick clock then starts at startOffsetUs (set near 2^32 to test wraps).
void ResetClock(u32 startOffsetUs = 0);
u32 ClockStartOffsetUs();

} // namespace sim

#endif
