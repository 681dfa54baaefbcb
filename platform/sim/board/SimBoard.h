// The simulated controller board: the processor's memory controller and timer, the
// programming FPGA's host registers and socket ports, its NAND engine with page RAMs, address
// RAM and bit-error record area, the storage-stream controller, and the sockets' power.
//
// The board sits on a SimBus as a set of regions. It decides which chips take part in each
// bus cycle (power, presence, the DUT control register's active bits, CE#) and calls only
// those. The host reaches it through the bus and through BoardHooks; the board reads image
// bytes for the stream from the host's ImageStreamSource.
//
// Virtual time. Every access costs what the bus region says (see BoardConfig); the engine's
// page operations and the stream's loads run in the background on the virtual clock and are
// brought up to date at every board access, which is the only moment the processor could
// notice them.
#ifndef SIM_BOARD_SIM_BOARD_H
#define SIM_BOARD_SIM_BOARD_H

#include "core/BoardMap.h"
#include "core/HostBoardLink.h"
#include "core/SimBus.h"
#include "core/VirtualClock.h"
#include "nand/NandChip.h"
#include "platform/types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

// The features an FPGA version and revision give the board.
struct FpgaFeatures {
    bool engine = false;       // the page engine's registers, address RAM and stream registers
    bool secondRam = false;    // second page RAM at D + 0x14000
    bool translane = false;    // the 0x4800-byte stream page RAM at D + 0x18000 and its window
    bool bitErrRecords = false;// bit-error record area at D + 0x16000, byte-wide counts
    bool busyWaitReg = false;  // the engine waits SM_BUSYWAIT_REG clocks before polling R/B

    static FpgaFeatures Of(u16 version, u8 revision);
};

struct BoardConfig {
    u16 fpgaVersion = 0xF117;
    u8 fpgaRevision = 1;
    // 1: the FPGA behind chip select 3; 2: behind chip select 0; 0: neither (no board found).
    int boardType = 1;
    u8 fpgaWaitStates = 3;        // OR bits 7..4 of the FPGA's chip select
    bool orPatchBit = false;      // board 1: OR3 bit 15 set, as on boards that need patching
    u8 floatingValue = 0xFF;      // what a socket that does not drive the bus reads
    // Strobes reach a DUT only when its active bit is set (false: CE# alone decides).
    bool gateByActiveMask = true;

    // Virtual time (ns). With these costs the module's poll counts cover the chips' typical
    // busy times: a status poll is one port read (2 us) plus a settle loop of 10 idle
    // iterations (0.5 us), so read 30 polls = 75 us >= tR 25 us, program 750 polls = 1.9 ms
    // >= tPROG 200 us, reset 500 polls = 1.25 ms, erase 3000 polls 100 idle iterations apart
    // = 21 ms >= tBERS 1.5 ms; the erase before a zero fill, waited for with the program
    // count, has 100 idle iterations + 1.9 ms, just above tBERS. The engine's result polls
    // are register reads: 1,000,001 x 0.1 us = 100 ms for a program and 100,001 x 0.1 us =
    // 10 ms for a compare, both above the engine's own R/B time-out, so that a stuck chip is
    // reported as that DUT's time-out and not as a hung engine.
    u64 portAccessNs = 2000;      // gang or single-socket port: one NAND bus cycle
    u64 registerAccessNs = 100;   // any other FPGA register, or the memory controller
    u64 ramAccessNs = 100;        // per 32-bit word of page RAM, address RAM, record area
    u64 engineCycleNs = 25;       // one NAND cycle the engine generates
    u64 engineTimeoutNs = 5000000;// the engine's patience with a busy DUT
    u64 streamNsPerByte = 25;     // the storage stream's transfer rate
    // A steady loop of SM_CTRL_REG reads while the engine runs moves on to the engine's next
    // step in one read (see SimBoard::CtrlRead); false: every read is one period, as a test
    // that counts the driver's reads needs.
    bool skipPolls = true;
};

// Board faults for the self-tests and the engine.
struct BoardFaults {
    // Register self-test: position 1..7 (compare, address 1-4, address enable, register 9)
    // reads back with bit 0 inverted; 0 = none.
    int registerReadback = 0;
    // Page RAM stuck bits: a byte address on the bus and the bit that always reads `value`.
    struct StuckBit {
        BusAddr address;
        u8 bit;
        bool value;
    };
    std::vector<StuckBit> stuckBits;
    bool engineHang = false;   // a started page operation never ends
    u32 compQExtra = 0;        // ORed into every SM_COMP_Q_REG read (0x100: an invalid value)
    int streamErrorBit = 0;    // 11, 12 or 13: that SD_CTRL_REG error flag rises at the next load
    bool streamStuckBusy = false; // a stream load never ends
    bool streamAddrMismatch = false; // SD_BRAM_ADDR_REG reads back with bit 4 inverted
};

