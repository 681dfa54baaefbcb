// Processor-level hooks: special-purpose registers, cache control, interrupt masking and the
// counted idle loop. On the controller these are single instructions; the development build
// keeps counts and advances the simulated clock.
#ifndef PLATFORM_CPU_H
#define PLATFORM_CPU_H

#include "platform/types.h"

namespace platform {

u32 ReadIMMR(); // special-purpose register 638: internal memory map base
u32 ReadPVR();  // processor version register

// Writes the data-cache line holding addr back to memory (dcbf).
void DataCacheFlushLine(const void* addr);

// Masks external interrupts and returns the state to restore.
u32 InterruptsMask();
void InterruptsRestore(u32 state);

// A counted idle loop: the short waits between bus cycles are loops, not timed delays.
void IdleLoop(u32 iterations);

} // namespace platform

#endif
