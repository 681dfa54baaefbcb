// The simulated controller processor: the values its special-purpose registers read, what
// the cache and interrupt hooks were asked, and the cost of an idle-loop iteration.
#ifndef SIM_SIM_CPU_H
#define SIM_SIM_CPU_H

#include "platform/types.h"

namespace sim {

struct CpuModel {
    u32 immr = 0xFA200000;        // internal memory map base (SPR 638)
    u32 pvr = 0x00500000;         // an MPC8xx core: 16-byte cache lines
    u64 idleNsPerIteration = 50;  // one counted idle-loop iteration
    u64 cacheLineFlushes = 0;
    u64 idleIterations = 0;
    int interruptMaskDepth = 0;   // masks not yet restored
};

CpuModel& Cpu();
void ResetCpu();

} // namespace sim

#endif
