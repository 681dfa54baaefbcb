// The bus regions of the simulated board. Each brings the board up to the current virtual
// time before it acts, and records the access in the board's bus trace when asked.
#ifndef SIM_BOARD_BOARD_REGIONS_H
#define SIM_BOARD_BOARD_REGIONS_H

#include "board/SimBoard.h"

namespace sim {

class SimBoard::Region : public BusRegion {
public:
    Region(SimBoard& board, BusAddr base, u64 costNs) : m_board(board), m_base(base) { accessCostNs = costNs; }
    u8 Read8(u32 offset) override { return static_cast<u8>(Access(offset, 1, false, 0)); }
    u16 Read16(u32 offset) override { return static_cast<u16>(Access(offset, 2, false, 0)); }
    u32 Read32(u32 offset) override { return Access(offset, 4, false, 0); }
    void Write8(u32 offset, u8 value) override { Access(offset, 1, true, value); }
    void Write16(u32 offset, u16 value) override { Access(offset, 2, true, value); }
    void Write32(u32 offset, u32 value) override { Access(offset, 4, true, value); }
    BusAddr Base() const { return m_base; }

protected:
    // One access of width bytes at offset, big-endian; value is the written one.
    virtual u32 Load(u32 offset, u32 width) = 0;
    virtual void Store(u32 offset, u32 width, u32 value) = 0;

    SimBoard& m_board;
    BusAddr m_base;

private:
    // Kept out of line: the port fast paths that fall back to it stay small.
    [[gnu::noinline]] u32 Access(u32 offset, u32 width, bool write, u32 value)
    {
        m_board.Sync();
        if (write)
            Store(offset, width, value);
        else
            value = Load(offset, width);
        if (m_board.m_trace.bus)
            m_board.TraceBus(m_base + offset, static_cast<u8>(width), write, value);
        return value;
    }
};

// Host registers and the socket ports (D + 0x00 .. D + 0x7F, in two mappings so that the
// ports carry the cost of a NAND bus cycle). The ports' and the compare register's 16-bit
// accesses come straight from the bus (SimBoard::DirectPort); this region takes the rest.
class SimBoard::HostRegion : public SimBoard::Region {
public:
    // portExtraNs: what a port access costs beyond the region's access cost.
    HostRegion(SimBoard& board, u32 firstReg, u64 costNs, u64 portExtraNs = 0)
        : Region(board, map::kEngineBase + firstReg, costNs), m_first(firstReg), m_portExtraNs(portExtraNs) {}

protected:
    u32 Load(u32 offset, u32 width) override;
    void Store(u32 offset, u32 width, u32 value) override;

private:
    u32 m_first;
    u64 m_portExtraNs;
};

// The engine registers, the stream registers and the memory controller: registers whose
// reads and writes the board answers itself.
class SimBoard::DeviceRegion : public SimBoard::Region {
public:
    enum Kind_E { ENGINE, STREAM, MEMCTRL };
    DeviceRegion(SimBoard& board, Kind_E kind, BusAddr base, u64 costNs) : Region(board, base, costNs), m_kind(kind) {}
    // The driver waits for the engine by reading SM_CTRL_REG, up to a million times a page:
    // that read takes the shortest way.
    u32 Read32(u32 offset) override
    {
        if (m_kind == ENGINE && offset == 0 && !m_board.m_trace.bus) {
            m_board.Sync();
            return m_board.CtrlRead();
        }
        return Region::Read32(offset);
    }

protected:
    u32 Load(u32 offset, u32 width) override;
    void Store(u32 offset, u32 width, u32 value) override;

private:
    u32 EngineLoad(u32 offset, u32 width);
    void EngineStore(u32 offset, u32 width, u32 value);
    u32 StreamLoad(u32 offset, u32 width);
    void StreamStore(u32 offset, u32 width, u32 value);
    u32 MemCtrlLoad(u32 offset, u32 width);
    void MemCtrlStore(u32 offset, u32 width, u32 value);
    Kind_E m_kind;
};

// A RAM of the FPGA. Words are kept in the processor's memory order, so that word copies
// keep the byte order of the buffers they came from and the engine sees the bytes the
// processor wrote, on either byte order of this machine.
class SimBoard::RamRegion : public SimBoard::Region {
public:
    RamRegion(SimBoard& board, BusAddr base, std::vector<u8>& bytes, u64 costNs, const char* name,
              bool streamWindow = false)
        : Region(board, base, costNs), m_bytes(bytes), m_name(name), m_streamWindow(streamWindow) {}
    void CopyIn(u32 offset, const void* src, u32 length) override;
    void CopyOut(void* dst, u32 offset, u32 length) override;
    u32 Size() const { return static_cast<u32>(m_bytes.size()); }
    u8* Data() { return m_bytes.data(); }
    const char* Name() const { return m_name; }
    // Forces the stuck bits that fall into [offset, offset + length).
    void ApplyStuckBits(u32 offset, u32 length);

protected:
    u32 Load(u32 offset, u32 width) override;
    void Store(u32 offset, u32 width, u32 value) override;

private:
    void CheckRunning(u32 offset, u32 length);
    // The storage window is the stream's own view of its page RAM: a pending priming lands
    // before the processor sees the RAM through it.
    void StreamSide()
    {
        if (m_streamWindow)
            m_board.StreamPrime();
    }
    std::vector<u8>& m_bytes;
    const char* m_name;
    bool m_streamWindow;
};

} // namespace sim

#endif
