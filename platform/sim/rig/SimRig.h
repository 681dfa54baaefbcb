// A whole simulated programmer for tests and tools: the bus, the board, four chips and the
// host, wired together with small defaults. Tests change only what they are about. RigModule
// (rig/RigModule.h) adds the loaded module on top.
#ifndef SIM_RIG_SIM_RIG_H
#define SIM_RIG_SIM_RIG_H

#include "board/SimBoard.h"
#include "core/SimBus.h"
#include "host/SimHost.h"
#include "nand/NandChip.h"

#include <memory>
#include <string>
#include <vector>

namespace sim {

enum class RigTiming_E {
    INSTANT, // every chip operation ends at once
    TYPICAL, // the chips' typical busy times (tR 25 us, tPROG 200 us, tBERS 1.5 ms)
};

struct RigOptions {
    u8 chips = 0x0F;        // bit d: DUT d (socket 4 - d) holds a chip and takes part
    u16 fpgaVersion = 0xF117;
    u8 fpgaRevision = 1;
    int boardType = 1;
    RigTiming_E timing = RigTiming_E::INSTANT;
    bool traceBus = false;
    bool traceNand = false;
};

class SimRig {
public:
    explicit SimRig(const RigOptions& options = RigOptions());
    ~SimRig();
    SimRig(const SimRig&) = delete;
    SimRig& operator=(const SimRig&) = delete;

    SimBus& Bus() { return m_bus; }
    SimBoard& Board() { return m_board; }
    SimHost& Host() { return *m_host; }
    NandChip& Chip(int dut) { return *m_chips[dut]; }
    const RigOptions& Options() const { return m_options; }

    // An empty socket from now on: the chip stays attached but is not present.
    void RemoveChip(int dut);
    void SetTiming(RigTiming_E timing);
    void SetTiming(const ChipTiming& timing);
    // Another FPGA generation or board type; the board is mapped again.
    void SetFpga(u16 version, u8 revision) { m_board.SetFpga(version, revision); }

    // The host's power-up of the sockets without the module: supplies committed at 3.30 V,
    // write protect released, relay on.
    void PowerSockets();

    // ---- Trace ---------------------------------------------------------------------------
    BoardTrace& Trace() { return m_board.Trace(); }
    // The NAND cycles recorded from entry `from` on, one line each, for the DUTs in mask:
    // "C 70", "A 00", "W 5A", "R 40 m=0" (gang), "S 40" (single port), "D" (bus driven),
    // "EP r=0x40 c=0 n=2112", "EC ...", "E= 0x00" (engine done), "L 1024" (stream load).
    std::string CycleText(size_t from = 0, u8 dutMask = 0x0F) const;

private:
    RigOptions m_options;
    SimBus m_bus;
    SimBoard m_board;
    std::unique_ptr<NandChip> m_chips[4];
    std::unique_ptr<SimHost> m_host;
};

} // namespace sim

#endif
