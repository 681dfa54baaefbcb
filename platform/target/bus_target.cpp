// Bus accessors of the controller: each is one volatile access at the bus address.
#include "platform/bus.h"

#include <cstring>

namespace platform {

u8 BusRead8(BusAddr addr) { return *BusPtr<u8>(addr); }
u16 BusRead16(BusAddr addr) { return *BusPtr<u16>(addr); }
u32 BusRead32(BusAddr addr) { return *BusPtr<u32>(addr); }
void BusWrite8(BusAddr addr, u8 value) { *BusPtr<u8>(addr) = value; }
void BusWrite16(BusAddr addr, u16 value) { *BusPtr<u16>(addr) = value; }
void BusWrite32(BusAddr addr, u32 value) { *BusPtr<u32>(addr) = value; }

// Copies single bytes in ascending order through a volatile pointer, so the compiler may not
// merge, reorder or drop the writes as it could with memcpy. A length of 0 does nothing.
void BusCopyToRam(BusAddr dst, const void* src, u32 length)
{
    volatile u8* d = BusPtr<u8>(dst);
    const u8* s = static_cast<const u8*>(src);
    for (u32 i = 0; i < length; ++i)
        d[i] = s[i];
}

// Reads each source byte exactly once, which matters where a bus read has side effects.
void BusCopyFromRam(void* dst, BusAddr src, u32 length)
{
    const volatile u8* s = BusPtr<u8>(src);
    u8* d = static_cast<u8*>(dst);
    for (u32 i = 0; i < length; ++i)
        d[i] = s[i];
}

} // namespace platform
