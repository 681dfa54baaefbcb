// The simulated board: construction and mapping, power and pins, the memory controller, the
// host registers and the socket ports.
#include "board/BoardRegions.h"
#include "board/EngineOp.h"

#include "core/SimCpu.h"
#include "core/VirtualClock.h"
#include "nand/NandChip.h"

#include <cstdio>
#include <cstring>

namespace sim {

namespace {

// Host register offsets from D.
const u32 kRegPinControl = 0x00; // CE# of DUT 1-4 in bits 0-3, CLE 0x10, ALE 0x20
const u32 kRegPinConfig = 0x04;  // bit 6: the processor drives the data bus, no strobe
const u32 kRegDutControl = 0x0E; // active DUTs 15..12, read DUT - 1 in 9..8
const u32 kRegAddrEnable = 0x12;
const u32 kRegPinConfig2 = 0x14;
const u32 kRegNandMode = 0x16;   // 0x0100 direct pin mode, 0x0008 per-DUT compare
const u32 kRegDutAddr = 0x18;
const u32 kRegDutData = 0x20;
const u32 kRegVersion = 0x28;
const u32 kRegGangPort = 0x30;
const u32 kRegSinglePort = 0x32;
const u32 kRegCompare = 0x34;
const u32 kRegCompareMask = 0x36;

const u16 kBusWidthMask = 0x00FF; // the x8 socket adapter: compares stop at the bus width

const u32 kMemCtrlSize = 0x1000;
const u32 kBR0 = 0x100, kOR0 = 0x104, kBR3 = 0x118, kOR3 = 0x11C, kTCN1 = 0x99C;

const size_t kViolationsKept = 10000;

u32 Pick(const u8* bytes, u32 width)
{
    u32 v = 0;
    for (u32 i = 0; i < width; ++i)
        v = (v << 8) | bytes[i];
    return v;
}

void Place(u8* bytes, u32 width, u32 value)
{
    for (u32 i = 0; i < width; ++i)
        bytes[i] = static_cast<u8>(value >> (8 * (width - 1 - i)));
}

} // namespace

FpgaFeatures FpgaFeatures::Of(u16 version, u8 revision)
{
    FpgaFeatures f;
    switch (version) {
    case 0xF110:
    case 0xF111:
        f.engine = true;
        f.secondRam = revision >= 4;
        f.busyWaitReg = revision >= 6;
        break;
    case 0xF116:
        // The second RAM follows the revision, as the driver's buffer placement does.
        f.engine = true;
        f.secondRam = revision >= 4;
        f.busyWaitReg = true;
        f.bitErrRecords = true;
        break;
    case 0xF112:
        f.engine = true;
        f.translane = true;
        break;
    case 0xF117:
        f.engine = true;
        f.translane = true;
        f.bitErrRecords = true;
        break;
    default:
        break;
    }
    return f;
}

SimBoard::SimBoard(const BoardConfig& config) : m_cfg(config)
{
    std::memset(m_regs, 0, sizeof m_regs);
    std::memset(m_sm, 0, sizeof m_sm);
    m_features = FpgaFeatures::Of(m_cfg.fpgaVersion, m_cfg.fpgaRevision);
    // CE# of every DUT starts high (inactive).
    m_regs[kRegPinControl + 3] = 0x0F;
    InitMemController();
}

SimBoard::~SimBoard()
{
    if (m_bus)
        m_bus->UnmapAll();
}

void SimBoard::SetFpga(u16 version, u8 revision)
{
    m_cfg.fpgaVersion = version;
    m_cfg.fpgaRevision = revision;
    m_features = FpgaFeatures::Of(version, revision);
    if (m_bus)
        Remap();
}

void SimBoard::SetBoardType(int type, bool orPatchBit)
{
    m_cfg.boardType = type;
    m_cfg.orPatchBit = orPatchBit;
    InitMemController();
}

void SimBoard::InitMemController()
{
    m_memctrl.assign(kMemCtrlSize, 0);
    const u32 fpgaBase = 0xFA400001; // the FPGA's chip select, valid bit set
    const u32 fpgaOr = 0xFFFF0000 | (static_cast<u32>(m_cfg.fpgaWaitStates & 0xF) << 4);
    const u32 flashBase = 0xFE000001, flashOr = 0xFE000D34;
    u32 br0 = flashBase, or0 = flashOr, br3 = 0, or3 = 0;
    if (m_cfg.boardType == 1) {
        br3 = fpgaBase;
        or3 = fpgaOr | (m_cfg.orPatchBit ? 0x8000 : 0);
    } else if (m_cfg.boardType == 2) {
        br0 = fpgaBase;
        or0 = fpgaOr;
        br3 = 0xFC000001;
        or3 = 0xFF000D34;
    } else {
        br3 = 0xFC000001;
        or3 = 0xFF000D34;
    }
    Place(&m_memctrl[kBR0], 4, br0);
    Place(&m_memctrl[kOR0], 4, or0);
    Place(&m_memctrl[kBR3], 4, br3);
    Place(&m_memctrl[kOR3], 4, or3);
}

void SimBoard::MapOn(SimBus& bus)
{
    m_bus = &bus;
    m_regions.clear();
    m_ramRegions.clear();
    Place(&m_regs[kRegVersion], 4, (static_cast<u32>(m_cfg.fpgaRevision) << 24) | m_cfg.fpgaVersion);

    auto add = [&](BusAddr base, u32 size, BusRegion* r, const char* name) {
        m_regions.emplace_back(r);
        bus.Map(base, size, r, name);
    };
    add(map::kImmrBase, kMemCtrlSize, new DeviceRegion(*this, DeviceRegion::MEMCTRL, map::kImmrBase, m_cfg.registerAccessNs), "memory controller");
    add(map::kEngineBase, kRegGangPort, new HostRegion(*this, 0, m_cfg.registerAccessNs), "host registers");
    // The ports share a mapping with the compare registers that the host-driven paths write
    // between port accesses; a port access costs a NAND bus cycle all the same.
    add(map::kGangPort, map::kHostRegsEnd - map::kGangPort,
        new HostRegion(*this, kRegGangPort, m_cfg.registerAccessNs, m_cfg.portAccessNs - m_cfg.registerAccessNs),
        "socket ports and compare registers");

    m_pageRam0.clear();
    m_addrRam.clear();
    m_pageRam1.clear();
    m_bitErrRam.clear();
    m_tlRam.clear();
    if (!m_features.engine)
        return;
    add(map::kEngineRegs, 0x34, new DeviceRegion(*this, DeviceRegion::ENGINE, map::kEngineRegs, m_cfg.registerAccessNs), "engine registers");
    add(map::kStreamCtrl, map::kStreamBramAddr + 4 - map::kStreamCtrl, new DeviceRegion(*this, DeviceRegion::STREAM, map::kStreamCtrl, m_cfg.registerAccessNs),
        "stream registers");
    auto ram = [&](BusAddr base, std::vector<u8>& bytes, u32 size, const char* name) {
        if (bytes.size() != size)
            bytes.assign(size, 0);
        RamRegion* r = new RamRegion(*this, base, bytes, m_cfg.ramAccessNs, name, base == map::kStorageWindow);
        m_ramRegions.push_back(r);
        add(base, size, r, name);
    };
    if (m_features.translane) {
        ram(map::kTlPageRam, m_tlRam, 0x4800, "stream page RAM");
        ram(map::kStorageWindow, m_tlRam, 0x4800, "storage window");
    } else {
        ram(map::kPageRam0, m_pageRam0, 0x2000, "page RAM");
    }
    ram(map::kAddrRam, m_addrRam, 0x40, "address RAM");
    if (m_features.secondRam)
        ram(map::kPageRam1, m_pageRam1, 0x2000, "second page RAM");
    if (m_features.bitErrRecords)
        ram(map::kBitErrRam, m_bitErrRam, 0x2000, "bit-error records");
}

void SimBoard::Remap()
{
    if (!m_bus)
        return;
    m_bus->UnmapAll();
    m_op.reset();
    m_engineDueNs = ~static_cast<u64>(0);
    MapOn(*m_bus);
}

void SimBoard::AttachChip(int dut, NandChip* chip)
{
    if (dut < 0 || dut > 3)
        throw SimFault("no DUT " + std::to_string(dut) + " on the board");
    m_chips[dut] = chip;
    if (chip) {
        chip->SetPowered(m_powered);
        chip->SetWriteProtect(PinLevel(12) == 0);
    }
}

void SimBoard::Violation(const std::string& text)
{
    if (m_violations.size() < kViolationsKept) {
        char at[32];
        std::snprintf(at, sizeof at, "@%llu ns: ", static_cast<unsigned long long>(NowNs()));
        m_violations.push_back(at + text);
    } else {
        ++m_violationsDropped;
    }
}

void SimBoard::TraceBus(BusAddr a, u8 width, bool write, u32 value)
{
    if (m_trace.busAccesses.size() >= m_trace.limit) {
        ++m_trace.dropped;
        return;
    }
    m_trace.busAccesses.push_back(BusTraceEntry{NowNs(), a, width, write, value});
}

void SimBoard::TraceCycle(const NandCycle& c)
{
    if (m_trace.cycles.size() >= m_trace.limit) {
        ++m_trace.dropped;
        return;
    }
    m_trace.cycles.push_back(c);
}

// ---- Power and pins -------------------------------------------------------------------------

void SimBoard::SuppliesCommitted(u16 supply1, u16 supply2, u16 supply3)
{
    m_supply[0] = supply1;
    m_supply[1] = supply2;
    m_supply[2] = supply3;
    UpdatePower();
}

void SimBoard::PowerRelaySet(bool on)
{
    m_relay = on;
    UpdatePower();
}

// The sockets' VCC is supply 1 (host units of 10 mV) through the power relay; the chips run
// within 2.7 V to 3.6 V.
void SimBoard::UpdatePower()
{
    const bool on = m_relay && m_supply[0] >= 270 && m_supply[0] <= 360;
    if (on == m_powered)
        return;
    m_powered = on;
    for (NandChip* chip : m_chips) {
        if (chip)
            chip->SetPowered(on);
    }
}

void SimBoard::PinLevelSet(int pin, int level)
{
    m_pins[pin] = level;
    if (pin == 8)
        m_cePinLevel = level;
    if (pin == 12) { // WP# of every socket
        for (NandChip* chip : m_chips) {
            if (chip)
                chip->SetWriteProtect(level == 0);
        }
    }
}

int SimBoard::PinLevel(int pin) const
{
    auto it = m_pins.find(pin);
    return it == m_pins.end() ? -1 : it->second;
}

// ---- Observation ----------------------------------------------------------------------------

u16 SimBoard::Peek16(BusAddr address) const
{
    const u32 off = address - map::kEngineBase;
    if (off + 2 > sizeof m_regs)
        throw SimFault("Peek16 outside the host registers");
    return Reg16(off);
}

u32 SimBoard::Peek32(BusAddr address) const
{
    const u32 off = address - map::kEngineBase;
    if (off + 4 > sizeof m_regs)
        throw SimFault("Peek32 outside the host registers");
    return Reg32(off);
}

u8 SimBoard::ActiveMask() const { return static_cast<u8>((Reg16(kRegDutControl) >> 12) & 0xF); }

u8* SimBoard::RamBytes(BusAddr address, u32 length)
{
    u32 off = 0;
    RamRegion* r = RamAt(address, length, &off);
    if (!r)
        throw SimFault("RamBytes outside every RAM of this FPGA");
    return r->Data() + off;
}

SimBoard::RamRegion* SimBoard::RamAt(BusAddr a, u32 length, u32* offset)
{
    for (RamRegion* r : m_ramRegions) {
        if (a - r->Base() < r->Size() && a - r->Base() + length <= r->Size()) {
            *offset = a - r->Base();
            return r;
        }
    }
    return nullptr;
}

// ---- Memory controller and timer ------------------------------------------------------------

u32 SimBoard::DeviceRegion::MemCtrlLoad(u32 offset, u32 width)
{
    if (offset + width > kTCN1 && offset < kTCN1 + 2) {
        // The timer counts microseconds of virtual time.
        const u16 count = static_cast<u16>(static_cast<s64>(NowNs() / 1000) + m_board.m_timerOffset);
        u8 bytes[4];
        const u32 n = width < sizeof bytes ? width : static_cast<u32>(sizeof bytes);
        std::memcpy(bytes, &m_board.m_memctrl[offset], n);
        for (u32 i = 0; i < n; ++i) {
            if (offset + i == kTCN1)
                bytes[i] = static_cast<u8>(count >> 8);
            else if (offset + i == kTCN1 + 1)
                bytes[i] = static_cast<u8>(count);
        }
        return Pick(bytes, n);
    }
    return Pick(&m_board.m_memctrl[offset], width);
}

void SimBoard::DeviceRegion::MemCtrlStore(u32 offset, u32 width, u32 value)
{
    if (offset == kTCN1 && width == 2) {
        m_board.m_timerOffset = static_cast<s64>(static_cast<u16>(value)) - static_cast<s64>(NowNs() / 1000);
        return;
    }
    Place(&m_board.m_memctrl[offset], width, value);
}

u32 SimBoard::DeviceRegion::Load(u32 offset, u32 width)
{
    switch (m_kind) {
    case ENGINE: return EngineLoad(offset, width);
    case STREAM: return StreamLoad(offset, width);
    default: return MemCtrlLoad(offset, width);
    }
}

void SimBoard::DeviceRegion::Store(u32 offset, u32 width, u32 value)
{
    switch (m_kind) {
    case ENGINE: EngineStore(offset, width, value); return;
    case STREAM: StreamStore(offset, width, value); return;
    default: MemCtrlStore(offset, width, value); return;
    }
}

// ---- Host registers and ports ---------------------------------------------------------------

u32 SimBoard::HostRegion::Load(u32 offset, u32 width)
{
    const u32 reg = m_first + offset;
    if (reg == kRegGangPort || reg == kRegSinglePort) {
        AdvanceNs(m_portExtraNs);
        if (width != 2) {
            m_board.Violation("socket port read with a width of " + std::to_string(width));
            return m_board.m_cfg.floatingValue;
        }
        return reg == kRegGangPort ? m_board.GangRead() : m_board.SingleRead();
    }
    u32 v = Pick(&m_board.m_regs[reg], width);
    // Register self-test fault: one of the seven tested registers reads back wrong.
    static const u32 kTested[8] = {0, kRegCompare, kRegDutAddr, kRegDutAddr + 2, kRegDutAddr + 4,
                                   kRegDutAddr + 6, kRegAddrEnable, kRegPinConfig2};
    const int k = m_board.m_faults.registerReadback;
    if (k >= 1 && k <= 7 && width == 2 && reg == kTested[k])
        v ^= 0x0001;
    return v;
}

void SimBoard::HostRegion::Store(u32 offset, u32 width, u32 value)
{
    const u32 reg = m_first + offset;
    if (reg == kRegGangPort || reg == kRegSinglePort)
        AdvanceNs(m_portExtraNs);
    if (reg == kRegGangPort) {
        if (width != 2) {
            m_board.Violation("gang port written with a width of " + std::to_string(width));
            return;
        }
        m_board.GangWrite(static_cast<u16>(value));
        return;
    }
    if (reg == kRegSinglePort) {
        m_board.Violation("write to the single-socket port");
        return;
    }
    if (reg < kRegVersion + 4 && reg + width > kRegDutData) {
        char text[80];
        std::snprintf(text, sizeof text, "write to read-only register at D + 0x%02X", reg);
        m_board.Violation(text);
        return;
    }
    Place(&m_board.m_regs[reg], width, value);
}

u8 SimBoard::CeLowMask() const
{
    if (Reg16(kRegNandMode) & 0x0100) // direct pin mode: each DUT's own CE#
        return static_cast<u8>(~Reg32(kRegPinControl) & 0xF);
    return m_cePinLevel == 0 ? 0xF : 0; // standard mode: pin 8 is CE# of every socket
}

// What the board gates a strobe with: power, CE# and the active mask. A socket's chip must
// also be there; the port loops look at the chip anyway and check that on the way.
u8 SimBoard::StrobeGate() const
{
    if (!m_powered)
        return 0;
    u8 mask = CeLowMask();
    if (m_cfg.gateByActiveMask)
        mask &= ActiveMask();
    return mask;
}

bool SimBoard::Strobed(u8 gate, int d) const { return (gate & (1 << d)) && m_chips[d] && m_chips[d]->Present(); }

u8 SimBoard::StrobeMask() const
{
    const u8 gate = StrobeGate();
    u8 mask = 0;
    for (int d = 0; d < 4; ++d) {
        if (Strobed(gate, d))
            mask |= static_cast<u8>(1 << d);
    }
    return mask;
}

u8 SimBoard::TakingPart() const { return StrobeMask(); }

// What DUT d receives of a gang write: its own address bits where the enable register says.
u8 SimBoard::DutByte(u16 value, u16 enable, int d) const
{
    const u16 own = Reg16(kRegDutAddr + 2 * d);
    return static_cast<u8>(((value & ~enable) | (own & enable)) & kBusWidthMask);
}

// The ports carry every byte of a host-driven page: the cycle record is built only when a
// trace asks for it.
void SimBoard::GangWrite(u16 value)
{
    if (m_op)
        Violation("gang port written while the engine is busy");
    if (Reg32(kRegPinConfig) & 0x40) {
        // The processor drives the data bus: no strobe reaches the chips.
        if (m_trace.nand) {
            NandCycle c{};
            c.timeNs = NowNs();
            c.kind = CycleKind_E::BUS_DRIVE;
            c.result = value;
            TraceCycle(c);
        }
        return;
    }
    const u32 pins = Reg32(kRegPinControl);
    const bool cle = pins & 0x10, ale = pins & 0x20;
    if (cle && ale) {
        Violation("gang write with CLE and ALE both set");
        return;
    }
    const u8 gate = StrobeGate();
    const u16 enable = Reg16(kRegAddrEnable);
    u8 duts = 0;
    for (int d = 0; d < 4; ++d) {
        if (!Strobed(gate, d))
            continue;
        duts |= static_cast<u8>(1 << d);
        const u8 b = DutByte(value, enable, d);
        NandChip* chip = m_chips[d];
        if (cle)
            chip->CommandCycle(b);
        else if (ale)
            chip->AddressCycle(b);
        else
            chip->DataInCycle(b);
    }
    if (m_trace.nand) {
        NandCycle c{};
        c.timeNs = NowNs();
        c.kind = cle ? CycleKind_E::COMMAND : ale ? CycleKind_E::ADDRESS : CycleKind_E::DATA_IN;
        c.duts = duts;
        for (int d = 0; d < 4; ++d) {
            if (duts & (1 << d))
                c.value[d] = DutByte(value, enable, d);
        }
        TraceCycle(c);
    }
}

u16 SimBoard::GangRead()
{
    if (m_op)
        Violation("gang port read while the engine is busy");
    const u8 gate = StrobeGate();
    const u8 active = ActiveMask();
    const u16 cmp = Reg16(kRegCompare);
    const u16 care = static_cast<u16>(~Reg16(kRegCompareMask) & kBusWidthMask);
    const bool perDut = Reg16(kRegNandMode) & 0x0008;
    u8 strobe = 0;
    u16 mismatch = 0;
    for (int d = 0; d < 4; ++d) {
        const u8 bit = static_cast<u8>(1 << d);
        u8 x;
        if (Strobed(gate, d)) {
            strobe |= bit;
            x = m_chips[d]->DataOutCycle();
        } else if (active & bit) {
            x = m_cfg.floatingValue; // an active socket that does not drive the bus
        } else {
            continue;
        }
        SetReg16(kRegDutData + 2 * d, x);
        if (!(active & bit))
            continue;
        const u16 expected = perDut ? Reg16(kRegDutAddr + 2 * d) : cmp;
        if ((x ^ expected) & care)
            mismatch |= bit;
    }
    if (m_trace.nand) {
        NandCycle c{};
        c.timeNs = NowNs();
        c.kind = CycleKind_E::DATA_OUT;
        c.duts = strobe;
        // Each DUT that drove the bus, or floated on it, left its byte in its data register.
        for (int d = 0; d < 4; ++d) {
            if ((strobe | active) & (1 << d))
                c.value[d] = static_cast<u8>(Reg16(kRegDutData + 2 * d));
        }
        c.result = mismatch;
        TraceCycle(c);
    }
    return mismatch;
}

u16 SimBoard::SingleRead()
{
    if (m_op)
        Violation("single-socket port read while the engine is busy");
    const u8 strobe = StrobeMask();
    NandCycle c{};
    c.timeNs = NowNs();
    c.kind = CycleKind_E::SINGLE_OUT;
    c.duts = strobe;
    for (int d = 0; d < 4; ++d) {
        if (strobe & (1 << d)) {
            const u8 x = m_chips[d]->DataOutCycle();
            SetReg16(kRegDutData + 2 * d, x);
            c.value[d] = x;
        }
    }
    const int readDut = (Reg16(kRegDutControl) >> 8) & 3;
    const u16 v = (strobe & (1 << readDut)) ? Reg16(kRegDutData + 2 * readDut) : m_cfg.floatingValue;
    c.result = v;
    if (m_trace.nand)
        TraceCycle(c);
    return v;
}

void SimBoard::RunEngine()
{
    while (m_op && NowNs() >= m_op->dueNs)
        EngineStep();
    m_engineDueNs = m_op ? m_op->dueNs : ~static_cast<u64>(0);
}

} // namespace sim
