// The simulated controller bus: address regions with their own behaviour behind the
// platform's bus accessors. An access outside every region is a simulation fault, reported
// with its address.
#ifndef SIM_SIM_BUS_H
#define SIM_SIM_BUS_H

#include "core/VirtualClock.h"
#include "platform/types.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

struct SimFault : std::runtime_error {
    explicit SimFault(const std::string& what) : std::runtime_error(what) {}
};

// One decoded region. Offsets are relative to the region's base. Multi-byte accesses are
// big-endian, as on the controller, unless a region says otherwise.
class BusRegion {
public:
    virtual ~BusRegion() = default;
    virtual u8 Read8(u32 offset) = 0;
    virtual void Write8(u32 offset, u8 value) = 0;
    virtual u16 Read16(u32 offset);
    virtual void Write16(u32 offset, u16 value);
    virtual u32 Read32(u32 offset);
    virtual void Write32(u32 offset, u32 value);
    virtual void CopyIn(u32 offset, const void* src, u32 length);
    virtual void CopyOut(void* dst, u32 offset, u32 length);
    // Virtual time one access costs.
    u64 accessCostNs = 100;
};

// Plain storage, big-endian bytes: mixed-width accesses behave as on the controller.
class MemoryRegion : public BusRegion {
public:
    explicit MemoryRegion(u32 size, u8 fill = 0) : m_bytes(size, fill) {}
    u8 Read8(u32 offset) override { return m_bytes.at(offset); }
    void Write8(u32 offset, u8 value) override { m_bytes.at(offset) = value; }
    void CopyIn(u32 offset, const void* src, u32 length) override;
    void CopyOut(void* dst, u32 offset, u32 length) override;
    u8* data() { return m_bytes.data(); }
    u32 size() const { return static_cast<u32>(m_bytes.size()); }

private:
    std::vector<u8> m_bytes;
};

// A 16-bit register that whole pages of accesses go to one after another (a socket port, the
// compare register the host-driven verify writes before every port read). Accesses of that
// width at that address skip the region lookup and reach the port at once; the region the
// address lies in still takes every other access there.
class BusPort16 {
public:
    virtual u16 PortRead16() = 0;
    virtual void PortWrite16(u16 value) = 0;

protected:
    ~BusPort16() = default;
};

class SimBus {
public:
    // The region must outlive its mapping. Overlapping mappings are refused.
    void Map(BusAddr base, u32 size, BusRegion* region, const std::string& name);
    void UnmapAll();
    // At most kPorts; the address must lie inside a mapped region. costNs is what one of its
    // accesses costs.
    void MapPort16(BusAddr a, BusPort16* port, u64 costNs);

    u8 Read8(BusAddr a);
    u16 Read16(BusAddr a)
    {
        for (Port& p : m_ports) {
            if (p.address == a && p.port) {
                ++accessCount;
                AdvanceNs(p.costNs);
                return p.port->PortRead16();
            }
        }
        return RegionRead16(a);
    }
    u32 Read32(BusAddr a);
    void Write8(BusAddr a, u8 v);
    void Write16(BusAddr a, u16 v)
    {
        for (Port& p : m_ports) {
            if (p.address == a && p.port) {
                ++accessCount;
                AdvanceNs(p.costNs);
                p.port->PortWrite16(v);
                return;
            }
        }
        RegionWrite16(a, v);
    }
    void Write32(BusAddr a, u32 v);
    void CopyToRam(BusAddr dst, const void* src, u32 length);
    void CopyFromRam(void* dst, BusAddr src, u32 length);

    u64 accessCount = 0;

    static const int kPorts = 3;

private:
    // Kept out of line: the port accesses stay small.
    [[gnu::noinline]] u16 RegionRead16(BusAddr a);
    [[gnu::noinline]] void RegionWrite16(BusAddr a, u16 v);
    struct Port {
        BusAddr address = 0;
        BusPort16* port = nullptr;
        u64 costNs = 0;
    };
    Port m_ports[kPorts];
    struct Mapping {
        BusAddr base;
        u32 size;
        BusRegion* region;
        std::string name;
    };
    // Accesses come in runs on one region (a page through a port): the last region found is
    // tried first, here, and the map searched only when it misses.
    Mapping& Find(BusAddr a, u32 width, const char* what)
    {
        if (m_last && a - m_last->base < m_last->size && a - m_last->base + width <= m_last->size)
            return *m_last;
        return Search(a, width, what);
    }
    Mapping& Search(BusAddr a, u32 width, const char* what);
    std::vector<Mapping> m_maps;
    Mapping* m_last = nullptr;
};

// The bus the platform accessors reach; a rig installs its own.
void SetBus(SimBus* bus);
SimBus* CurrentBus();

} // namespace sim

#endif
