// The FPGA's NAND engine: its registers, its RAMs, and the page program and page compare it
// runs on every DUT at once.
//
// The engine takes the address set, the page data and its configuration at the start write
// and then works through its phases in virtual time: the command, address and data cycles
// (engineCycleNs each), the R/B wait (after the busy-wait delay on the FPGAs that have one)
// up to engineTimeoutNs, and for a compare the data cycles of the read. The board notices at
// its next access that a phase has fallen due and runs it with the clock set back to its due
// time, so the chips get each phase's cycles when the engine would have sent them and the
// processor sees the chips exactly as busy as the engine's timing says.
#include "board/BoardRegions.h"
#include "board/EngineOp.h"

#include "core/VirtualClock.h"
#include "nand/NandChip.h"

#include <cstdio>
#include <cstring>

namespace sim {

namespace {

// Engine register indexes (offset from D + 0x80, in words).
enum {
    // EngineLoad and EngineStore divide the byte offset by 4 to get these indexes, so byte offset
    // 0x30 lands on 12, SM_BRAM_ADDR.
    SM_CTRL = 0,
    SM_CONFIG = 1,
    SM_XFER = 2,
    SM_COMP_Q = 3,
    SM_DATA_MASK = 4,
    SM_SWITCH_MASK = 5,
    SM_SWITCH_MASK2 = 6,
    SM_PIN_ROUTE = 8,
    SM_BITERR = 9,
    SM_EXT_PIN = 10,
    SM_BUSYWAIT = 11,
    SM_BRAM_ADDR = 12,
};

// The three start strobes fall inside kCtrlDynamic and are stripped before the control word is
// stored. The reset bit, 0x10000, lies outside that mask and stays in the stored value.
const u32 kCtrlStartProgram = 0x100;
const u32 kCtrlStartCompare = 0x200;
const u32 kCtrlStartCompare2 = 0x400;
const u32 kCtrlReset = 0x10000;
const u32 kCtrlDynamic = 0x7FF; // busy, time-outs and start strobes are never stored

// This one bit switches both the page buffer (EngineSnapshotData) and the address set
// (EngineStart) to the second one.
const u32 kXferSecond = 0x20000000;
const u32 kTlRamSize = 0x4800;
const u32 kRecordCapacity = 0x2000 / 4;

u32 PopCount8(u8 v)
{
    u32 n = 0;
    // Each round clears the lowest set bit, so the loop runs once per set bit: 0xB0, 0xA0, 0x80, 0
    // gives 3.
    for (; v; v &= static_cast<u8>(v - 1))
        ++n;
    return n;
}

std::string Hex(u32 v)
{
    char t[16];
    std::snprintf(t, sizeof t, "0x%X", v);
    return t;
}

} // namespace

// ---- Registers ------------------------------------------------------------------------------

u32 SimBoard::DeviceRegion::EngineLoad(u32 offset, u32 width)
{
    // A narrow read still reads the whole register, side effects included: a byte read of
    // SM_COMP_Q clears the entire result.
    const u32 word = m_board.EngineRead(offset / 4);
    // Registers are big-endian, so the lowest offset holds the top bits: a byte at offset 0 is
    // shifted by 24, a halfword at offset 2 by 0.
    const u32 shift = 8 * (4 - width - offset % 4);
    return width == 4 ? word : (word >> shift) & ((1u << (8 * width)) - 1);
}

void SimBoard::DeviceRegion::EngineStore(u32 offset, u32 width, u32 value)
{
    const u32 index = offset / 4;
    // A narrow write is merged into the stored word, taken from m_sm and not through EngineRead,
    // so it triggers no read side effect. Because start strobes are never stored, a byte write to
    // another part of SM_CTRL cannot repeat an earlier start.
    if (width != 4) {
        const u32 shift = 8 * (4 - width - offset % 4);
        const u32 field = ((1u << (8 * width)) - 1) << shift;
        value = (m_board.m_sm[index] & ~field) | ((value << shift) & field);
    }
    m_board.EngineWrite(index, value);
}

// The existence of m_op is the busy state itself: EngineStart creates it last, and EngineFinish or
// EngineReset destroys it.
bool SimBoard::EngineBusy() const { return m_op != nullptr; }

u32 SimBoard::EngineRead(u32 index)
{
    switch (index) {
    case SM_CTRL:
        return CtrlRead();
    case SM_COMP_Q: {
        // A compare result is handed out once: the result of a page read when no compare has
        // run since is 0, so a result already collected is never reported a second time.
        const u32 v = m_compQ | m_faults.compQExtra;
        m_compQ = 0;
        return v;
    }
    case SM_BITERR:
        return m_bitErr;
    default:
        return m_sm[index];
    }
}

void SimBoard::EngineWrite(u32 index, u32 value)
{
    switch (index) {
    case SM_CTRL: {
        const bool reset = value & kCtrlReset;
        m_sm[SM_CTRL] = value & ~kCtrlDynamic;
        if (reset)
            EngineReset();
        // The reset has been carried out by now, so a word with both reset and a start bit drops
        // the running operation and then starts nothing.
        const u32 start = value & (kCtrlStartProgram | kCtrlStartCompare | kCtrlStartCompare2);
        if (!start)
            return;
        if (reset) {
            Violation("engine start while the engine is held in reset");
            return;
        }
        // The new start is dropped and the running operation carries on with what it took at its
        // own start.
        if (m_op) {
            Violation("engine start while the engine is busy");
            return;
        }
        if (start & kCtrlStartCompare2)
            Violation("engine started with the second compare form (taken as a compare)");
        // Only a program bit combined with a compare bit is refused: 0x300 starts nothing, while
        // 0x600 runs a single compare.
        if ((start & kCtrlStartProgram) && (start & ~kCtrlStartProgram)) {
            Violation("engine start with more than one start bit: " + Hex(start));
            return;
        }
        EngineStart((start & kCtrlStartProgram) != 0);
        return;
    }
    case SM_COMP_Q:
    case SM_BITERR:
        Violation("write to a read-only engine register");
        return;
    case SM_CONFIG:
    case SM_XFER:
    case SM_DATA_MASK:
        // The value is stored all the same, but the running operation works from its own copies of
        // these three registers, so it takes effect at the next start.
        if (m_op)
            Violation("engine register of the running operation written while busy");
        m_sm[index] = value;
        return;
    default:
        m_sm[index] = value;
        return;
    }
}

// Drops the operation wherever it stands and clears its results. Bus cycles the chips have already
// received are not undone, and the configuration registers keep their values. The due time becomes
// the largest u64, so no phase of the dropped operation falls due.
void SimBoard::EngineReset()
{
    ++m_counters.resets;
    m_op.reset();
    m_engineDueNs = ~static_cast<u64>(0);
    m_timeoutBits = 0;
    m_compQ = 0;
    m_bitErr = 0;
}

// ---- RAMs -----------------------------------------------------------------------------------

void SimBoard::RamRegion::CheckRunning(u32 offset, u32 length)
{
    const EngineOp* op = m_board.m_op.get();
    if (!op)
        return;
    const BusAddr a = m_base + offset;
    // Both ranges are half-open: with a buffer of 0x800 bytes, a write to its last byte at +0x7FF
    // overlaps and one at +0x800 does not. The test on n keeps an empty buffer from matching.
    auto overlaps = [&](BusAddr b, u32 n) { return n && a < b + n && b < a + length; };
    // The address set is counted in words, one per address cycle, hence the factor 4. The write is
    // only reported here; the operation itself works from the copies made at its start.
    if (overlaps(op->bufAddr, op->bufLen) || overlaps(op->addrSetAddr, op->cycles * 4))
        m_board.Violation(std::string(m_name) + ": the running operation's buffer written while the engine is busy");
}

void SimBoard::RamRegion::ApplyStuckBits(u32 offset, u32 length)
{
    for (const BoardFaults::StuckBit& s : m_board.m_faults.stuckBits) {
        const BusAddr a = s.address;
        // The subtraction is unsigned, so an address below the base wraps to a huge value and this
        // one test rejects addresses on either side of the RAM.
        if (a - m_base >= Size())
            continue;
        const u32 off = a - m_base;
        if (off < offset || off >= offset + length)
            continue;
        if (s.value)
            m_bytes[off] |= static_cast<u8>(1u << s.bit);
        else
            m_bytes[off] &= static_cast<u8>(~(1u << s.bit));
    }
}

u32 SimBoard::RamRegion::Load(u32 offset, u32 width)
{
    StreamSide();
    if (width == 1)
        return m_bytes[offset];
    if (width == 2) {
        u16 v;
        // memcpy allows an offset that is not aligned for the type, which a pointer cast would
        // not.
        std::memcpy(&v, &m_bytes[offset], 2);
        return v;
    }
    u32 v;
    std::memcpy(&v, &m_bytes[offset], 4);
    return v;
}

void SimBoard::RamRegion::Store(u32 offset, u32 width, u32 value)
{
    // A pending priming has to land first, or it could later overwrite the bytes stored here.
    // Stuck bits are forced last, on top of the new value.
    StreamSide();
    CheckRunning(offset, width);
    if (width == 1) {
        m_bytes[offset] = static_cast<u8>(value);
    } else if (width == 2) {
        const u16 v = static_cast<u16>(value);
        std::memcpy(&m_bytes[offset], &v, 2);
    } else {
        std::memcpy(&m_bytes[offset], &value, 4);
    }
    if (!m_board.m_faults.stuckBits.empty())
        ApplyStuckBits(offset, width);
}

void SimBoard::RamRegion::CopyIn(u32 offset, const void* src, u32 length)
{
    m_board.Sync();
    // The sum is formed in 64 bits because in 32 bits it could wrap: 0xFFFFFFF0 + 0x20 would
    // become 0x10 and pass the check.
    if (static_cast<u64>(offset) + length > m_bytes.size())
        throw SimFault(std::string("copy past the end of the ") + m_name);
    StreamSide();
    CheckRunning(offset, length);
    std::memcpy(&m_bytes[offset], src, length);
    if (!m_board.m_faults.stuckBits.empty())
        ApplyStuckBits(offset, length);
    // Block copies bypass Region::Access, so they sync and trace for themselves. Width 0 marks a
    // block copy in the trace, and the value field then carries the length.
    if (m_board.m_trace.bus)
        m_board.TraceBus(m_base + offset, 0, true, length);
}

void SimBoard::RamRegion::CopyOut(void* dst, u32 offset, u32 length)
{
    m_board.Sync();
    if (static_cast<u64>(offset) + length > m_bytes.size())
        throw SimFault(std::string("copy past the end of the ") + m_name);
    // No stuck bits are applied on the way out, since Store and CopyIn force them as the bytes go
    // in. Reading a running operation's buffer is not reported either.
    StreamSide();
    std::memcpy(dst, &m_bytes[offset], length);
    if (m_board.m_trace.bus)
        m_board.TraceBus(m_base + offset, 0, false, length);
}

// ---- Page operations ------------------------------------------------------------------------

// Copies the page data the operation works on out of the page RAM it names.
void SimBoard::EngineSnapshotData(EngineOp& op)
{
    const u32 xfer = m_sm[SM_XFER];
    // The caller must have set op.count already. The 0xFF fill remains wherever the copy below is
    // cut short, so those bytes count as erased.
    op.data.assign(op.count, 0xFF);
    if (m_features.translane) {
        // The stream page RAM, from SM_BRAM_ADDR_REG (bus words = bytes on x8), wrapping.
        const u32 start = m_sm[SM_BRAM_ADDR] % kTlRamSize;
        for (u32 i = 0, pos = start; i < op.count;) {
            // At most two runs are needed while the count is no more than the RAM size: from
            // 0x4000, 0x1000 bytes are taken as 0x800 up to the end at 0x4800 and 0x800 from 0.
            const u32 run = std::min(op.count - i, kTlRamSize - pos);
            std::memcpy(&op.data[i], &m_tlRam[pos], run);
            i += run;
            pos = 0;
        }
        op.bufAddr = map::kTlPageRam + start;
        op.bufLen = std::min(op.count, kTlRamSize - start);
        return;
    }
    const std::vector<u8>* ram = &m_pageRam0;
    BusAddr base = map::kPageRam0;
    u32 start = 0;
    if (xfer & kXferSecond) {
        // The offset is the upper half of the register less the select bit: 0x4000 lands
        // in bit 30, 0x1000 in bit 28.
        const u32 offset = (xfer >> 16) & ~(kXferSecond >> 16);
        // For example, a transfer register of 0x60000840 gives 0x6000 in the upper half and 0x4000
        // once the select bit is removed. A wrong offset is only reported: the buffer used below
        // follows from the FPGA's features, not from this field.
        const u32 expected = m_features.secondRam ? 0x4000 : 0x1000;
        if (offset != expected)
            Violation("second buffer addressed as " + Hex(offset) + ", this FPGA expects " + Hex(expected));
        if (m_features.secondRam) {
            ram = &m_pageRam1;
            base = map::kPageRam1;
        } else {
            start = 0x1000;
        }
    }
    u32 n = op.count;
    if (start + n > ram->size()) {
        Violation("engine transfer of " + std::to_string(op.count) + " bytes runs past the page RAM");
        n = static_cast<u32>(ram->size()) - start;
    }
    std::memcpy(op.data.data(), ram->data() + start, n);
    op.bufAddr = base + start;
    op.bufLen = n;
}

void SimBoard::EngineStart(bool program)
{
    // The engine takes the pins: a host-driven page's burst ends here.
    EndBurst();
    std::unique_ptr<EngineOp> op(new EngineOp);
    const u32 config = m_sm[SM_CONFIG];
    const u32 xfer = m_sm[SM_XFER];
    op->program = program;
    op->count = xfer & 0xFFFF;
    op->cycles = config & 7;
    // The field is three bits wide and can say 6 or 7, but op->addr holds five cycles per DUT; the
    // cap keeps the address loops inside the array.
    if (op->cycles > 5) {
        Violation("engine configured for " + std::to_string(op->cycles) + " address cycles");
        op->cycles = 5;
    }
    if (config & 0x400)
        Violation("x16 engine transfers are not modelled; the count is taken as bytes");
    op->twoByteRead = config & 0x10;
    op->interleaved = config & 0x20;
    op->dataMask = static_cast<u8>(m_sm[SM_DATA_MASK]);
    if ((Reg16(0x16) & 0x0100) && (m_sm[SM_SWITCH_MASK] & 0x30) != 0x30)
        Violation("engine started without CLE and ALE in its switch mask");
    // This needs op->count, which was set above, and it fills bufAddr and bufLen for CheckRunning.
    EngineSnapshotData(*op);
    if (program) {
        // With a data mask of 0x0F, a byte 0x35 becomes 0xF5: programming a 1 leaves a NAND cell
        // as it is.
        for (u8& b : op->data)
            b |= static_cast<u8>(~op->dataMask); // bits outside the data mask stay erased
    }
    // The second address set begins eight words, or 32 bytes, into the address RAM.
    const u32 set = (xfer & kXferSecond) ? 8 : 0;
    op->addrSetAddr = map::kAddrRam + set * 4;
    for (u32 k = 0; k < op->cycles; ++k) {
        u32 w;
        // Each word holds the same address cycle for all four DUTs, DUT 0 in the low byte:
        // 0x44332211 sends 0x11 to DUT 0 and 0x44 to DUT 3. This lets every DUT work on a
        // different page.
        std::memcpy(&w, &m_addrRam[(set + k) * 4], 4);
        for (int d = 0; d < 4; ++d)
            op->addr[d][k] = static_cast<u8>(w >> (8 * d));
    }
    op->duts = StrobeMask();
    // A compare clears the previous results at once, so they cannot be taken for its own while it
    // runs. A program leaves them alone.
    if (!program) {
        m_compQ = 0;
        m_bitErr = 0;
    }
    if (program)
        ++m_counters.programs;
    else
        ++m_counters.compares;

    // A program of 2112 bytes with four address cycles takes 1 + 4 + 2112 + 1 = 2118 cycles. A
    // compare counts only the command and address here, 6 cycles with the confirm byte; its data
    // cycles are added after the wait.
    u32 busCycles = 1 + op->cycles + (program ? op->count + 1 : (op->twoByteRead ? 1 : 0));
    // With the hang fault set, the first phase never falls due, so the engine stays busy until it
    // is reset.
    op->dueNs = m_faults.engineHang ? nand::kNeverNs : NowNs() + busCycles * m_cfg.engineCycleNs;
    if (m_trace.nand) {
        NandCycle c{};
        c.timeNs = NowNs();
        c.kind = program ? CycleKind_E::ENGINE_PROGRAM : CycleKind_E::ENGINE_COMPARE;
        c.duts = op->duts;
        c.count = op->count;
        for (int d = 0; d < 4; ++d) {
            // Column and row are split only for two column and two row cycles; with another cycle
            // count they stay 0 in the trace.
            if (op->cycles == 4) {
                c.column[d] = op->addr[d][0] | (op->addr[d][1] << 8);
                c.row[d] = op->addr[d][2] | (op->addr[d][3] << 8);
            }
        }
        TraceCycle(c);
    }
    m_op = std::move(op);
    m_engineDueNs = m_op->dueNs;
}

namespace {

// Starts the R/B wait of the DUTs in mask: returns when the engine stops waiting, and the
// DUTs still busy then.
u64 WaitReady(NandChip* const chips[4], u8 mask, u64 startNs, u64 timeoutNs, u8* timedOut)
{
    // The wait ends with the slowest DUT. With a start at 1000, a time-out of 500 and chips ready
    // at 1200 and 1600, the second is timed out and the end is 1500. An empty mask ends at the
    // start time.
    u64 end = startNs;
    *timedOut = 0;
    for (int d = 0; d < 4; ++d) {
        if (!(mask & (1 << d)))
            continue;
        // A chip that became ready before the wait began must not make the subtraction below wrap.
        u64 ready = chips[d]->ReadyAtNs();
        if (ready < startNs)
            ready = startNs;
        // A chip that is ready exactly at the limit still counts as ready.
        if (ready == nand::kNeverNs || ready - startNs > timeoutNs) {
            *timedOut |= static_cast<u8>(1 << d);
            ready = startNs + timeoutNs;
        }
        if (ready > end)
            end = ready;
    }
    return end;
}

} // namespace

// Runs the one phase that is due. Each phase but the last sets the next phase and its due time;
// FINISH destroys the operation, so m_op must exist on entry and may be gone on return.
void SimBoard::EngineStep()
{
    EngineOp& op = *m_op;
    const u64 now = NowNs();
    // A DUT that lost its power or its chip on the way does not answer.
    u8 alive = 0;
    // This is checked again at every phase, because a chip can disappear between two of them.
    // Taking it out of op.duts also keeps the code below from using a null chip pointer.
    for (int d = 0; d < 4; ++d) {
        if ((op.duts & (1 << d)) && m_powered && m_chips[d] && m_chips[d]->Present())
            alive |= static_cast<u8>(1 << d);
    }
    op.failed |= static_cast<u8>(op.duts & ~alive);
    op.duts = alive;

    // Serves both the compare and the read-back of an interleaved program, which reuses the
    // program's own address cycles and so reads the page just written.
    auto sendRead = [&](u8 mask) {
        for (int d = 0; d < 4; ++d) {
            if (!(mask & (1 << d)))
                continue;
            NandChip* chip = m_chips[d];
            chip->CommandCycle(nand::kCmdRead);
            for (u32 k = 0; k < op.cycles; ++k)
                chip->AddressCycle(op.addr[d][k]);
            if (op.twoByteRead)
                chip->CommandCycle(nand::kCmdReadConfirm);
        }
    };
    auto startWait = [&](u8 mask, u64 from) {
        u64 delay = 0;
        // The factor is widened before the multiplication, which would overflow 32 bits for
        // register values above about 4.29 million. 480 clocks give 10000 ns.
        if (m_features.busyWaitReg)
            delay = static_cast<u64>(m_sm[SM_BUSYWAIT]) * 1000 / 48; // 48 MHz clocks
        u8 timedOut = 0;
        // The time-out runs from the end of the delay. Afterwards op.waiting holds the DUTs that
        // will be ready in time, and the others are already marked as failed.
        op.dueNs = WaitReady(m_chips, mask, from + delay, m_cfg.engineTimeoutNs, &timedOut);
        op.waiting = static_cast<u8>(mask & ~timedOut);
        op.failed |= timedOut;
    };

    switch (op.phase) {
    case EngineOp::SEND:
        if (op.program) {
            for (int d = 0; d < 4; ++d) {
                if (!(op.duts & (1 << d)))
                    continue;
                NandChip* chip = m_chips[d];
                chip->CommandCycle(nand::kCmdProgram);
                for (u32 k = 0; k < op.cycles; ++k)
                    chip->AddressCycle(op.addr[d][k]);
                chip->DataIn(op.data.data(), op.count);
                chip->CommandCycle(nand::kCmdProgramConfirm);
            }
        } else {
            sendRead(op.duts);
        }
        // The wait is worked out only after the cycles have gone out, because it asks each chip
        // when the work it was just given will end.
        startWait(op.duts, now);
        op.phase = EngineOp::WAIT_READY;
        return;

    case EngineOp::WAIT_READY: {
        const u8 ready = static_cast<u8>(op.waiting & op.duts);
        if (op.program) {
            // A failed program status, or a write-protected chip, fails that DUT.
            u8 passed = 0;
            for (int d = 0; d < 4; ++d) {
                if (!(ready & (1 << d)))
                    continue;
                // Timed-out DUTs are not in ready, so their status is not read; their failed bit
                // was set when the wait began.
                const u8 status = m_chips[d]->StatusRead();
                if ((status & nand::kStatusFail) || !(status & nand::kStatusNotProtected))
                    op.failed |= static_cast<u8>(1 << d);
                else
                    passed |= static_cast<u8>(1 << d);
            }
            // Only DUTs that passed are read back. If none did, the operation goes straight to its
            // end.
            if (op.interleaved && passed) {
                // The chips start the read-back when its cycles have gone out.
                op.waiting = passed;
                // Two cycles for the status read, then command, address and confirm: with four
                // address cycles, 8 in all.
                op.dueNs = now + (2 + 1 + op.cycles + 1) * m_cfg.engineCycleNs;
                op.phase = EngineOp::VERIFY_SEND;
            } else {
                op.dueNs = now + 2 * m_cfg.engineCycleNs;
                op.phase = EngineOp::FINISH;
            }
            return;
        }
        // Compare: read the page of every ready DUT against the buffer.
        std::vector<u8> page(op.count);
        std::vector<u8> diff[4];
        u8 differs = 0;
        for (int d = 0; d < 4; ++d) {
            if (!(ready & (1 << d)))
                continue;
            m_chips[d]->DataOut(page.data(), op.count);
            // The usual case of an identical page ends here. diff[d] then stays empty, which is
            // fine because it is read below only for DUTs marked in differs.
            if (std::memcmp(page.data(), op.data.data(), op.count) == 0)
                continue;
            diff[d].resize(op.count);
            u32 bits = 0;
            for (u32 i = 0; i < op.count; ++i) {
                // Differences outside the data mask do not count, so a page that differs only
                // there is still a match.
                const u8 x = static_cast<u8>((page[i] ^ op.data[i]) & op.dataMask);
                diff[d][i] = x;
                bits += PopCount8(x);
            }
            if (bits) {
                differs |= static_cast<u8>(1 << d);
                op.bitCount[d] = bits;
            }
        }
        // Results stay inside the operation until EngineFinish publishes them, so the processor
        // cannot see them before the data cycles have passed.
        op.compQ = differs;
        if (differs) {
            // One record covers a byte position on all DUTs: two wrong bits on DUT 0 and eight on
            // DUT 2 at byte 5 give 0x00050802. A byte has at most 8 wrong bits, which fits a
            // nibble. The list stops at 2048 records, but the bit counts above still cover the
            // whole page.
            for (u32 i = 0; i < op.count && op.records.size() < kRecordCapacity; ++i) {
                u32 rec = 0;
                for (int d = 0; d < 4; ++d) {
                    if (differs & (1 << d))
                        rec |= PopCount8(diff[d][i]) << (4 * d);
                }
                if (rec)
                    op.records.push_back((i << 16) | rec);
            }
        }
        // The chips' data was taken at once; the time for its cycles is charged here, before the
        // results appear.
        op.dueNs = now + op.count * m_cfg.engineCycleNs;
        op.phase = EngineOp::FINISH;
        return;
    }

    case EngineOp::VERIFY_SEND: {
        // op.waiting holds the DUTs whose program passed. startWait then narrows it to those whose
        // read-back is ready in time.
        const u8 passed = static_cast<u8>(op.waiting & op.duts);
        sendRead(passed);
        startWait(passed, now);
        op.phase = EngineOp::VERIFY_WAIT;
        return;
    }

    case EngineOp::VERIFY_WAIT: {
        const u8 ready = static_cast<u8>(op.waiting & op.duts);
        std::vector<u8> page(op.count);
        for (int d = 0; d < 4; ++d) {
            if (!(ready & (1 << d)))
                continue;
            m_chips[d]->DataOut(page.data(), op.count);
            // One wrong bit inside the mask is enough, so the scan stops there. The DUT gets the
            // same failed bit as for a time-out or a bad program status, and no bit counts are
            // kept.
            for (u32 i = 0; i < op.count; ++i) {
                if ((page[i] ^ op.data[i]) & op.dataMask) {
                    op.failed |= static_cast<u8>(1 << d);
                    break;
                }
            }
        }
        op.dueNs = now + op.count * m_cfg.engineCycleNs;
        op.phase = EngineOp::FINISH;
        return;
    }

    case EngineOp::FINISH:
        EngineFinish();
        return;
    }
}

void SimBoard::EngineFinish()
{
    EngineOp& op = *m_op;
    // The bits are ORed in, so a later operation that succeeds does not clear a failure from an
    // earlier one here.
    m_timeoutBits |= static_cast<u8>(op.failed & 0xF);
    if (!op.program) {
        m_compQ = op.compQ;
        u32 summary = 0;
        // Counts saturate so that they cannot spill into the next DUT's field. 20 wrong bits on
        // DUT 1 give 0x1400 with byte fields and 0xF0 with nibble fields.
        for (int d = 0; d < 4; ++d) {
            if (m_features.bitErrRecords)
                summary |= std::min<u32>(op.bitCount[d], 0xFF) << (8 * d);
            else
                summary |= std::min<u32>(op.bitCount[d], 0xF) << (4 * d);
        }
        m_bitErr = summary;
        // The capacity limit applied while the records were collected also bounds this copy.
        if (m_features.bitErrRecords && !m_bitErrRam.empty()) {
            for (size_t r = 0; r < op.records.size(); ++r)
                std::memcpy(&m_bitErrRam[r * 4], &op.records[r], 4);
        }
    }
    if (m_trace.nand) {
        NandCycle c{};
        c.timeNs = NowNs();
        c.kind = CycleKind_E::ENGINE_DONE;
        c.duts = op.duts;
        c.count = op.count;
        // Bits 0-3 are the DUTs that differed, bits 4-7 those that failed: 0x21 means DUT 0
        // differed and DUT 1 failed.
        c.result = static_cast<u32>(op.compQ) | (static_cast<u32>(op.failed & 0xF) << 4);
        TraceCycle(c);
    }
    // This must come last, because op refers to the object destroyed here. From this point the
    // engine is idle and accepts a new start.
    m_op.reset();
}

} // namespace sim