// One bus access to the board.
struct BusTraceEntry {
    u64 timeNs;
    BusAddr address;
    u8 width;  // 1, 2, 4; 0 for a block copy (value = its length)
    bool write;
    u32 value;
};

enum class CycleKind_E {
    COMMAND,        // gang command cycle
    ADDRESS,        // gang address cycle
    DATA_IN,        // gang data-input cycle
    DATA_OUT,       // gang read strobe; result = the mismatch mask
    BUS_DRIVE,      // gang write with the data bus driven and no strobe
    SINGLE_OUT,     // single-socket port read; result = the value returned
    ENGINE_PROGRAM, // the engine's page program starts
    ENGINE_COMPARE, // the engine's page compare starts
    ENGINE_DONE,    // the engine's operation ended; result = failing DUTs (bits 0-3 compare,
                    // bits 4-7 time-out or program failure)
    STREAM_LOAD,    // the stream loaded `count` bytes
};

// One NAND-level event: a cycle on the sockets, or an engine or stream step.
struct NandCycle {
    u64 timeNs;
    CycleKind_E kind;
    u8 duts;        // the DUTs that saw it (bit d = DUT d+1)
    u8 value[4];    // the byte each DUT received or returned
    u32 result;
    u32 count;      // engine: bytes per DUT; stream: bytes loaded
    u32 row[4];     // engine, four address cycles: each DUT's row
    u32 column[4];  // engine: each DUT's column
};

struct BoardTrace {
    bool bus = false;   // record every bus access
    bool nand = false;  // record every NAND cycle and engine step
    size_t limit = 1u << 20; // entries kept per list; further ones are counted, not kept
    std::vector<BusTraceEntry> busAccesses;
    std::vector<NandCycle> cycles;
    u64 dropped = 0;
    void Clear() { busAccesses.clear(); cycles.clear(); dropped = 0; }
};

struct EngineCounters {
    u64 programs = 0;
    u64 compares = 0;
    u64 resets = 0;
    u64 streamLoads = 0;
    u64 streamBytes = 0;
};

class SimBoard : public BoardHooks, private ChipSocket {
public:
    explicit SimBoard(const BoardConfig& config = BoardConfig());
    ~SimBoard() override;
    SimBoard(const SimBoard&) = delete;
    SimBoard& operator=(const SimBoard&) = delete;

    // Maps every region of the board's FPGA generation on the bus, which must outlive the
    // board. Remap clears the bus first (the bus holds only this board) and maps again, after
    // a change of FPGA generation.
    void MapOn(SimBus& bus);
    void Remap();
    void SetFpga(u16 version, u8 revision);
    void SetBoardType(int type, bool orPatchBit = false);
    const BoardConfig& Config() const { return m_cfg; }
    // A change takes effect at the next bus access.
    BoardConfig& MutableConfig()
    {
        PortChanged();
        return m_cfg;
    }
    const FpgaFeatures& Features() const { return m_features; }

    // The chip in DUT d (0..3), or none (an empty socket). The board does not own it; the
    // chip must not outlive it.
    void AttachChip(int dut, NandChip* chip);
    NandChip* Chip(int dut) const { return m_chips[dut]; }
    void SetStreamSource(ImageStreamSource* source) { m_streamSource = source; }

    // ---- BoardHooks ------------------------------------------------------------------------
    void SuppliesCommitted(u16 supply1, u16 supply2, u16 supply3) override;
    void PowerRelaySet(bool on) override;
    void PinLevelSet(int pin, int level) override;
    void StreamPositioned(u64 position) override;

    // ---- Observation (no side effects, no virtual time) ------------------------------------
    bool SocketsPowered() const { return m_powered; }
    int PinLevel(int pin) const; // -1 when never set
    u16 Peek16(BusAddr address) const; // a host register as stored
    u32 Peek32(BusAddr address) const;
    u8 ActiveMask() const;       // DUT control bits 15..12
    u8 TakingPart() const;       // the DUTs a gang cycle would reach now
    bool EngineBusy() const;
    u8* RamBytes(BusAddr address, u32 length); // page RAM, address RAM, record area
    u64 StreamReadPosition() const { return m_stream.readPos; }
    u32 StreamWriteAddress() const { return m_stream.writeAddr; }
    BoardFaults& Faults() { return m_faults; }
    // A change takes effect at the next bus access.
    BoardTrace& Trace()
    {
        PortChanged();
        return m_trace;
    }
    const BoardTrace& Trace() const { return m_trace; }
    const EngineCounters& Counters() const { return m_counters; }
    // Protocol violations seen by the board (recorded, never fatal).
    const std::vector<std::string>& Violations() const { return m_violations; }
    void ClearViolations() { m_violations.clear(); }

