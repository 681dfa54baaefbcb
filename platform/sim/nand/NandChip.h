// One simulated K9F1G08U0C: 1024 blocks x 64 pages x 2112 bytes, x8, one die.
//
// The chip is driven at bus-cycle level, as the controller's gang and single-socket ports drive
// it: command, address, data-in and data-out cycles, plus the R/B line. The board decides which
// chips take part in a cycle (power, presence, active mask, CE#) and calls only those. The
// page-level operations further down are the same cycle sequences in one call, for the FPGA's
// engine; they leave the chip in exactly the state the cycles would.
//
// Busy times run in the simulation's virtual clock (core/VirtualClock.h). The chip never advances
// the clock: it remembers when its current operation ends and completes it lazily, at the first
// cycle or query at or after that time.
//
// Storage is sparse: an erased block costs nothing, a block is allocated at its first program
// and released at its erase. Factory bad-block marks are kept as small overlays, so a chip
// with its factory bad blocks and nothing programmed still costs almost nothing.
#ifndef SIM_NAND_NAND_CHIP_H
#define SIM_NAND_NAND_CHIP_H

#include "core/VirtualClock.h"
#include "platform/types.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

namespace nand {
const u32 kMainBytes = 2048;
const u32 kSpareBytes = 64;
const u32 kPageBytes = kMainBytes + kSpareBytes; // 2112
const u32 kPagesPerBlock = 64;
const u32 kBlocks = 1024;
const u32 kPages = kBlocks * kPagesPerBlock; // rows 0..65535
const u32 kBlockBytes = kPageBytes * kPagesPerBlock; // 135,168
const u32 kDeviceBytes = kBlockBytes * kBlocks;      // 138,412,032
const u64 kNeverNs = ~static_cast<u64>(0);
const u32 kMaxIdBytes = 12;

// Status register bits.
const u8 kStatusFail = 0x01;
const u8 kStatusReady = 0x40;
const u8 kStatusNotProtected = 0x80;
const u8 kStatusReadyMirror = 0x20;

// Commands this chip answers.
const u8 kCmdRead = 0x00;
const u8 kCmdReadConfirm = 0x30;
const u8 kCmdProgram = 0x80;
const u8 kCmdProgramConfirm = 0x10;
const u8 kCmdErase = 0x60;
const u8 kCmdEraseConfirm = 0xD0;
const u8 kCmdStatus = 0x70;
const u8 kCmdReadId = 0x90;
const u8 kCmdReset = 0xFF;
} // namespace nand

enum class ChipOp_E { READ, PROGRAM, ERASE, RESET };

// Busy times in nanoseconds of virtual time.
struct ChipTiming {
    u64 readNs = 25000;          // tR
    u64 programNs = 200000;      // tPROG, typical
    u64 eraseNs = 1500000;       // tBERS, typical
    u64 resetNs = 5000;          // tRST while idle or reading
    u64 resetProgramNs = 10000;  // tRST when it aborts a program
    u64 resetEraseNs = 500000;   // tRST when it aborts an erase

    static ChipTiming Datasheet() { return ChipTiming(); }
    static ChipTiming Instant();
};

// What an injected failure, an abort or a power loss leaves behind.
enum class FaultEffect_E {
    NOT_DONE,    // program: nothing written; erase: block unchanged
    PARTLY_DONE, // program: the first half of the data written; erase: the first half of the pages
    EXTRA_ZEROS, // program only: written, plus `bits` further bits cleared
};

enum class FaultKind_E { PROGRAM_FAIL, ERASE_FAIL, STUCK_BUSY, READ_BIT_FLIPS };

