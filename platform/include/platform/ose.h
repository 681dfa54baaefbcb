// The OSE kernel calls the module uses. The signal record type `union SIGNAL` belongs to the
// application (the module defines it); the kernel only looks at its first word, the signal
// number.
#ifndef PLATFORM_OSE_H
#define PLATFORM_OSE_H

#include "platform/types.h"

union SIGNAL;

namespace ose {

typedef u32 SIGSELECT;
typedef u32 PROCESS;

union SIGNAL* alloc(u32 size, SIGSELECT sigNo);
void send(union SIGNAL** sig, PROCESS to);
// sel[0] is the count of signal numbers that follow; 0 selects any signal.
union SIGNAL* receive(const SIGSELECT* sel);
PROCESS sender(union SIGNAL** sig);
void free_buf(union SIGNAL** sig);
PROCESS current_process();
void stop(PROCESS pid);
void delay(u32 ms);

// Microseconds since start, 32 bits, wrapping.
u32 clock();

int dbgprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void dbgwrite(const char* text, int length);

} // namespace ose

#endif
