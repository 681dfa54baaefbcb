// Access to the controller board's registers, ports and page RAMs.
//
// Every access to the board goes through these functions. On the controller they compile to
// single volatile accesses; the development build routes them to the simulated board, which
// acts on each one (a read of the gang data port is a bus cycle on every active socket).
// Addresses handed out by the host as pointers carry bus addresses: convert them with
// BusAddrOf and never dereference them.
#ifndef PLATFORM_BUS_H
#define PLATFORM_BUS_H

#include "platform/types.h"

namespace platform {

u8 BusRead8(BusAddr addr);
u16 BusRead16(BusAddr addr);
u32 BusRead32(BusAddr addr);
void BusWrite8(BusAddr addr, u8 value);
void BusWrite16(BusAddr addr, u16 value);
void BusWrite32(BusAddr addr, u32 value);

// Block copies between processor memory and a page RAM, bytes in memory order.
void BusCopyToRam(BusAddr dst, const void* src, u32 length);
void BusCopyFromRam(void* dst, BusAddr src, u32 length);

inline BusAddr BusAddrOf(const volatile void* p)
{
    return static_cast<BusAddr>(reinterpret_cast<std::uintptr_t>(p));
}

template <class T>
inline volatile T* BusPtr(BusAddr addr)
{
    return reinterpret_cast<volatile T*>(static_cast<std::uintptr_t>(addr));
}

// Typed forms for the register pointers the host hands out.
inline u8 Rd(const volatile u8* p) { return BusRead8(BusAddrOf(p)); }
inline u16 Rd(const volatile u16* p) { return BusRead16(BusAddrOf(p)); }
inline u32 Rd(const volatile u32* p) { return BusRead32(BusAddrOf(p)); }
inline void Wr(volatile u8* p, u8 v) { BusWrite8(BusAddrOf(p), v); }
inline void Wr(volatile u16* p, u16 v) { BusWrite16(BusAddrOf(p), v); }
inline void Wr(volatile u32* p, u32 v) { BusWrite32(BusAddrOf(p), v); }

} // namespace platform

#endif