    // Brings the engine up to the current virtual time (the stream needs nothing: its busy
    // time is a deadline). Every board access starts with it, so it stays cheap.
    void Sync()
    {
        if (NowNs() >= m_engineDueNs)
            RunEngine();
    }

    class Region;
    class HostRegion;
    class DeviceRegion;
    class RamRegion;

private:
    friend class Region;
    friend class HostRegion;
    friend class DeviceRegion;
    friend class RamRegion;

    // A 16-bit register the bus reaches straight (SimBus::MapPort16): the gang data port, the
    // compare register and the single-socket port, which a host-driven page takes one or two
    // accesses per byte through.
    template <u16 (SimBoard::*Read)(), void (SimBoard::*Write)(u16)>
    class DirectPort : public BusPort16 {
    public:
        explicit DirectPort(SimBoard& board) : m_board(board) {}
        u16 PortRead16() override { return (m_board.*Read)(); }
        void PortWrite16(u16 value) override { (m_board.*Write)(value); }

    private:
        SimBoard& m_board;
    };
    u16 GangPortRead();
    void GangPortWrite(u16 value);
    u16 ComparePortRead();
    void ComparePortWrite(u16 value);
    u16 SinglePortRead();
    void SinglePortWrite(u16 value);
    // What the host registers, the power and the sockets say about the next port cycle,
    // decoded once and kept until one of them changes: any host register write but the
    // compare value, power, pin 8, a chip attached, put in or taken out, the configuration.
    struct PortState {
        u8 strobe = 0;      // the DUTs a strobe reaches: powered, CE# low, active, a chip there
        u8 count = 0;       // of them
        u8 dut[4] = {0, 0, 0, 0};
        NandChip* chip[4] = {nullptr, nullptr, nullptr, nullptr};
        u8 floating = 0;    // active DUTs not strobed: their bus floats
        u8 active = 0;      // the DUT control register's active bits
        u8 cycle = 0;       // 0 data, 1 command (CLE), 2 address (ALE), 3 both (refused)
        bool drive = false; // the processor drives the data bus: no strobe
        bool perDut = false;// each DUT compared with its own address register
        u16 enable = 0;     // address enable: bits taken from each DUT's own register
        u16 care = 0;       // compare mask, inverted, within the bus width
        u16 own[4] = {0, 0, 0, 0};
        u8 readDut = 0;     // the DUT the single-socket port reads
        // The cycles of a host-driven page: a data cycle of one byte for every DUT, and a read
        // compared with the compare register on every DUT that drives the bus.
        bool pageIn = false;
        bool pageOut = false;
    };

    void Violation(const std::string& text);
    void TraceBus(BusAddr a, u8 width, bool write, u32 value);
    void TraceCycle(const NandCycle& c);
    void UpdatePower();
    void InitMemController();
    RamRegion* RamAt(BusAddr a, u32 length, u32* offset);

    // host registers and ports
    u16 Reg16(u32 off) const { return static_cast<u16>((m_regs[off] << 8) | m_regs[off + 1]); }
    u32 Reg32(u32 off) const { return (static_cast<u32>(Reg16(off)) << 16) | Reg16(off + 2); }
    void SetReg16(u32 off, u16 v)
    {
        m_regs[off] = static_cast<u8>(v >> 8);
        m_regs[off + 1] = static_cast<u8>(v);
    }
    void PortChanged()
    {
        EndBurst();
        m_portValid = false;
    }
    const PortState& Port() const
    {
        if (!m_portValid)
            DecodePort();
        return m_port;
    }
    [[gnu::noinline]] void DecodePort() const;
    void ChipPresenceChanged() override { PortChanged(); }
    void BurstEnded() override { EndBurst(); }
    // A host-driven page's bytes in one burst on every strobed chip (NandChip::OpenBurst): the
    // board moves them at its own column, through m_burstIn or m_burstOut. A burst belongs to
    // the decoded port state's chips and ends with it, or when any chip in it is called
    // otherwise.
    struct Burst {
        enum Kind_E : u8 { NONE, IN, OUT };
        Kind_E kind = NONE;
        u8 count = 0;
        u8 strobe = 0;  // the DUTs in it
        u8 readDut = 0;
        u32 care = 0;   // out: the compare mask in the byte of each active DUT
        u32 column = 0;
        u32 start = 0;  // the column it opened at
        u8 dut[4] = {0, 0, 0, 0};
        NandChip* chip[4] = {nullptr, nullptr, nullptr, nullptr};
        u8* reg[4] = {nullptr, nullptr, nullptr, nullptr}; // the chips' page registers
    };
    [[gnu::noinline]] bool OpenBurst(bool in);
    void EndBurst();
    bool BurstIn(u16 value);
    bool BurstOut(u16* mismatch);
    u16 BurstSingle() const;
    u8 CeLowMask() const;
    u8 StrobeMask() const;
    void GangWrite(u16 value);
    u16 GangRead();
    void GangWriteCycle(u16 value);
    u16 GangReadCycle();
    u16 SingleRead();