// One declarative fault. It applies to the operations that match its address filter (block and
// page, -1 = any); `nth` > 0 makes it fire only from the nth matching operation of this chip on
// (1-based), and `times` > 0 limits how often it fires. A stuck operation ends only at a reset
// (FFh) or a power loss, each of which leaves a program or erase half done. Everything is
// deterministic: bit-flip positions come from `seed` and the page address.
struct FaultRule {
    FaultKind_E kind = FaultKind_E::PROGRAM_FAIL;
    ChipOp_E op = ChipOp_E::PROGRAM; // the operation that sticks (STUCK_BUSY)
    s32 block = -1;
    s32 page = -1;
    u32 nth = 0;
    u32 times = 0;
    FaultEffect_E effect = FaultEffect_E::NOT_DONE;
    u32 bits = 1;          // bits flipped per read (READ_BIT_FLIPS) or extra zeros (EXTRA_ZEROS)
    bool transient = true; // flips: on every read only; false: stored into the page when programmed
    u32 seed = 1;
    // Flips land in the bytes [column, column + span) of the page (span 0: to its end).
    u32 column = 0;
    u32 span = 0;
    // Progress, kept in the state file.
    u32 matched = 0;
    u32 fired = 0;

    static FaultRule ProgramFail(s32 block, s32 page = -1, FaultEffect_E effect = FaultEffect_E::NOT_DONE);
    static FaultRule EraseFail(s32 block, FaultEffect_E effect = FaultEffect_E::NOT_DONE);
    static FaultRule StuckBusy(ChipOp_E op, s32 block = -1, s32 page = -1);
    static FaultRule ReadBitFlips(s32 block, s32 page, u32 bits, bool transient = true, u32 seed = 1);
    FaultRule& Nth(u32 n) { nth = n; return *this; }
    FaultRule& Times(u32 n) { times = n; return *this; }
    FaultRule& Within(u32 firstColumn, u32 bytes) { column = firstColumn; span = bytes; return *this; }
};

// How a factory bad block is marked, and what an erase does to it.
enum class FactoryErase_E {
    CLEARS_MARK, // the erase succeeds and the mark is gone: the default, and the hazard
    FAILS,       // the erase reports failure and changes nothing
    KEEPS_MARK,  // the erase reports success but the mark survives
};

struct FactoryMark {
    u32 block = 0;
    u8 pageMask = 0x3;   // bit j: page j of the block carries the mark (pages 0..7)
    u8 value = 0x00;     // the byte at column 2048; anything but 0xFF marks the block
    FactoryErase_E erase = FactoryErase_E::CLEARS_MARK;
    bool cleared = false; // an erase has removed the mark (CLEARS_MARK)
};

// A one-time-programmable area, as some devices have one: its pages are reached only after the
// entry commands (command cycles in this order) and until a reset or a power loss; rows
// [firstRow, firstRow + pages) then name its pages. Its bits are programmed as the array's
// are and never erased.
struct OtpArea {
    std::vector<u8> entry;
    u32 firstRow = 0;
    u32 pages = 0; // 0: the chip has no such area
};

struct ChipViolation {
    u64 timeNs;
    std::string text;
};

struct ChipCounters {
    u64 commandCycles = 0;
    u64 addressCycles = 0;
    u64 dataInCycles = 0;
    u64 dataOutCycles = 0;
    u64 reads = 0;    // array reads (30h)
    u64 programs = 0; // 10h confirms
    u64 erases = 0;   // D0h confirms
    u64 resets = 0;   // FFh
};

// The work counted from b to a.
ChipCounters operator-(const ChipCounters& a, const ChipCounters& b);

// A refused chip setting, or a file that cannot be saved or is not a chip's.
struct ChipError : std::runtime_error {
    explicit ChipError(const std::string& what) : std::runtime_error(what) {}
};

class ChipArray;

// The socket a chip sits in, told whenever the chip is put in or taken out (the board keeps
// which of its sockets hold a chip), and when the chip has ended the socket's page burst
// (see NandChip::OpenBurst).
class ChipSocket {
public:
    virtual void ChipPresenceChanged() = 0;
    virtual void BurstEnded() = 0;

protected:
    ~ChipSocket() = default;
};

class NandChip {
public:
    NandChip();
    ~NandChip();
    NandChip(const NandChip&) = delete;
    NandChip& operator=(const NandChip&) = delete;

