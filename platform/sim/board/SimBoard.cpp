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
    m_portRegion = new HostRegion(*this, kRegGangPort, m_cfg.registerAccessNs, m_cfg.portAccessNs - m_cfg.registerAccessNs);
    add(map::kGangPort, map::kHostRegsEnd - map::kGangPort, m_portRegion, "socket ports and compare registers");
    // In the order the bus tries them: the host-driven verify writes the compare register and
    // reads the gang port for every byte.
    bus.MapPort16(map::kGangPort, &m_gangPort, m_cfg.portAccessNs);
    bus.MapPort16(map::kCompare, &m_comparePort, m_cfg.registerAccessNs);
    bus.MapPort16(map::kSinglePort, &m_singlePort, m_cfg.portAccessNs);
    PortChanged();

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
    // A burst on the chip leaving ends while it is still there.
    PortChanged();
    if (m_chips[dut])
        m_chips[dut]->SetSocket(nullptr);
    m_chips[dut] = chip;
    if (chip) {
        chip->SetSocket(this);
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
    // The engine's steps due before the change still see the power as it was.
    Sync();
    const bool on = m_relay && m_supply[0] >= 270 && m_supply[0] <= 360;
    if (on == m_powered)
        return;
    m_powered = on;
    PortChanged();
    for (NandChip* chip : m_chips) {
        if (chip)
            chip->SetPowered(on);
    }
}

