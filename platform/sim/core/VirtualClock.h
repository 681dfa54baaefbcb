// The simulated programmer's clock, in nanoseconds. Bus accesses, idle loops, delays and the
// engine's work advance it; nothing in the simulation sleeps for real.
#ifndef SIM_VIRTUAL_CLOCK_H
#define SIM_VIRTUAL_CLOCK_H

#include "platform/types.h"

namespace sim {

namespace clock_detail {
// Every bus access reads and advances the clock: both stay inline.
extern u64 g_nowNs;
} // namespace clock_detail

inline u64 NowNs() { return clock_detail::g_nowNs; }
inline void AdvanceNs(u64 ns) { clock_detail::g_nowNs += ns; }
// Takes back time just advanced, where nothing happened in it (see SimBoard::CtrlRead).
inline void TakeBackNs(u64 ns) { clock_detail::g_nowNs -= ns; }
// Back to zero; the OSE tick clock then starts at startOffsetUs (set near 2^32 to test wraps).
void ResetClock(u32 startOffsetUs = 0);
u32 ClockStartOffsetUs();

// Runs the board's overdue work at the moment it fell due: the clock stands at `ns` (not
// later than now) while the object lives, and returns to where it was at its end. Nothing
// the processor can see happens meanwhile.
class ClockAt {
public:
    explicit ClockAt(u64 ns) : m_saved(clock_detail::g_nowNs) { clock_detail::g_nowNs = ns; }
    ~ClockAt() { clock_detail::g_nowNs = m_saved; }
    ClockAt(const ClockAt&) = delete;
    ClockAt& operator=(const ClockAt&) = delete;

private:
    u64 m_saved;
};

} // namespace sim

#endif