    // --- Inputs --------------------------------------------------------------------------
    // Power off ends a running program or erase where it stands (the page or block is left
    // partly done) and clears every volatile state: page register, address, status, mode.
    // Power on leaves the chip idle and ready.
    void SetPowered(bool on);
    bool Powered() const { return m_powered; }
    // WP# low: program and erase are refused.
    void SetWriteProtect(bool active) { m_wpActive = active; }
    bool WriteProtected() const { return m_wpActive || m_wpStuckLow; }
    // An empty socket: the chip sees nothing, holds no volatile state and its bus floats.
    void SetPresent(bool present);
    bool Present() const { return m_present; }
    // The socket must outlive the chip, or be taken away first (null).
    void SetSocket(ChipSocket* socket) { m_socket = socket; }

    // --- Bus cycles (only for chips that take part) ---------------------------------------
    // An absent or unpowered chip ignores them and reads 0xFF.
    void CommandCycle(u8 command);
    void AddressCycle(u8 address);
    // A host-driven page moves through these one byte at a time, so the usual case (a byte
    // of a page being loaded or read out, nothing running) is settled here; every other case
    // takes the general path, with the same effect.
    void DataInCycle(u8 data)
    {
        if (m_column < m_inEnd) {
            m_counters.dataInCycles++;
            m_pageRegister[m_column++] = data;
            return;
        }
        DataIn(&data, 1);
    }
    u8 DataOutCycle()
    {
        if (m_column < m_outEnd) {
            m_counters.dataOutCycles++;
            return m_pageRegister[m_column++];
        }
        // The status of a busy chip, which the processor reads again and again while it waits.
        if (NowNs() < m_busyStatusUntil) {
            m_counters.dataOutCycles++;
            return StatusByte();
        }
        return DataOutGeneral();
    }
    // Several data cycles in one call, with the effect of as many single cycles.
    void DataIn(const u8* src, u32 count);
    void DataOut(u8* dst, u32 count);
    // --- A page burst: the board's short way for a host-driven page ----------------------
    // While a burst is open, the socket moves the page's bytes itself, taking them from the
    // page register or putting them there by the time the burst ends, and counts them on a
    // column of its own; the chip's column and data-cycle count catch up when the burst ends. Any other call on the chip ends the burst first and tells
    // the socket (ChipSocket::BurstEnded), so nothing ever sees the chip in between; Counters
    // counts the burst's bytes as they go.
    static const u32 kNoColumn = ~0u;
    // The column a burst in that direction would start at, kNoColumn when the next data cycle
    // is not a plain page byte (the chip busy, no page being loaded or put out, the page's end).
    u32 BurstColumn(bool in) const
    {
        if (in)
            return m_column < m_inEnd ? m_column : kNoColumn;
        return m_column < m_outEnd ? m_column : kNoColumn;
    }
    // Opens a burst at BurstColumn(in) (which must not be kNoColumn); `column` is the socket's
    // column, read when the burst ends. Returns the page register.
    u8* OpenBurst(bool in, const u32* column);
    void EndBurst();
    // The R/B line: true = ready. Open drain with a pull-up: an absent or unpowered chip reads
    // ready.
    bool ReadyLine();
    // The virtual time at which the running operation ends (at or before NowNs() once it
    // has), 0 when nothing runs, kNeverNs when it never ends.
    u64 ReadyAtNs() const;

    // --- Page-level operations (the same cycles in one call) ------------------------------
    // 80h, four address cycles, count data cycles, 10h.
    void PageProgram(u32 row, u32 column, const u8* data, u32 count);
    // 00h, four address cycles, 30h. Data follows with DataOut once the chip is ready.
    void PageRead(u32 row, u32 column);
    // 60h, two row cycles, D0h.
    void BlockErase(u32 row);
    // 70h and one data-out cycle.
    u8 StatusRead();