void SimBoard::PinLevelSet(int pin, int level)
{
    m_pins[pin] = level;
    if (pin == 8) {
        m_cePinLevel = level;
        PortChanged();
    }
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

// A DUT's data register: the byte its last read cycle left, which an out burst keeps in its
// own copy of the page until the register is read or the burst ends.
u16 SimBoard::DutData(int d) const
{
    const Burst& u = m_burst;
    if (u.kind == Burst::OUT && u.column > u.start && (u.strobe & (1 << d)))
        return static_cast<u8>(m_burstOut[u.column - 1] >> (8 * d));
    return m_dutData[d];
}

void SimBoard::PlaceKeptRegisters(u8* regs) const
{
    for (int d = 0; d < 4; ++d)
        Place(&regs[kRegDutData + 2 * d], 2, DutData(d));
    Place(&regs[kRegCompare], 2, m_compare);
}

u16 SimBoard::Peek16(BusAddr address) const
{
    const u32 off = address - map::kEngineBase;
    if (off + 2 > sizeof m_regs)
        throw SimFault("Peek16 outside the host registers");
    u8 regs[sizeof m_regs];
    std::memcpy(regs, m_regs, sizeof regs);
    PlaceKeptRegisters(regs);
    return static_cast<u16>(Pick(&regs[off], 2));
}

u32 SimBoard::Peek32(BusAddr address) const
{
    const u32 off = address - map::kEngineBase;
    if (off + 4 > sizeof m_regs)
        throw SimFault("Peek32 outside the host registers");
    u8 regs[sizeof m_regs];
    std::memcpy(regs, m_regs, sizeof regs);
    PlaceKeptRegisters(regs);
    return Pick(&regs[off], 4);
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
    if ((reg < kRegDutData + 8 && reg + width > kRegDutData) || (reg < kRegCompare + 2 && reg + width > kRegCompare))
        m_board.PlaceKeptRegisters(m_board.m_regs);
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
    const bool compare = reg < kRegCompare + 2 && reg + width > kRegCompare;
    if (compare)
        m_board.PlaceKeptRegisters(m_board.m_regs);
    Place(&m_board.m_regs[reg], width, value);
    if (compare)
        m_board.m_compare = m_board.Reg16(kRegCompare);
    m_board.PortChanged();
}

u8 SimBoard::CeLowMask() const
{
    if (Reg16(kRegNandMode) & 0x0100) // direct pin mode: each DUT's own CE#
        return static_cast<u8>(~Reg32(kRegPinControl) & 0xF);
    return m_cePinLevel == 0 ? 0xF : 0; // standard mode: pin 8 is CE# of every socket
}

// The DUTs a strobe reaches now: powered, CE# low, active (unless the board gates by CE#
// alone), and a chip there.
u8 SimBoard::StrobeMask() const { return Port().strobe; }

u8 SimBoard::TakingPart() const { return StrobeMask(); }

void SimBoard::DecodePort() const
{
    PortState p;
    p.active = ActiveMask();
    u8 gate = m_powered ? CeLowMask() : 0;
    if (m_cfg.gateByActiveMask)
        gate &= p.active;
    for (int d = 0; d < 4; ++d) {
        p.own[d] = Reg16(kRegDutAddr + 2 * d);
        if ((gate & (1 << d)) && m_chips[d] && m_chips[d]->Present()) {
            p.strobe |= static_cast<u8>(1 << d);
            p.dut[p.count] = static_cast<u8>(d);
            p.chip[p.count++] = m_chips[d];
        }
    }
    p.floating = static_cast<u8>(p.active & ~p.strobe);
    const u32 pins = Reg32(kRegPinControl);
    p.cycle = static_cast<u8>(((pins & 0x10) ? 1 : 0) | ((pins & 0x20) ? 2 : 0));
    p.drive = Reg32(kRegPinConfig) & 0x40;
    p.perDut = Reg16(kRegNandMode) & 0x0008;
    p.enable = Reg16(kRegAddrEnable);
    p.care = static_cast<u16>(~Reg16(kRegCompareMask) & kBusWidthMask);
    p.readDut = static_cast<u8>((Reg16(kRegDutControl) >> 8) & 3);
    p.pageIn = p.cycle == 0 && !p.enable && !p.drive;
    p.pageOut = !p.perDut && !p.floating;
    m_port = p;
    m_portValid = true;
}

namespace {

// One chip's bytes into their byte of each word; the first chip's set the words. The words
// and the bytes never overlap, which lets the loops run several columns a step.
void PackBytes(u32* __restrict words, const u8* __restrict bytes, u32 n, int shift, bool first)
{
    if (first) {
        for (u32 c = 0; c < n; ++c)
            words[c] = static_cast<u32>(bytes[c]) << shift;
    } else {
        for (u32 c = 0; c < n; ++c)
            words[c] |= static_cast<u32>(bytes[c]) << shift;
    }
}

} // namespace

// The ports carry every byte of a host-driven page. A page's data cycles take the short way,
// a burst on the decoded port state's chips (OpenBurst, then BurstIn and BurstOut at the
// ports, inline); a page byte outside a burst goes to each chip, and every other cycle, and
// every cycle a trace records, takes the general way.
//
// A burst moves the bytes through a page of the board's own: an in burst's bytes, the same
// for every chip, go to the chips' page registers when it ends; an out burst takes the
// chips' bytes from its first column to the page's end when it opens, the four DUTs side by
// side in one word per column, so that a gang read compares all of them at once.
bool SimBoard::OpenBurst(bool in)
{
    EndBurst();
    const PortState& p = Port();
    if (!p.count || m_op || m_trace.nand || (in ? !p.pageIn : !p.pageOut))
        return false;
    const u32 column = p.chip[0]->BurstColumn(in);
    if (column == NandChip::kNoColumn)
        return false;
    for (u8 i = 1; i < p.count; ++i) {
        if (p.chip[i]->BurstColumn(in) != column)
            return false;
    }
    Burst& u = m_burst;
    u.care = 0;
    for (u8 i = 0; i < p.count; ++i) {
        const int shift = 8 * p.dut[i];
        u8* reg = p.chip[i]->OpenBurst(in, &u.column);
        u.chip[i] = p.chip[i];
        u.dut[i] = p.dut[i];
        u.reg[i] = reg;
        if (in)
            continue;
        PackBytes(&m_burstOut[column], reg + column, nand::kPageBytes - column, shift, i == 0);
        if (p.active & (1 << p.dut[i]))
            u.care |= static_cast<u32>(p.care) << shift;
    }
    u.kind = in ? Burst::IN : Burst::OUT;
    u.column = column;
    u.start = column;
    u.count = p.count;
    u.strobe = p.strobe;
    u.readDut = p.readDut;
    return true;
}

void SimBoard::EndBurst()
{
    Burst& u = m_burst;
    if (u.kind == Burst::NONE)
        return;
    const bool in = u.kind == Burst::IN;
    u.kind = Burst::NONE;
    const u32 n = u.column - u.start;
    for (u8 i = 0; i < u.count; ++i) {
        if (in)
            std::memcpy(u.reg[i] + u.start, &m_burstIn[u.start], n);
        else if (n)
            m_dutData[u.dut[i]] = static_cast<u8>(m_burstOut[u.column - 1] >> (8 * u.dut[i]));
        u.chip[i]->EndBurst();
    }
}

inline bool SimBoard::BurstIn(u16 value)
{
    Burst& u = m_burst;
    if (u.kind != Burst::IN || u.column >= nand::kPageBytes)
        return false;
    m_burstIn[u.column++] = static_cast<u8>(value & kBusWidthMask);
    return true;
}

// The next byte of every chip in an out burst (which stays its DUT's data register, see
// DutData); false when there is no such burst. *mismatch: the active DUTs whose byte differs
// from the compare register (a gang read's value); with no bus floating, each of them is in
// the burst.
inline bool SimBoard::BurstOut(u16* mismatch)
{
    Burst& u = m_burst;
    if (u.kind != Burst::OUT || u.column >= nand::kPageBytes)
        return false;
    const u32 differ = (m_burstOut[u.column++] ^ (m_compare & 0xFFu) * 0x01010101u) & u.care;
    // Nearly every byte matches.
    *mismatch = differ == 0 ? 0
                            : static_cast<u16>(((differ & 0xFF) ? 1 : 0) | ((differ & 0xFF00) ? 2 : 0) |
                                               ((differ & 0xFF0000) ? 4 : 0) | ((differ >> 24) ? 8 : 0));
    return true;
}

[[gnu::noinline]] void SimBoard::GangWrite(u16 value)
{
    const PortState& p = Port();
    if (!p.pageIn || m_op || m_trace.nand) {
        GangWriteCycle(value);
        return;
    }
    if (OpenBurst(true) && BurstIn(value))
        return;
    const u8 b = static_cast<u8>(value & kBusWidthMask);
    for (u8 i = 0; i < p.count; ++i)
        p.chip[i]->DataInCycle(b);
}

[[gnu::noinline]] u16 SimBoard::GangRead()
{
    const PortState& p = Port();
    if (!p.pageOut || m_op || m_trace.nand)
        return GangReadCycle();
    u16 mismatch = 0;
    if (OpenBurst(false) && BurstOut(&mismatch))
        return mismatch;
    const u16 cmp = m_compare, care = p.care;
    for (u8 i = 0; i < p.count; ++i) {
        const u8 d = p.dut[i];
        const u8 x = p.chip[i]->DataOutCycle();
        m_dutData[d] = x;
        if ((x ^ cmp) & care)
            mismatch |= static_cast<u16>(1 << d);
    }
    return mismatch & p.active;
}

[[gnu::noinline]] void SimBoard::GangWriteCycle(u16 value)
{
    if (m_op)
        Violation("gang port written while the engine is busy");
    const PortState& p = Port();
    if (p.drive) {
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
    if (p.cycle == 3) {
        Violation("gang write with CLE and ALE both set");
        return;
    }
    // What DUT d receives: its own address bits where the enable register says.
    auto dutByte = [&p, value](int d) {
        return static_cast<u8>(((value & ~p.enable) | (p.own[d] & p.enable)) & kBusWidthMask);
    };
    for (u8 i = 0; i < p.count; ++i) {
        NandChip* chip = p.chip[i];
        const u8 b = dutByte(p.dut[i]);
        if (p.cycle == 1)
            chip->CommandCycle(b);
        else if (p.cycle == 2)
            chip->AddressCycle(b);
        else
            chip->DataInCycle(b);
    }
    if (m_trace.nand) {
        NandCycle c{};
        c.timeNs = NowNs();
        c.kind = p.cycle == 1 ? CycleKind_E::COMMAND : p.cycle == 2 ? CycleKind_E::ADDRESS : CycleKind_E::DATA_IN;
        c.duts = p.strobe;
        for (int d = 0; d < 4; ++d) {
            if (p.strobe & (1 << d))
                c.value[d] = dutByte(d);
        }
        TraceCycle(c);
    }
}

[[gnu::noinline]] u16 SimBoard::GangReadCycle()
{
    if (m_op)
        Violation("gang port read while the engine is busy");
    const PortState& p = Port();
    u16 mismatch = 0;
    // Each DUT that drives the bus, or floats on it, leaves its byte in its data register;
    // only the active ones are compared.
    auto compare = [&](int d, u8 x) {
        m_dutData[d] = x;
        const u16 expected = p.perDut ? p.own[d] : m_compare;
        if (((p.active >> d) & 1) && ((x ^ expected) & p.care))
            mismatch |= static_cast<u16>(1 << d);
    };
    for (u8 i = 0; i < p.count; ++i)
        compare(p.dut[i], p.chip[i]->DataOutCycle());
    if (p.floating) {
        for (int d = 0; d < 4; ++d) {
            if (p.floating & (1 << d))
                compare(d, m_cfg.floatingValue);
        }
    }
    if (m_trace.nand) {
        NandCycle c{};
        c.timeNs = NowNs();
        c.kind = CycleKind_E::DATA_OUT;
        c.duts = p.strobe;
        for (int d = 0; d < 4; ++d) {
            if ((p.strobe | p.active) & (1 << d))
                c.value[d] = static_cast<u8>(m_dutData[d]);
        }
        c.result = mismatch;
        TraceCycle(c);
    }
    return mismatch;
}

// The single-socket read of an out burst: the read DUT's byte, or the floating bus.
inline u16 SimBoard::BurstSingle() const
{
    const Burst& u = m_burst;
    if (u.strobe & (1 << u.readDut))
        return static_cast<u8>(m_burstOut[u.column - 1] >> (8 * u.readDut));
    return m_cfg.floatingValue;
}

[[gnu::noinline]] u16 SimBoard::SingleRead()
{
    if (m_op)
        Violation("single-socket port read while the engine is busy");
    const PortState& p = Port();
    u16 mismatch;
    if (OpenBurst(false) && BurstOut(&mismatch))
        return BurstSingle();
    for (u8 i = 0; i < p.count; ++i)
        m_dutData[p.dut[i]] = p.chip[i]->DataOutCycle();
    const u8 strobe = p.strobe;
    const u16 v = (strobe & (1 << p.readDut)) ? m_dutData[p.readDut] : m_cfg.floatingValue;
    if (m_trace.nand) {
        NandCycle c{};
        c.timeNs = NowNs();
        c.kind = CycleKind_E::SINGLE_OUT;
        c.duts = strobe;
        for (int d = 0; d < 4; ++d) {
            if (strobe & (1 << d))
                c.value[d] = static_cast<u8>(m_dutData[d]);
        }
        c.result = v;
        TraceCycle(c);
    }
    return v;
}

// ---- The ports, straight from the bus -------------------------------------------------------

u16 SimBoard::GangPortRead()
{
    Sync();
    u16 v;
    if (!BurstOut(&v))
        v = GangRead();
    if (m_trace.bus)
        TraceBus(map::kGangPort, 2, false, v);
    return v;
}

void SimBoard::GangPortWrite(u16 value)
{
    Sync();
    if (!BurstIn(value))
        GangWrite(value);
    if (m_trace.bus)
        TraceBus(map::kGangPort, 2, true, value);
}

u16 SimBoard::SinglePortRead()
{
    Sync();
    u16 mismatch;
    const u16 v = BurstOut(&mismatch) ? BurstSingle() : SingleRead();
    if (m_trace.bus)
        TraceBus(map::kSinglePort, 2, false, v);
    return v;
}

void SimBoard::SinglePortWrite(u16 value)
{
    Sync();
    Violation("write to the single-socket port");
    if (m_trace.bus)
        TraceBus(map::kSinglePort, 2, true, value);
}

// A read of the compare register is rare (the register self-test): it takes the region's way,
// which knows the self-test's faults.
u16 SimBoard::ComparePortRead() { return m_portRegion->Read16(kRegCompare - kRegGangPort); }

void SimBoard::ComparePortWrite(u16 value)
{
    Sync();
    m_compare = value;
    if (m_trace.bus)
        TraceBus(map::kCompare, 2, true, value);
}

// Each step runs at the moment it fell due, however late the board looks: the chips get the
// engine's cycles at the engine's own times, and a phase waits for nothing but the one
// before it (not for the processor's next access, such as a page copy into the other buffer).
void SimBoard::RunEngine()
{
    const u64 now = NowNs();
    while (m_op && now >= m_op->dueNs) {
        ClockAt due(m_op->dueNs);
        EngineStep();
    }
    m_engineDueNs = m_op ? m_op->dueNs : ~static_cast<u64>(0);
}

// A read of SM_CTRL_REG. The driver waits for a page by reading the register in a loop, and
// every read until the engine's next step finds the same value: once the reads come at a
// steady period with nothing else on the bus between them, this read stands for all of
// those, and the clock moves on by whole periods to the first read at or after that step,
// which is the read it answers. Virtual time is the same to the nanosecond, and the driver
// counts fewer reads for the same wait: its budgets outlast the engine's own time-out, so no
// wait ends differently while the engine runs. A wait that goes on after the engine's end
// (it left time-out or failure bits) runs to its budget: its first reads then take back the
// time of the reads skipped, so that it ends at the very time it would have. A hung engine
// (no next step) is read as it is.
u32 SimBoard::CtrlRead()
{
    const u64 now = NowNs();
    const u64 access = m_bus ? m_bus->accessCount : 0;
    const u64 period = now - m_poll.ns;
    const bool next = access == m_poll.access + 1;
    const bool steady = m_cfg.skipPolls && next && period && period == m_poll.periodNs;
    if (!steady)
        m_poll.owedNs = 0;
    if (steady && m_op && m_op->dueNs != nand::kNeverNs && m_op->dueNs > now) {
        const u64 skipped = (m_op->dueNs - now + period - 1) / period * period;
        AdvanceNs(skipped);
        m_poll.owedNs += skipped;
        Sync();
    } else if (steady && !m_op && m_poll.owedNs) {
        TakeBackNs(period);
        m_poll.owedNs -= period;
    }
    m_poll.periodNs = next ? period : 0;
    m_poll.access = access;
    m_poll.ns = NowNs();
    return EngineCtrl();
}

} // namespace sim