    // engine
    struct EngineOp;
    u32 EngineRead(u32 index);
    void EngineWrite(u32 index, u32 value);
    void EngineReset();
    [[gnu::noinline]] void RunEngine();
    // SM_CTRL_REG as it reads: busy, the time-out bits, and the stored bits.
    u32 EngineCtrl() const { return (m_sm[0] & ~0x7FFu) | (m_op ? 1u : 0u) | (static_cast<u32>(m_timeoutBits) << 4); }
    u32 CtrlRead();
    void EngineStart(bool program);
    void EngineStep();
    void EngineFinish();
    void EngineSnapshotData(EngineOp& op);

    // stream
    u32 StreamCtrlRead() const;
    void StreamCtrlWrite(u32 value);
    void StreamLoad(u32 units);
    bool StreamBusy() const;
    void StreamCopyIn(u32 ramOffset, u64 position, u32 length);
    void StreamPrime();

    BoardConfig m_cfg;
    FpgaFeatures m_features;
    BoardFaults m_faults;
    BoardTrace m_trace;
    EngineCounters m_counters;
    std::vector<std::string> m_violations;
    u64 m_violationsDropped = 0;
    SimBus* m_bus = nullptr;
    NandChip* m_chips[4] = {nullptr, nullptr, nullptr, nullptr};
    ImageStreamSource* m_streamSource = nullptr;

    // power and pins
    u16 m_supply[3] = {0, 0, 0};
    bool m_relay = false;
    bool m_powered = false;
    std::map<int, int> m_pins;
    int m_cePinLevel = -1; // pin 8, CE# of every socket in standard mode: read at every cycle

    // host registers, big-endian bytes: D + 0x00 .. D + 0x7F; the per-DUT data registers
    // are kept apart, as the port cycles leave them, and placed there when they are read
    u8 m_regs[0x80];
    u16 m_dutData[4] = {0, 0, 0, 0};
    u16 m_compare = 0;       // the compare register's value, kept apart as well
    void PlaceKeptRegisters(u8* regs) const;
    u16 DutData(int d) const;
    mutable PortState m_port;
    mutable bool m_portValid = false;
    Burst m_burst;
    u8 m_burstIn[nand::kPageBytes];   // an in burst's bytes, by column
    u32 m_burstOut[nand::kPageBytes]; // an out burst's bytes: DUT d's in bits 8d..8d+7
    DirectPort<&SimBoard::GangPortRead, &SimBoard::GangPortWrite> m_gangPort{*this};
    DirectPort<&SimBoard::ComparePortRead, &SimBoard::ComparePortWrite> m_comparePort{*this};
    DirectPort<&SimBoard::SinglePortRead, &SimBoard::SinglePortWrite> m_singlePort{*this};
    HostRegion* m_portRegion = nullptr; // the mapping the three ports lie in

    // memory controller and timer
    std::vector<u8> m_memctrl;
    s64 m_timerOffset = 0;

    // engine registers (D + 0x80 .. D + 0xB3, one u32 each) and state
    u32 m_sm[13];
    u8 m_timeoutBits = 0;
    u32 m_compQ = 0;
    u32 m_bitErr = 0;
    std::unique_ptr<EngineOp> m_op;
    u64 m_engineDueNs = ~static_cast<u64>(0); // when the running operation's next step is due
    // The last SM_CTRL_REG read: its bus access number, its time, the period since the one
    // before (0: not one of a steady loop), and the time of the reads its loop skipped.
    struct PollState {
        u64 access = 0;
        u64 ns = 0;
        u64 periodNs = 0;
        u64 owedNs = 0;
    } m_poll;

    // stream
    struct StreamState {
        u32 ctrl = 0;          // the stored bits of SD_CTRL_REG
        u8 half = 0;           // bit 14
        u8 errors = 0;         // bits 11..13, shifted down
        u64 busyUntilNs = 0;
        u32 writeAddr = 0;     // byte offset in the stream page RAM
        u64 readPos = 0;       // the next image byte to load
        u32 countA = 0, countB = 0;
        bool primePending = false; // the host positioned the stream; the priming waits
        u64 primePos = 0;
        u32 other[15] = {};    // the block's other words
    } m_stream;

    // RAMs
    std::vector<u8> m_pageRam0, m_addrRam, m_pageRam1, m_bitErrRam, m_tlRam;
    std::vector<std::unique_ptr<BusRegion>> m_regions;
    std::vector<RamRegion*> m_ramRegions;
};

} // namespace sim

#endif