    // --- Configuration -------------------------------------------------------------------
    void SetTiming(const ChipTiming& timing) { m_timing = timing; }
    const ChipTiming& Timing() const { return m_timing; }
    // Busy time of one operation at a block (block -1: every block; page -1: every page of
    // it), instead of the chip's timing. The latest matching override counts.
    void SetTimingOverride(ChipOp_E op, s32 block, s32 page, u64 ns);
    void ClearTimingOverrides() { m_timingOverrides.clear(); }
    // The bytes 90h/00h reads give, in order; reads past them start again at the first.
    // At least one byte, at most kMaxIdBytes (maker, device and up to ten extra bytes).
    void SetId(const u8* bytes, u32 count);
    std::vector<u8> Id() const { return m_id; }
    // Programs of one page between erases above this count are reported as violations.
    void SetPartialProgramLimit(u32 limit) { m_partialProgramLimit = limit; }
    // Entry commands must be commands the chip does not otherwise know; the area starts erased.
    void SetOtpArea(const OtpArea& area);
    const OtpArea& Otp() const { return m_otpArea; }
    bool InOtpArea() const { return m_otpMode; }
    void PeekOtpPage(u32 index, u8* dst) const; // kPageBytes bytes
    void PokeOtpPage(u32 index, const u8* src);

    // --- Faults --------------------------------------------------------------------------
    // A factory bad block; a second mark for the same block replaces the first.
    void AddFactoryBadBlock(const FactoryMark& mark);
    // Seeded factory bad blocks: 0 to maxCount distinct blocks (block 0 left good when
    // asked). Returns the blocks chosen, in ascending order.
    std::vector<u32> AddRandomFactoryBadBlocks(u32 seed, u32 maxCount, bool keepBlock0Good = true);
    const std::vector<FactoryMark>& FactoryBadBlocks() const { return m_factory; }
    void AddFault(const FaultRule& rule) { m_faults.push_back(rule); }
    const std::vector<FaultRule>& Faults() const { return m_faults; }
    void ClearFaults() { m_faults.clear(); }
    void SetWpStuckLow(bool stuck) { m_wpStuckLow = stuck; }

    // --- Direct access to the array (tests and tools; no cycles, no time) ------------------
    void PeekPage(u32 row, u8* dst) const;          // kPageBytes bytes
    void PokePage(u32 row, const u8* src);          // sets the page as given
    u8 ProgramCount(u32 row) const;
    u32 AllocatedBlocks() const;
    u64 StorageBytes() const;                       // bytes held for the array

    // The whole array as a raw dump: kPageBytes per page, block 0 page 0 first. Loading
    // replaces the array; a dump of any other size is refused.
    void SaveContents(const std::string& path) const;
    void LoadContents(const std::string& path);
    // Factory bad blocks, faults with their progress, ID, presence, write-protect fault,
    // timing overrides and program counts, as a small text file. Loading replaces them.
    void SaveState(const std::string& path) const;
    void LoadState(const std::string& path);
    // Both, so that a chip comes back exactly as it was saved.
    void Save(const std::string& contentsPath, const std::string& statePath) const;
    void Load(const std::string& contentsPath, const std::string& statePath);

    // --- Observation ---------------------------------------------------------------------
    // Protocol violations and strict-mode findings; the first 1000 are kept.
    const std::vector<ChipViolation>& Violations() const { return m_violations; }
    u64 ViolationsDropped() const { return m_violationsDropped; }
    void ClearViolations() { m_violations.clear(); m_violationsDropped = 0; }
    ChipCounters Counters() const
    {
        ChipCounters c = m_counters;
        if (m_burstColumn)
            (m_burstIn ? c.dataInCycles : c.dataOutCycles) += *m_burstColumn - m_burstStart;
        return c;
    }

private:
    enum class Phase_E {
        IDLE,
        READ_ADDR,     // after 00h
        READ_CONFIRM,  // 00h and four address cycles: waiting for 30h
        PROG_ADDR,     // after 80h
        PROG_DATA,     // data-in cycles
        ERASE_ADDR,    // after 60h
        ERASE_CONFIRM, // two row cycles: waiting for D0h
        ID_ADDR,       // after 90h
    };
    enum class Output_E { NONE, PAGE, STATUS, ID };

    struct Running {
        bool active = false;
        ChipOp_E op = ChipOp_E::READ;
        u64 startNs = 0;
        u64 untilNs = 0;
        u32 row = 0;
        bool fail = false;
        FaultEffect_E effect = FaultEffect_E::NOT_DONE;
        u32 extraZeros = 0;
        u32 seed = 0;
        bool otp = false; // the operation works on the OTP area
    };
    struct TimingOverride {
        ChipOp_E op;
        s32 block;
        s32 page;
        u64 ns;
    };
    struct StateFile;

