// Register helpers shared by the engine driver's source files.
#ifndef NAND_HARDWARE_REGS_H
#define NAND_HARDWARE_REGS_H

#include "platform/bus.h"

namespace nandregs {

inline void SetBits32(volatile u32* r, u32 bits) { platform::Wr(r, platform::Rd(r) | bits); }
inline void ClearBits32(volatile u32* r, u32 bits) { platform::Wr(r, platform::Rd(r) & ~bits); }
inline void SetBits16(volatile u16* r, u16 bits) { platform::Wr(r, static_cast<u16>(platform::Rd(r) | bits)); }
inline void ClearBits16(volatile u16* r, u16 bits) { platform::Wr(r, static_cast<u16>(platform::Rd(r) & ~bits)); }

// Bits of the state machine's control and status register.
const u32 SM_CTRL_BUSY = 0x1;
const u32 SM_CTRL_DUT_TIMEOUT = 0xF0;
const u32 SM_CTRL_START_PROG = 0x100;
const u32 SM_CTRL_START_COMP = 0x200;
const u32 SM_CTRL_START_COMP2 = 0x400;
const u32 SM_CTRL_RESET = 0x10000;
const u32 SM_CTRL_STREAM_INPUT = 0x20000;

} // namespace nandregs

#endif
