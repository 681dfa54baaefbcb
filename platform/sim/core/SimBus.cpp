/*
 * Carries the module's bus accesses to the mapped regions and charges virtual time for them. For
 * bytes, 32-bit words and copies, the installed bus finds the one region that holds the whole
 * access, counts it, advances the clock and only then calls the region with an offset from its
 * base. Regions have to be mapped before a port or an access can use their addresses; an address
 * outside them ends in a SimFault.
 */
#include "core/SimBus.h"

#include "core/VirtualClock.h"
#include "platform/bus.h"

#include <cstdio>
#include <cstring>

namespace sim {

// Big-endian: the byte at the lower address is the high one, so 0x12 followed by 0x34 reads as
// 0x1234.
u16 BusRegion::Read16(u32 offset) { return static_cast<u16>((Read8(offset) << 8) | Read8(offset + 1)); }

void BusRegion::Write16(u32 offset, u16 value)
{
    Write8(offset, static_cast<u8>(value >> 8));
    Write8(offset + 1, static_cast<u8>(value));
}

u32 BusRegion::Read32(u32 offset) { return (static_cast<u32>(Read16(offset)) << 16) | Read16(offset + 2); }

// Built from two 16-bit writes, high half first: 0x12345678 at offset 8 puts 0x1234 at 8 and
// 0x5678 at 10.
void BusRegion::Write32(u32 offset, u32 value)
{
    Write16(offset, static_cast<u16>(value >> 16));
    Write16(offset + 2, static_cast<u16>(value));
}

void BusRegion::CopyIn(u32 offset, const void* src, u32 length)
{
    const u8* s = static_cast<const u8*>(src);
    for (u32 i = 0; i < length; ++i)
        Write8(offset + i, s[i]);
}

void BusRegion::CopyOut(void* dst, u32 offset, u32 length)
{
    u8* d = static_cast<u8*>(dst);
    for (u32 i = 0; i < length; ++i)
        d[i] = Read8(offset + i);
}

void MemoryRegion::CopyIn(u32 offset, const void* src, u32 length)
{
    // Summed in 64 bits, so a large offset cannot wrap round and pass the check.
    if (static_cast<u64>(offset) + length > m_bytes.size())
        throw SimFault("copy past the end of a memory region");
    std::memcpy(m_bytes.data() + offset, src, length);
}

void MemoryRegion::CopyOut(void* dst, u32 offset, u32 length)
{
    if (static_cast<u64>(offset) + length > m_bytes.size())
        throw SimFault("copy past the end of a memory region");
    std::memcpy(dst, m_bytes.data() + offset, length);
}

void SimBus::Map(BusAddr base, u32 size, BusRegion* region, const std::string& name)
{
    // Ranges are half-open, so regions may touch but not share a byte. The 64-bit sums keep a
    // region that ends at the top of the address space from wrapping to 0. A refused region leaves
    // the map as it was.
    for (const Mapping& m : m_maps) {
        if (static_cast<u64>(base) < static_cast<u64>(m.base) + m.size &&
            static_cast<u64>(m.base) < static_cast<u64>(base) + size)
            throw SimFault("bus region " + name + " overlaps " + m.name);
    }
    m_maps.push_back(Mapping{base, size, region, name});
    // m_last points into m_maps, so it is dropped whenever that container changes.
    m_last = nullptr;
}

void SimBus::UnmapAll()
{
    m_maps.clear();
    m_last = nullptr;
    for (Port& p : m_ports)
        p = Port();
}

void SimBus::MapPort16(BusAddr a, BusPort16* port, u64 costNs)
{
    // Called only for its check: a port needs a mapped region beneath it, otherwise this throws.
    Search(a, 2, "port mapping");
    for (Port& p : m_ports) {
        // Slots fill from the front, and mapping an address again replaces its port and cost
        // instead of taking a second slot.
        if (!p.port || p.address == a) {
            p.address = a;
            p.port = port;
            p.costNs = costNs;
            return;
        }
    }
    throw SimFault("no room for another bus port");
}

SimBus::Mapping& SimBus::Search(BusAddr a, u32 width, const char* what)
{
    for (Mapping& m : m_maps) {
        // The subtraction is unsigned, so an address below the base becomes a huge offset and
        // fails the first test. The second test alone would let it through: 4 bytes at base - 2
        // give 0xFFFFFFFE + 4, which wraps to 2. It is there for accesses that run over the end,
        // such as 4 bytes at offset 0x7E of a 0x80-byte region.
        if (a - m.base < m.size && a - m.base + width <= m.size) {
            m_last = &m;
            return m;
        }
    }
    char text[96];
    std::snprintf(text, sizeof text, "unmapped bus %s of %u bytes at 0x%08X", what, width, a);
    throw SimFault(text);
}

// Time advances before the region is called, so a device that looks at the clock sees the moment
// at which the access ends.
#define SIM_BUS_ACCESS(width, type, readfn, writefn)                                               \
    type SimBus::Read##width(BusAddr a)                                                             \
    {                                                                                               \
        Mapping& m = Find(a, sizeof(type), "read");                                                 \
        ++accessCount;                                                                              \
        AdvanceNs(m.region->accessCostNs);                                                          \
        return m.region->readfn(a - m.base);                                                        \
    }                                                                                               \
    void SimBus::Write##width(BusAddr a, type v)                                                    \
    {                                                                                               \
        Mapping& m = Find(a, sizeof(type), "write");                                                \
        ++accessCount;                                                                              \
        AdvanceNs(m.region->accessCostNs);                                                          \
        m.region->writefn(a - m.base, v);                                                           \
    }

SIM_BUS_ACCESS(8, u8, Read8, Write8)
SIM_BUS_ACCESS(32, u32, Read32, Write32)
#undef SIM_BUS_ACCESS

u16 SimBus::RegionRead16(BusAddr a)
{
    // Goes straight to the region and does not consult m_ports.
    Mapping& m = Find(a, 2, "read");
    ++accessCount;
    AdvanceNs(m.region->accessCostNs);
    return m.region->Read16(a - m.base);
}

void SimBus::RegionWrite16(BusAddr a, u16 v)
{
    Mapping& m = Find(a, 2, "write");
    ++accessCount;
    AdvanceNs(m.region->accessCostNs);
    m.region->Write16(a - m.base, v);
}

void SimBus::CopyToRam(BusAddr dst, const void* src, u32 length)
{
    // An empty copy needs no mapped address, costs no time and is not counted.
    if (length == 0)
        return;
    Mapping& m = Find(dst, length, "copy to RAM");
    ++accessCount;
    // Charged per 32-bit word, rounded up: 10 bytes cost three accesses' time, though accessCount
    // grows by one.
    AdvanceNs(m.region->accessCostNs * ((length + 3) / 4));
    m.region->CopyIn(dst - m.base, src, length);
}

void SimBus::CopyFromRam(void* dst, BusAddr src, u32 length)
{
    if (length == 0)
        return;
    Mapping& m = Find(src, length, "copy from RAM");
    ++accessCount;
    AdvanceNs(m.region->accessCostNs * ((length + 3) / 4));
    m.region->CopyOut(dst, src - m.base, length);
}

namespace {
SimBus* g_bus = nullptr;

[[noreturn]] void NoBus() { throw SimFault("bus access with no simulated board installed"); }

// Every access of the module passes here: the fault stays out of the way.
inline SimBus& Bus()
{
    if (!g_bus)
        NoBus();
    return *g_bus;
}
} // namespace

// Only the pointer is kept, so the bus has to outlive its installation; after a null, the platform
// accessors throw.
void SetBus(SimBus* bus) { g_bus = bus; }
SimBus* CurrentBus() { return g_bus; }

} // namespace sim

// The platform's bus accessors, reaching the simulated board.
namespace platform {

u8 BusRead8(BusAddr addr) { return sim::Bus().Read8(addr); }
u16 BusRead16(BusAddr addr) { return sim::Bus().Read16(addr); }
u32 BusRead32(BusAddr addr) { return sim::Bus().Read32(addr); }
void BusWrite8(BusAddr addr, u8 value) { sim::Bus().Write8(addr, value); }
void BusWrite16(BusAddr addr, u16 value) { sim::Bus().Write16(addr, value); }
void BusWrite32(BusAddr addr, u32 value) { sim::Bus().Write32(addr, value); }
void BusCopyToRam(BusAddr dst, const void* src, u32 length) { sim::Bus().CopyToRam(dst, src, length); }
void BusCopyFromRam(void* dst, BusAddr src, u32 length) { sim::Bus().CopyFromRam(dst, src, length); }

} // namespace platform
