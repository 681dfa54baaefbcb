// Processor hooks of the controller (MPC8xx). Built only for the PowerPC target.
#include "platform/cpu.h"

namespace platform {

#if defined(__powerpc__)
u32 ReadIMMR()
{
    u32 v;
    __asm__ volatile("mfspr %0, 638" : "=r"(v));
    return v;
}

u32 ReadPVR()
{
    u32 v;
    __asm__ volatile("mfspr %0, 287" : "=r"(v));
    return v;
}

void DataCacheFlushLine(const void* addr) { __asm__ volatile("dcbf 0, %0" : : "r"(addr) : "memory"); }

// Clears the external interrupt enable bit (0x8000) and returns the whole old MSR. Pairs may nest:
// the inner restore puts back a state that is still masked.
u32 InterruptsMask()
{
    u32 msr;
    __asm__ volatile("mfmsr %0" : "=r"(msr));
    __asm__ volatile("mtmsr %0" : : "r"(msr & ~0x8000u) : "memory");
    return msr;
}

void InterruptsRestore(u32 state) { __asm__ volatile("mtmsr %0" : : "r"(state) : "memory"); }
#else
// On other processors the hooks do nothing, and the registers read as 0.
u32 ReadIMMR() { return 0; }
u32 ReadPVR() { return 0; }
void DataCacheFlushLine(const void*) {}
u32 InterruptsMask() { return 0; }
void InterruptsRestore(u32) {}
#endif

// The volatile counter keeps the compiler from removing the empty loop.
void IdleLoop(u32 iterations)
{
    for (volatile u32 i = 0; i < iterations; i = i + 1) {
    }
}

} // namespace platform