    bool Sees() const { return m_present && m_powered; }
    // Every call that can change what the data cycles do first ends an open burst, and at its
    // end brings m_inEnd and m_outEnd up to date.
    struct Refresh {
        explicit Refresh(NandChip& c) : chip(c)
        {
            if (c.m_burstColumn)
                c.BurstEndedHere();
        }
        ~Refresh() { chip.RefreshDataCycles(); }
        Refresh(const Refresh&) = delete;
        Refresh& operator=(const Refresh&) = delete;
        NandChip& chip;
    };
    void RefreshDataCycles();
    void BurstEndedHere();
    void SetSupply(bool& input, bool on);
    void Settle();
    void Finish(bool aborted);
    void Start(ChipOp_E op, u32 row, u64 ns, bool stuck);
    u64 BusyTime(ChipOp_E op, u32 row) const;
    FaultRule* Fire(FaultKind_E kind, ChipOp_E op, u32 row, bool transient = true);
    void Command(u8 command);
    void ConfirmProgram();
    void ConfirmErase();
    void Reset();
    u8 OutputByte();
    u8 DataOutGeneral();
    void ApplyProgram(u32 row, u32 bytes, u32 extraZeros, u32 seed);
    void ApplyErase(u32 block, u32 pages);
    void LoadPageRegister(u32 row);
    u8 StatusByte() const;
    void ClearVolatile();
    void Violation(const char* format, ...) __attribute__((format(printf, 2, 3)));
    FactoryMark* FactoryMarkOf(u32 block);
    const FactoryMark* FactoryMarkOf(u32 block) const;
    void ErasedImage(u32 block, u8* dst) const; // an erased block with its factory marks
    u8* PageForWrite(u32 row);                  // allocates the block when it has no memory
    u8* OtpPage(u32 row, const char* what);     // null, with a violation, outside the area
    bool OtpEntryCommand(u8 command);
    void ParseState(const std::string& path, StateFile& state) const;
    void ApplyState(const StateFile& state);
    std::unique_ptr<ChipArray> ReadContents(const std::string& path, const std::vector<FactoryMark>& marks) const;

    std::unique_ptr<ChipArray> m_array;
    std::vector<FactoryMark> m_factory;
    std::vector<FaultRule> m_faults;
    std::vector<TimingOverride> m_timingOverrides;
    ChipTiming m_timing;
    std::vector<u8> m_id;
    u32 m_partialProgramLimit = 4;
    OtpArea m_otpArea;
    std::vector<u8> m_otp;

    bool m_powered = true;
    bool m_present = true;
    ChipSocket* m_socket = nullptr;
    bool m_wpActive = false;
    bool m_wpStuckLow = false;

    // Volatile state.
    Phase_E m_phase = Phase_E::IDLE;
    Output_E m_output = Output_E::NONE;
    u8 m_addr[4] = {0, 0, 0, 0};
    u32 m_addrCount = 0;
    u32 m_row = 0;
    u32 m_column = 0;
    u32 m_readColumn = 0; // where the last page read set-up asked data output to start
    u32 m_idIndex = 0;
    bool m_fail = false;
    bool m_otpMode = false;
    u32 m_otpEntered = 0; // entry commands seen so far, in order
    Running m_run;
    // The data cycles' short way: the column up to which a data-in (or data-out) cycle is a
    // page byte and nothing else, that is the page's end while the chip sees the bus, runs
    // nothing and is loading (or putting out) a page, and 0 otherwise.
    u32 m_inEnd = 0;
    u32 m_outEnd = 0;
    // Until when a data-out cycle is the status of a busy chip and nothing else: the end of
    // its operation while it sees the bus and puts out its status, and 0 otherwise.
    u64 m_busyStatusUntil = 0;
    // An open burst: the socket's column, and the chip's column when it opened.
    const u32* m_burstColumn = nullptr;
    u32 m_burstStart = 0;
    bool m_burstIn = false;
    u8 m_pageRegister[nand::kPageBytes];

    std::vector<ChipViolation> m_violations;
    u64 m_violationsDropped = 0;
    ChipCounters m_counters;
};

} // namespace sim

#endif
