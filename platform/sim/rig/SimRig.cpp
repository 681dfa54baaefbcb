/*
 * Wires a bus, a board, four chips and a host into one working rig. The constructor makes this
 * rig's bus the current one, maps the board on it, attaches the chips and then creates the host,
 * which also serves as the board's stream source. The destructor undoes the links that could
 * outlive the host or the bus. The cycles kept in the board's trace are turned into lines of text
 * by CycleText.
 */
#include "rig/SimRig.h"

#include "core/SimCpu.h"
#include "core/VirtualClock.h"

#include <cstdio>

namespace sim {

namespace {

// Used in the initialiser list, since the board needs its configuration before the constructor
// body runs.
BoardConfig ConfigOf(const RigOptions& o)
{
    BoardConfig c;
    c.fpgaVersion = o.fpgaVersion;
    c.fpgaRevision = o.fpgaRevision;
    c.boardType = o.boardType;
    return c;
}

} // namespace

SimRig::SimRig(const RigOptions& options) : m_options(options), m_board(ConfigOf(options))
{
    ResetClock();
    ResetCpu();
    SetBus(&m_bus);
    m_board.Trace().bus = options.traceBus;
    m_board.Trace().nand = options.traceNand;
    m_board.MapOn(m_bus);
    for (int d = 0; d < 4; ++d) {
        m_chips[d].reset(new NandChip);
        // Bit d decides presence only: with chips = 0x05 the chips of DUTs 1 and 3 are still
        // created and attached, just not present.
        m_chips[d]->SetPresent((options.chips >> d) & 1);
        m_board.AttachChip(d, m_chips[d].get());
    }
    SetTiming(options.timing);
    m_host.reset(new SimHost(&m_board));
    m_board.SetStreamSource(m_host.get());
    m_host->SetDutsInJob(options.chips & 0x0F);
    m_host->BeginJob();
    m_host->BeginCycle();
}

SimRig::~SimRig()
{
    // The board must let go of the host before the host is destroyed, or it would hold a dangling
    // pointer.
    m_board.SetStreamSource(nullptr);
    m_host.reset();
    // A rig built later may have made its own bus current; that one must stay in place.
    if (CurrentBus() == &m_bus)
        SetBus(nullptr);
}

void SimRig::RemoveChip(int dut) { m_chips[dut]->SetPresent(false); }

void SimRig::SetTiming(RigTiming_E timing)
{
    SetTiming(timing == RigTiming_E::INSTANT ? ChipTiming::Instant() : ChipTiming::Datasheet());
}

void SimRig::SetTiming(const ChipTiming& timing)
{
    for (auto& chip : m_chips)
        chip->SetTiming(timing);
}

void SimRig::PowerSockets()
{
    m_host->Supply1Set(330, false);
    m_host->Supply3Set(300, false);
    m_host->Supply2Set(800, true);
    m_host->PinLevelSet(12, 1, 0, 0);
    m_host->PowerStateSet(true);
}

std::string SimRig::CycleText(size_t from, u8 dutMask) const
{
    const std::vector<NandCycle>& cycles = m_board.Trace().cycles;
    std::string out;
    char line[96];
    for (size_t i = from; i < cycles.size(); ++i) {
        const NandCycle& c = cycles[i];
        // Lowest DUT that is both in the cycle and in the mask; its byte stands for the line.
        // Cycle 0x0F with mask 0x0C gives DUT 2.
        int d0 = -1;
        for (int d = 0; d < 4; ++d) {
            if ((c.duts & dutMask) & (1 << d)) {
                d0 = d;
                break;
            }
        }
        const u8 v = d0 >= 0 ? c.value[d0] : 0;
        switch (c.kind) {
        case CycleKind_E::COMMAND: std::snprintf(line, sizeof line, "C %02X", v); break;
        case CycleKind_E::ADDRESS: std::snprintf(line, sizeof line, "A %02X", v); break;
        case CycleKind_E::DATA_IN: std::snprintf(line, sizeof line, "W %02X", v); break;
        case CycleKind_E::DATA_OUT: std::snprintf(line, sizeof line, "R %02X m=%X", v, c.result); break;
        case CycleKind_E::SINGLE_OUT: std::snprintf(line, sizeof line, "S %02X", c.result & 0xFF); break;
        case CycleKind_E::BUS_DRIVE: std::snprintf(line, sizeof line, "D"); break;
        case CycleKind_E::ENGINE_PROGRAM:
        case CycleKind_E::ENGINE_COMPARE:
            std::snprintf(line, sizeof line, "%s r=0x%X c=%u n=%u", c.kind == CycleKind_E::ENGINE_PROGRAM ? "EP" : "EC",
                          d0 >= 0 ? c.row[d0] : 0, d0 >= 0 ? c.column[d0] : 0, c.count);
            break;
        case CycleKind_E::ENGINE_DONE: std::snprintf(line, sizeof line, "E= 0x%02X", c.result); break;
        case CycleKind_E::STREAM_LOAD: std::snprintf(line, sizeof line, "L %u", c.count); break;
        }
        // Cycles on sockets outside the mask are left out, engine and stream steps never.
        const bool socketCycle = c.kind <= CycleKind_E::SINGLE_OUT && c.kind != CycleKind_E::BUS_DRIVE;
        // The kind test above relies on the enum order: socket kinds must lie at or before
        // SINGLE_OUT.
        if (socketCycle && d0 < 0)
            continue;
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace sim
