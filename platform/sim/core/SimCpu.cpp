#include "core/SimCpu.h"

#include "core/VirtualClock.h"
#include "platform/cpu.h"

namespace sim {

namespace {
CpuModel g_cpu;
}

CpuModel& Cpu() { return g_cpu; }
void ResetCpu() { g_cpu = CpuModel(); }

} // namespace sim

namespace platform {

u32 ReadIMMR() { return sim::Cpu().immr; }
u32 ReadPVR() { return sim::Cpu().pvr; }
void DataCacheFlushLine(const void*) { ++sim::Cpu().cacheLineFlushes; }

u32 InterruptsMask()
{
    ++sim::Cpu().interruptMaskDepth;
    return 1;
}

void InterruptsRestore(u32) { --sim::Cpu().interruptMaskDepth; }

void IdleLoop(u32 iterations)
{
    sim::Cpu().idleIterations += iterations;
    sim::AdvanceNs(static_cast<u64>(iterations) * sim::Cpu().idleNsPerIteration);
}

} // namespace platform
