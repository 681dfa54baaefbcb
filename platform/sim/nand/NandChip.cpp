/*
 * Simulates a NAND chip at the level of its bus cycles. Command and address cycles move a small
 * state machine through its phases, and a confirm command starts an operation that stays pending
 * until virtual time reaches its end. Nothing runs in the background: entry points call Settle,
 * which lets Finish apply a due operation to the page register, the array or the OTP area. Data
 * cycles work on the page register, so a program changes the array when it finishes, not when its
 * data arrives. Host mistakes are recorded as violations rather than thrown, while bad set-up
 * arguments throw ChipError.
 */
#include "nand/NandChip.h"

#include "core/VirtualClock.h"
#include "nand/ChipArray.h"
#include "nand/ChipRandom.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace sim {

using namespace nand;

namespace {
const u32 kViolationsKept = 1000;

// The modulo makes rows past the chip wrap round to its first blocks, so an address from the bus
// cannot index outside the array.
u32 BlockOf(u32 row) { return (row / kPagesPerBlock) % kBlocks; }
u32 PageOf(u32 row) { return row % kPagesPerBlock; }
u32 RowOf(u32 row) { return row % kPages; }

// dst &= src, a word at a time: this runs for every byte a job programs.
void AndInto(u8* dst, const u8* src, u32 n)
{
    // memcpy allows buffers of any alignment. For n = 20 the first loop handles two words and the
    // second the last 4 bytes.
    u32 i = 0;
    for (; i + 8 <= n; i += 8) {
        u64 a, b;
        std::memcpy(&a, dst + i, 8);
        std::memcpy(&b, src + i, 8);
        a &= b;
        std::memcpy(dst + i, &a, 8);
    }
    for (; i < n; i++)
        dst[i] &= src[i];
}
} // namespace

// With all times 0 an operation is due the moment it starts, so the Settle at the end of its
// confirm command completes it.
ChipTiming ChipTiming::Instant()
{
    ChipTiming t;
    t.readNs = t.programNs = t.eraseNs = t.resetNs = t.resetProgramNs = t.resetEraseNs = 0;
    return t;
}

NandChip::NandChip() : m_array(new ChipArray), m_id{0xEC, 0xF1, 0x00, 0x95, 0x40}
{
    ClearVolatile();
}

NandChip::~NandChip() = default;

ChipCounters operator-(const ChipCounters& a, const ChipCounters& b)
{
    ChipCounters d;
    d.commandCycles = a.commandCycles - b.commandCycles;
    d.addressCycles = a.addressCycles - b.addressCycles;
    d.dataInCycles = a.dataInCycles - b.dataInCycles;
    d.dataOutCycles = a.dataOutCycles - b.dataOutCycles;
    d.reads = a.reads - b.reads;
    d.programs = a.programs - b.programs;
    d.erases = a.erases - b.erases;
    d.resets = a.resets - b.resets;
    return d;
}

// --- Inputs ------------------------------------------------------------------------------------

void NandChip::SetPowered(bool on) { SetSupply(m_powered, on); }

// The socket hears of real changes only, and after the chip has taken on its new state.
void NandChip::SetPresent(bool present)
{
    const bool was = m_present;
    SetSupply(m_present, present);
    if (m_socket && was != m_present)
        m_socket->ChipPresenceChanged();
}

// Losing power or leaving the socket ends a running operation where it stands; either way, and
// on the way back, the chip starts from nothing.
void NandChip::SetSupply(bool& input, bool on)
{
    const Refresh refresh(*this);
    if (on == input)
        return;
    if (!on) {
        // An operation whose time is already up must complete in full, so Settle comes before the
        // abort. Both must precede ClearVolatile, which would discard the operation without a
        // trace in the array.
        Settle();
        if (m_run.active)
            Finish(true);
    }
    input = on;
    ClearVolatile();
}

// Recomputes the limits used by the inline data cycles. A limit of 0 sends them the general way,
// so a limit is open just while the chip is idle and in the matching data phase. For status
// polling, the end time of the running operation is kept instead.
void NandChip::RefreshDataCycles()
{
    const bool idle = Sees() && !m_run.active;
    m_inEnd = idle && m_phase == Phase_E::PROG_DATA ? kPageBytes : 0;
    m_outEnd = idle && m_output == Output_E::PAGE ? kPageBytes : 0;
    m_busyStatusUntil = Sees() && m_run.active && m_output == Output_E::STATUS ? m_run.untilNs : 0;
}

u8* NandChip::OpenBurst(bool in, const u32* column)
{
    // The caller moves data directly in the page register and advances its own column. The pointer
    // is read again in EndBurst, so it must stay valid until then.
    m_burstColumn = column;
    m_burstStart = m_column;
    m_burstIn = in;
    // The inline data cycles now take the general way, which ends the burst first.
    m_inEnd = m_outEnd = 0;
    return m_pageRegister;
}

void NandChip::EndBurst()
{
    if (!m_burstColumn)
        return;
    // Books the whole burst at once: a start at 100 and a caller's column of 612 add 512 to the
    // chip's column and to the cycle counter. With no burst open the call does nothing.
    const u32 n = *m_burstColumn - m_burstStart;
    m_burstColumn = nullptr;
    m_column += n;
    (m_burstIn ? m_counters.dataInCycles : m_counters.dataOutCycles) += n;
    RefreshDataCycles();
}

// Another call reached the chip while the socket's burst was open: the burst ends for every
// chip in it.
void NandChip::BurstEndedHere()
{
    // This chip's burst is closed first, so a further EndBurst on it finds nothing to book.
    EndBurst();
    if (m_socket)
        m_socket->BurstEnded();
}

void NandChip::ClearVolatile()
{
    // Puts the chip in its power-up state. A running operation is forgotten, not applied, so
    // callers that want its partial effect call Finish(true) first. The array, OTP contents,
    // marks, faults and counters are kept.
    const Refresh refresh(*this);
    m_phase = Phase_E::IDLE;
    m_output = Output_E::NONE;
    std::memset(m_addr, 0, sizeof(m_addr));
    m_addrCount = 0;
    m_row = 0;
    m_column = 0;
    m_readColumn = 0;
    m_idIndex = 0;
    m_fail = false;
    m_otpMode = false;
    m_otpEntered = 0;
    m_run = Running();
    std::memset(m_pageRegister, 0xFF, sizeof(m_pageRegister));
}

// --- Time --------------------------------------------------------------------------------------

void NandChip::Settle()
{
    // A stuck operation has no end time and is skipped here; a reset or loss of supply gets rid of
    // it.
    if (m_run.active && m_run.untilNs != kNeverNs && NowNs() >= m_run.untilNs)
        Finish(false);
}

bool NandChip::ReadyLine()
{
    const Refresh refresh(*this);
    // A chip that takes no part in the bus does not hold the line busy.
    if (!Sees())
        return true;
    Settle();
    return !m_run.active;
}

// Gives 0 when there is nothing to wait for and kNeverNs for a stuck operation. It does not
// settle, so the time returned may already have passed.
u64 NandChip::ReadyAtNs() const
{
    if (!Sees() || !m_run.active)
        return 0;
    return m_run.untilNs;
}

u64 NandChip::BusyTime(ChipOp_E op, u32 row) const
{
    // Searched from the newest backwards, so a later override wins over an earlier one that also
    // matches. A negative block or page matches any.
    for (auto it = m_timingOverrides.rbegin(); it != m_timingOverrides.rend(); ++it) {
        if (it->op == op && (it->block < 0 || static_cast<u32>(it->block) == BlockOf(row)) &&
            (it->page < 0 || static_cast<u32>(it->page) == PageOf(row)))
            return it->ns;
    }
    switch (op) {
    case ChipOp_E::READ:
        return m_timing.readNs;
    case ChipOp_E::PROGRAM:
        return m_timing.programNs;
    case ChipOp_E::ERASE:
        return m_timing.eraseNs;
    case ChipOp_E::RESET:
        break;
    }
    return m_timing.resetNs;
}

void NandChip::SetTimingOverride(ChipOp_E op, s32 block, s32 page, u64 ns)
{
    m_timingOverrides.push_back(TimingOverride{op, block, page, ns});
}

void NandChip::Start(ChipOp_E op, u32 row, u64 ns, bool stuck)
{
    // Starts from a fresh record so that no fault or OTP flag of the previous operation carries
    // over. Callers set those flags after this call and before their Settle, which may finish the
    // operation at once.
    m_run = Running();
    m_run.active = true;
    m_run.op = op;
    m_run.row = row;
    m_run.startNs = NowNs();
    m_run.untilNs = stuck ? kNeverNs : m_run.startNs + ns;
}

// Applies what the running operation does to the array. An aborted program or erase (reset,
// power loss) has done the share of its work that its elapsed time covers.
void NandChip::Finish(bool aborted)
{
    // Works on a copy with the chip already marked ready. Aborted operations clear the fail flag,
    // even if a fault was due to hit them.
    Running run = m_run;
    m_run.active = false;
    double done = 1.0;
    if (aborted) {
        // A stuck operation has no end from which to work out a share, so it counts as half done.
        if (run.untilNs == kNeverNs)
            done = 0.5;
        else if (run.untilNs > run.startNs)
            done = static_cast<double>(NowNs() - run.startNs) / static_cast<double>(run.untilNs - run.startNs);
        done = std::min(1.0, std::max(0.0, done));
    }
    switch (run.op) {
    case ChipOp_E::READ:
        // An aborted read leaves the page register as it was.
        if (aborted)
            break;
        if (!run.otp) {
            LoadPageRegister(run.row);
        } else if (const u8* otp = OtpPage(run.row, "read")) {
            std::memcpy(m_pageRegister, otp, kPageBytes);
        } else {
            std::memset(m_pageRegister, 0xFF, kPageBytes);
        }
        break;
    case ChipOp_E::PROGRAM: {
        u32 bytes = kPageBytes;
        u32 extra = 0;
        if (aborted) {
            // Bytes are programmed from the start of the page: stopped after a quarter of its
            // time, a program has applied the first quarter of the register.
            bytes = static_cast<u32>(done * kPageBytes);
        } else if (run.fail) {
            if (run.effect == FaultEffect_E::NOT_DONE)
                bytes = 0;
            else if (run.effect == FaultEffect_E::PARTLY_DONE)
                bytes = kPageBytes / 2;
            else
                extra = run.extraZeros;
        }
        // OTP pages take the same AND but have no program counts, order check or stored bit flips.
        // A row outside the area is reported by OtpPage and changes nothing.
        if (!run.otp)
            ApplyProgram(run.row, bytes, extra, run.seed);
        else if (u8* otp = OtpPage(run.row, "program"))
            AndInto(otp, m_pageRegister, bytes);
        m_fail = !aborted && run.fail;
        break;
    }
    case ChipOp_E::ERASE: {
        u32 pages = kPagesPerBlock;
        if (aborted)
            pages = static_cast<u32>(done * kPagesPerBlock);
        else if (run.fail)
            pages = run.effect == FaultEffect_E::PARTLY_DONE ? kPagesPerBlock / 2 : 0;
        ApplyErase(BlockOf(run.row), pages);
        m_fail = !aborted && run.fail;
        break;
    }
    case ChipOp_E::RESET:
        break;
    }
}

// --- Faults ------------------------------------------------------------------------------------

// Every rule that matches the operation counts it; the first one that is due fires.
FaultRule* NandChip::Fire(FaultKind_E kind, ChipOp_E op, u32 row, bool transient)
{
    // The result points into m_faults, so it must be used before rules are added or removed.
    FaultRule* fired = nullptr;
    for (FaultRule& r : m_faults) {
        if (r.kind != kind)
            continue;
        if (kind == FaultKind_E::STUCK_BUSY && r.op != op)
            continue;
        if (kind == FaultKind_E::READ_BIT_FLIPS && r.transient != transient)
            continue;
        if (r.block >= 0 && static_cast<u32>(r.block) != BlockOf(row))
            continue;
        // Erase and reset do not address a page, so a rule's page is ignored for them.
        if (op != ChipOp_E::ERASE && op != ChipOp_E::RESET && r.page >= 0 && static_cast<u32>(r.page) != PageOf(row))
            continue;
        r.matched++;
        // With nth 3 and times 2 a rule fires on its third and fourth match; 0 in either field
        // lifts that limit. A rule that is due but comes after one that fired keeps its firing for
        // a later match.
        if (fired || (r.nth > 0 && r.matched < r.nth) || (r.times > 0 && r.fired >= r.times))
            continue;
        r.fired++;
        fired = &r;
    }
    return fired;
}

void NandChip::AddFactoryBadBlock(const FactoryMark& mark)
{
    if (mark.block >= kBlocks)
        throw ChipError("factory bad block " + std::to_string(mark.block) + " is outside the chip");
    // A second mark for the same block replaces the first, as lookups by block expect a single
    // one.
    FactoryMark* existing = FactoryMarkOf(mark.block);
    if (existing)
        *existing = mark;
    else
        m_factory.push_back(mark);
    // A block already holding data gets its mark written over that data.
    ChipArray::Block* b = m_array->Find(mark.block);
    if (b && !mark.cleared) {
        // Bit p of the mask stands for page p, so 0x03 marks pages 0 and 1. The mark goes in the
        // first byte after the page's main area.
        for (u32 p = 0; p < 8; p++)
            if (mark.pageMask & (1u << p))
                b->data[p * kPageBytes + kMainBytes] = mark.value;
    }
}

std::vector<u32> NandChip::AddRandomFactoryBadBlocks(u32 seed, u32 maxCount, bool keepBlock0Good)
{
    ChipRandom rng(seed);
    u32 limit = keepBlock0Good ? kBlocks - 1 : kBlocks;
    // The number drawn runs from 0 to the smaller of maxCount and the usable blocks, both
    // included. That bound also guarantees that the loop below, which redraws duplicates, can find
    // enough blocks.
    u32 count = static_cast<u32>(rng.Below(std::min(maxCount, limit) + 1));
    std::vector<u32> chosen;
    while (chosen.size() < count) {
        u32 b = static_cast<u32>(rng.Below(kBlocks));
        if ((keepBlock0Good && b == 0) || std::find(chosen.begin(), chosen.end(), b) != chosen.end())
            continue;
        chosen.push_back(b);
    }
    std::sort(chosen.begin(), chosen.end());
    for (u32 b : chosen) {
        FactoryMark m;
        m.block = b;
        AddFactoryBadBlock(m);
    }
    return chosen;
}

FactoryMark* NandChip::FactoryMarkOf(u32 block)
{
    for (FactoryMark& m : m_factory)
        if (m.block == block)
            return &m;
    return nullptr;
}

const FactoryMark* NandChip::FactoryMarkOf(u32 block) const
{
    // The cast is harmless because the other overload merely searches and does not modify the
    // chip.
    return const_cast<NandChip*>(this)->FactoryMarkOf(block);
}

void NandChip::SetId(const u8* bytes, u32 count)
{
    if (count == 0 || count > kMaxIdBytes)
        throw ChipError("an ID has 1 to " + std::to_string(kMaxIdBytes) + " bytes, not " + std::to_string(count));
    m_id.assign(bytes, bytes + count);
}

// --- The OTP area ------------------------------------------------------------------------------

void NandChip::SetOtpArea(const OtpArea& area)
{
    // The checks come before any member is changed. Entry commands are tried ahead of the normal
    // ones, so one that equals a known command would take that command away from the chip.
    const u8 known[] = {kCmdRead, kCmdReadConfirm, kCmdProgram, kCmdProgramConfirm, kCmdErase,
                        kCmdEraseConfirm, kCmdStatus, kCmdReadId, kCmdReset};
    for (u8 c : area.entry)
        if (std::find(std::begin(known), std::end(known), c) != std::end(known))
            throw ChipError("OTP entry command " + std::to_string(c) + " is a command the chip already knows");
    if (area.pages > 0 && area.entry.empty())
        throw ChipError("an OTP area needs entry commands");
    // Subtracting instead of adding firstRow and pages keeps the check from wrapping on huge
    // values; the first test makes the subtraction valid.
    if (area.firstRow >= kPages || area.pages > kPages - area.firstRow)
        throw ChipError("OTP rows past the chip's rows");
    m_otpArea = area;
    m_otp.assign(static_cast<size_t>(area.pages) * kPageBytes, 0xFF);
    m_otpMode = false;
    m_otpEntered = 0;
}

bool NandChip::OtpEntryCommand(u8 command)
{
    const std::vector<u8>& entry = m_otpArea.entry;
    if (m_otpArea.pages == 0)
        return false;
    // Returns true if the command belongs to the entry sequence. A wrong command drops the
    // progress, but one that equals the first entry starts over: for a sequence A, B, C, the input
    // A, B, A leaves progress at 1. Once complete, OTP mode lasts until ClearVolatile or a new
    // SetOtpArea.
    if (command != entry[m_otpEntered]) {
        m_otpEntered = 0;
        if (command != entry[0])
            return false;
    }
    m_phase = Phase_E::IDLE;
    m_output = Output_E::NONE;
    if (++m_otpEntered == entry.size()) {
        m_otpEntered = 0;
        m_otpMode = true;
    }
    return true;
}

u8* NandChip::OtpPage(u32 row, const char* what)
{
    // The second test relies on the first, since the unsigned difference would wrap for rows
    // before the area.
    if (row < m_otpArea.firstRow || row - m_otpArea.firstRow >= m_otpArea.pages) {
        Violation("OTP %s of row %u, outside the OTP area", what, row);
        return nullptr;
    }
    return m_otp.data() + static_cast<size_t>(row - m_otpArea.firstRow) * kPageBytes;
}

void NandChip::PeekOtpPage(u32 index, u8* dst) const
{
    if (index >= m_otpArea.pages)
        throw ChipError("OTP page " + std::to_string(index) + " is outside the OTP area");
    std::memcpy(dst, m_otp.data() + static_cast<size_t>(index) * kPageBytes, kPageBytes);
}

void NandChip::PokeOtpPage(u32 index, const u8* src)
{
    if (index >= m_otpArea.pages)
        throw ChipError("OTP page " + std::to_string(index) + " is outside the OTP area");
    std::memcpy(m_otp.data() + static_cast<size_t>(index) * kPageBytes, src, kPageBytes);
}

// --- The array ---------------------------------------------------------------------------------

void ErasedBlock(const std::vector<FactoryMark>& marks, u32 block, u8* dst)
{
    std::memset(dst, 0xFF, kBlockBytes);
    for (const FactoryMark& m : marks) {
        if (m.block != block || m.cleared)
            continue;
        // The mask has 8 bits, so marks can sit in a block's first 8 pages only.
        for (u32 p = 0; p < 8; p++)
            if (m.pageMask & (1u << p))
                dst[p * kPageBytes + kMainBytes] = m.value;
    }
}

void NandChip::ErasedImage(u32 block, u8* dst) const { ErasedBlock(m_factory, block, dst); }

u8* NandChip::PageForWrite(u32 row)
{
    u32 block = BlockOf(row);
    ChipArray::Block* b = m_array->Find(block);
    // A newly allocated block has undefined data, so it must get its erased image before use. The
    // returned pointer is valid until the block is released.
    if (!b) {
        b = &m_array->Allocate(block);
        ErasedImage(block, b->data);
    }
    return b->data + PageOf(row) * kPageBytes;
}

void NandChip::PeekPage(u32 row, u8* dst) const
{
    row = RowOf(row);
    const ChipArray::Block* b = m_array->Find(BlockOf(row));
    if (b) {
        std::memcpy(dst, b->data + PageOf(row) * kPageBytes, kPageBytes);
        return;
    }
    // A block without memory is worked out here for the one page, so that looking at a chip does
    // not allocate anything.
    std::memset(dst, 0xFF, kPageBytes);
    const FactoryMark* m = FactoryMarkOf(BlockOf(row));
    if (m && !m->cleared && PageOf(row) < 8 && (m->pageMask & (1u << PageOf(row))))
        dst[kMainBytes] = m->value;
}

void NandChip::PokePage(u32 row, const u8* src)
{
    // Replaces the bytes outright: bits may go from 0 to 1, and the page's program count does not
    // change.
    std::memcpy(PageForWrite(RowOf(row)), src, kPageBytes);
}

u8 NandChip::ProgramCount(u32 row) const
{
    row = RowOf(row);
    const ChipArray::Block* b = m_array->Find(BlockOf(row));
    return b ? b->programCounts[PageOf(row)] : 0;
}

u32 NandChip::AllocatedBlocks() const { return m_array->Allocated(); }

u64 NandChip::StorageBytes() const { return static_cast<u64>(m_array->Allocated()) * sizeof(ChipArray::Block); }

void NandChip::ApplyProgram(u32 row, u32 bytes, u32 extraZeros, u32 seed)
{
    // Must come first, because it makes sure that the Find below has a block to return.
    u8* page = PageForWrite(row);
    ChipArray::Block* b = m_array->Find(BlockOf(row));
    u32 p = PageOf(row);
    // Such devices want the pages of a block programmed in ascending order.
    for (u32 later = p + 1; later < kPagesPerBlock; later++) {
        if (b->programCounts[later]) {
            // The program still goes ahead; one report per program is enough, hence the break.
            Violation("block %u page %u programmed after page %u", BlockOf(row), p, later);
            break;
        }
    }
    // The count stops at 255, as wrapping to 0 would make the page look unprogrammed.
    if (b->programCounts[p] < 0xFF)
        b->programCounts[p]++;
    if (b->programCounts[p] > m_partialProgramLimit)
        Violation("block %u page %u programmed %u times since its erase (limit %u)", BlockOf(row), p,
                  b->programCounts[p], m_partialProgramLimit);
    // Programming only ever takes bits from 1 to 0.
    AndInto(page, m_pageRegister, bytes);
    if (extraZeros) {
        ChipRandom rng(seed ^ (row * 0x9E3779B9u));
        // Draws that hit a bit already 0 do not count. The limit on tries ends the search on a
        // page with few ones left: 3 extra zeros allow 192 draws.
        for (u32 n = 0, tries = 0; n < extraZeros && tries < 64 * extraZeros; tries++) {
            u32 bit = static_cast<u32>(rng.Below(kPageBytes * 8));
            u8 m = static_cast<u8>(1u << (bit % 8));
            if (page[bit / 8] & m) {
                page[bit / 8] &= static_cast<u8>(~m);
                n++;
            }
        }
    }
    // Applied after the data is in, so the flips are part of what is stored. They can turn a 0
    // back into a 1, which programming cannot.
    if (FaultRule* r = Fire(FaultKind_E::READ_BIT_FLIPS, ChipOp_E::PROGRAM, row, false))
        FlipBits(page, *r, row);
}

void NandChip::ApplyErase(u32 block, u32 pages)
{
    FactoryMark* m = FactoryMarkOf(block);
    bool markLives = m && !m->cleared;
    if (pages >= kPagesPerBlock) {
        // A fully erased block gives its memory back. Its mark then shows through ErasedBlock
        // unless the erase cleared it.
        m_array->Release(block);
        if (markLives && m->erase == FactoryErase_E::CLEARS_MARK)
            m->cleared = true;
        return;
    }
    if (pages == 0)
        return;
    // A partial erase needs real pages to work on, even if the block had none so far. Program
    // counts are reset for the erased pages alone.
    u8* first = PageForWrite(block * kPagesPerBlock);
    ChipArray::Block* b = m_array->Find(block);
    std::memset(first, 0xFF, pages * kPageBytes);
    std::memset(b->programCounts, 0, pages);
    if (markLives && m->erase == FactoryErase_E::KEEPS_MARK) {
        for (u32 p = 0; p < pages && p < 8; p++)
            if (m->pageMask & (1u << p))
                b->data[p * kPageBytes + kMainBytes] = m->value;
    }
}

void NandChip::LoadPageRegister(u32 row)
{
    // The flips go into the register, not the array, so a later read without a firing rule gets
    // the stored data.
    PeekPage(row, m_pageRegister);
    if (FaultRule* r = Fire(FaultKind_E::READ_BIT_FLIPS, ChipOp_E::READ, row, true))
        FlipBits(m_pageRegister, *r, row);
}

// --- Status and violations ---------------------------------------------------------------------

u8 NandChip::StatusByte() const
{
    u8 s = 0;
    if (!WriteProtected())
        s |= kStatusNotProtected;
    // The fail bit tells of the last program or erase and stays through reads, until the next
    // program or erase is accepted or the volatile state is cleared.
    if (!m_run.active)
        s |= kStatusReady | kStatusReadyMirror;
    if (m_fail)
        s |= kStatusFail;
    return s;
}

void NandChip::Violation(const char* format, ...)
{
    // Past the limit violations are just counted, so a host that keeps misbehaving cannot use up
    // memory. Longer texts are cut to 199 characters.
    if (m_violations.size() >= kViolationsKept) {
        m_violationsDropped++;
        return;
    }
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m_violations.push_back(ChipViolation{NowNs(), text});
}

// --- Bus cycles --------------------------------------------------------------------------------

void NandChip::CommandCycle(u8 command)
{
    const Refresh refresh(*this);
    if (!Sees())
        return;
    m_counters.commandCycles++;
    // Without this, a command that arrives after the operation's end would be judged as sent while
    // busy.
    Settle();
    Command(command);
}

void NandChip::Command(u8 command)
{
    // Reset and status come before the busy check because they are the two commands accepted
    // during an operation.
    if (command == kCmdReset) {
        Reset();
        return;
    }
    if (command == kCmdStatus) {
        // Abandoning a read set-up this way is legal (the chip is simply asked for its status);
        // any other unfinished sequence is not.
        if (m_phase != Phase_E::IDLE && m_phase != Phase_E::READ_ADDR && m_phase != Phase_E::READ_CONFIRM)
            Violation("70h abandons an unfinished command sequence");
        m_phase = Phase_E::IDLE;
        m_output = Output_E::STATUS;
        m_otpEntered = 0;
        return;
    }
    if (m_run.active) {
        Violation("command %02Xh while busy", command);
        return;
    }
    // Tried before the switch, where entry commands would be reported as unknown.
    if (OtpEntryCommand(command))
        return;
    switch (command) {
    case kCmdRead:
        // Either the start of a page read set-up, or a return to data output where the last
        // read left it.
        m_phase = Phase_E::READ_ADDR;
        // Output is opened at once, so a host that polled the status can send 00h and go on
        // reading the register. The first address cycle closes it again.
        m_addrCount = 0;
        m_output = Output_E::PAGE;
        return;
    case kCmdReadConfirm:
        // A confirm right after 00h, with no address cycles, reads the current row again from the
        // last read column.
        if (m_phase == Phase_E::READ_CONFIRM || (m_phase == Phase_E::READ_ADDR && m_addrCount == 0)) {
            m_phase = Phase_E::IDLE;
            m_output = Output_E::PAGE;
            m_column = m_readColumn;
            m_counters.reads++;
            bool stuck = Fire(FaultKind_E::STUCK_BUSY, ChipOp_E::READ, m_row) != nullptr;
            Start(ChipOp_E::READ, m_row, BusyTime(ChipOp_E::READ, m_row), stuck);
            // Must be set before Settle, which may already finish the read and needs to know where
            // the data comes from.
            m_run.otp = m_otpMode;
            Settle();
            return;
        }
        Violation("30h without a page address");
        m_phase = Phase_E::IDLE;
        return;
    case kCmdProgram:
        m_phase = Phase_E::PROG_ADDR;
        m_addrCount = 0;
        m_output = Output_E::NONE;
        // Bytes the host does not send stay 0xFF and, as programming is an AND, leave the array's
        // bytes unchanged.
        std::memset(m_pageRegister, 0xFF, sizeof(m_pageRegister));
        return;
    case kCmdProgramConfirm:
        if (m_phase == Phase_E::PROG_DATA) {
            ConfirmProgram();
            return;
        }
        Violation("10h without a program set-up");
        m_phase = Phase_E::IDLE;
        return;
    case kCmdErase:
        m_phase = Phase_E::ERASE_ADDR;
        m_addrCount = 0;
        m_output = Output_E::NONE;
        return;
    case kCmdEraseConfirm:
        if (m_phase == Phase_E::ERASE_CONFIRM) {
            ConfirmErase();
            return;
        }
        Violation("D0h without an erase set-up");
        m_phase = Phase_E::IDLE;
        return;
    case kCmdReadId:
        m_phase = Phase_E::ID_ADDR;
        m_output = Output_E::NONE;
        return;
    default:
        Violation("unknown command %02Xh", command);
        return;
    }
}

void NandChip::ConfirmProgram()
{
    m_phase = Phase_E::IDLE;
    m_counters.programs++;
    // A protected program counts as a command but does not start. The host sees a ready chip
    // without the fail bit and has to look at the protection bit.
    if (WriteProtected()) {
        m_fail = false;
        return;
    }
    m_fail = false;
    bool stuck = Fire(FaultKind_E::STUCK_BUSY, ChipOp_E::PROGRAM, m_row) != nullptr;
    Start(ChipOp_E::PROGRAM, m_row, BusyTime(ChipOp_E::PROGRAM, m_row), stuck);
    m_run.otp = m_otpMode;
    if (FaultRule* r = Fire(FaultKind_E::PROGRAM_FAIL, ChipOp_E::PROGRAM, m_row)) {
        m_run.fail = true;
        m_run.effect = r->effect;
        // For this effect the rule's bits field gives the number of extra zeros.
        m_run.extraZeros = r->effect == FaultEffect_E::EXTRA_ZEROS ? r->bits : 0;
        m_run.seed = r->seed;
    }
    Settle();
}

void NandChip::ConfirmErase()
{
    m_phase = Phase_E::IDLE;
    m_counters.erases++;
    // Reported and dropped before the fail flag is touched, so the status keeps its earlier
    // result.
    if (m_otpMode) {
        Violation("erase in the OTP area");
        return;
    }
    if (WriteProtected()) {
        m_fail = false;
        return;
    }
    m_fail = false;
    bool stuck = Fire(FaultKind_E::STUCK_BUSY, ChipOp_E::ERASE, m_row) != nullptr;
    Start(ChipOp_E::ERASE, m_row, BusyTime(ChipOp_E::ERASE, m_row), stuck);
    const FactoryMark* m = FactoryMarkOf(BlockOf(m_row));
    if (FaultRule* r = Fire(FaultKind_E::ERASE_FAIL, ChipOp_E::ERASE, m_row)) {
        m_run.fail = true;
        m_run.effect = r->effect;
    } else if (m && !m->cleared && m->erase == FactoryErase_E::FAILS) {
        m_run.fail = true;
        m_run.effect = FaultEffect_E::NOT_DONE;
    }
    Settle();
}

void NandChip::Reset()
{
    m_counters.resets++;
    u64 ns = BusyTime(ChipOp_E::RESET, m_row);
    // Interrupting a program or erase takes its own reset time; overrides for reset apply in the
    // other cases. The interrupted operation must leave its partial effect before ClearVolatile
    // forgets it.
    if (m_run.active) {
        if (m_run.op == ChipOp_E::PROGRAM)
            ns = m_timing.resetProgramNs;
        else if (m_run.op == ChipOp_E::ERASE)
            ns = m_timing.resetEraseNs;
        Finish(true);
    }
    // The row is carried over the clearing because faults for the reset are matched against it.
    u32 row = m_row;
    ClearVolatile();
    m_row = row;
    bool stuck = Fire(FaultKind_E::STUCK_BUSY, ChipOp_E::RESET, row) != nullptr;
    Start(ChipOp_E::RESET, row, ns, stuck);
    Settle();
}

void NandChip::AddressCycle(u8 address)
{
    const Refresh refresh(*this);
    if (!Sees())
        return;
    m_counters.addressCycles++;
    Settle();
    if (m_run.active) {
        Violation("address cycle %02Xh while busy", address);
        return;
    }
    switch (m_phase) {
    case Phase_E::READ_ADDR:
    case Phase_E::PROG_ADDR:
        if (m_phase == Phase_E::READ_ADDR)
            m_output = Output_E::NONE;
        m_addr[m_addrCount++] = address;
        // Two column bytes come first, then two row bytes, low byte first: 10h, 04h, 40h, 01h give
        // column 0x410 and row 0x140. The top four column bits are dropped.
        if (m_addrCount == 4) {
            m_column = (m_addr[0] | (m_addr[1] << 8)) & 0x0FFF;
            m_row = m_addr[2] | (m_addr[3] << 8);
            if (m_column >= kPageBytes)
                Violation("column %u is past the page", m_column);
            if (m_phase == Phase_E::READ_ADDR)
                m_readColumn = m_column;
            m_phase = m_phase == Phase_E::READ_ADDR ? Phase_E::READ_CONFIRM : Phase_E::PROG_DATA;
        }
        return;
    case Phase_E::ERASE_ADDR:
        m_addr[m_addrCount++] = address;
        // An erase takes row bytes only. The row may name any page of the block, as Finish reduces
        // it to the block.
        if (m_addrCount == 2) {
            m_row = m_addr[0] | (m_addr[1] << 8);
            m_phase = Phase_E::ERASE_CONFIRM;
        }
        return;
    case Phase_E::ID_ADDR:
        if (address != 0x00)
            Violation("read ID with address %02Xh", address);
        m_phase = Phase_E::IDLE;
        m_output = Output_E::ID;
        m_idIndex = 0;
        return;
    default:
        Violation("address cycle %02Xh with no command expecting it", address);
        return;
    }
}

void NandChip::DataIn(const u8* src, u32 count)
{
    const Refresh refresh(*this);
    if (!Sees() || count == 0)
        return;
    // Cycles are counted even if the chip then ignores them, because they did take place on the
    // bus.
    m_counters.dataInCycles += count;
    Settle();
    if (m_run.active) {
        Violation("%u data-in cycles while busy", count);
        return;
    }
    if (m_phase != Phase_E::PROG_DATA) {
        Violation("%u data-in cycles outside a program", count);
        return;
    }
    // What fits goes into the register; the rest is dropped and reported once with its number of
    // bytes.
    u32 n = m_column < kPageBytes ? std::min(count, kPageBytes - m_column) : 0;
    std::memcpy(m_pageRegister + m_column, src, n);
    m_column += n;
    if (n < count)
        Violation("%u data-in cycles past the page's end", count - n);
}

u8 NandChip::OutputByte()
{
    // Status can be read during an operation, so it is answered before the busy check, and
    // repeated reads do not move the column.
    if (m_output == Output_E::STATUS)
        return StatusByte();
    if (m_run.active) {
        Violation("data read while busy");
        return 0xFF;
    }
    switch (m_output) {
    case Output_E::PAGE:
        if (m_column < kPageBytes)
            return m_pageRegister[m_column++];
        Violation("data read past the page's end");
        return 0xFF;
    case Output_E::ID: {
        // Reading on past the ID starts it over: with 5 bytes, the sixth read returns the first
        // again.
        u8 v = m_id[m_idIndex % m_id.size()];
        m_idIndex++;
        return v;
    }
    default:
        Violation("data read with nothing to output");
        return 0xFF;
    }
}

u8 NandChip::DataOutGeneral()
{
    const Refresh refresh(*this);
    if (!Sees())
        return 0xFF;
    m_counters.dataOutCycles++;
    Settle();
    return OutputByte();
}

void NandChip::DataOut(u8* dst, u32 count)
{
    const Refresh refresh(*this);
    if (!Sees()) {
        std::memset(dst, 0xFF, count);
        return;
    }
    m_counters.dataOutCycles += count;
    Settle();
    // Page data is copied in one go, with 0xFF for what lies past the end. Other outputs go
    // through OutputByte one at a time, where their own position and violations are handled.
    if (m_output == Output_E::PAGE && !m_run.active) {
        u32 n = m_column < kPageBytes ? std::min(count, kPageBytes - m_column) : 0;
        std::memcpy(dst, m_pageRegister + m_column, n);
        m_column += n;
        if (n < count) {
            Violation("%u data reads past the page's end", count - n);
            std::memset(dst + n, 0xFF, count - n);
        }
        return;
    }
    for (u32 i = 0; i < count; i++)
        dst[i] = OutputByte();
}

// --- Page-level operations ---------------------------------------------------------------------

void NandChip::PageProgram(u32 row, u32 column, const u8* data, u32 count)
{
    // Goes through the ordinary bus cycles, so counters, faults and violations work as for a host.
    // It returns without waiting, and the chip may still be busy.
    CommandCycle(kCmdProgram);
    AddressCycle(static_cast<u8>(column));
    AddressCycle(static_cast<u8>(column >> 8));
    AddressCycle(static_cast<u8>(row));
    AddressCycle(static_cast<u8>(row >> 8));
    DataIn(data, count);
    CommandCycle(kCmdProgramConfirm);
}

void NandChip::PageRead(u32 row, u32 column)
{
    // Leaves the data in the page register; a caller fetches it with data cycles once the chip is
    // ready.
    CommandCycle(kCmdRead);
    AddressCycle(static_cast<u8>(column));
    AddressCycle(static_cast<u8>(column >> 8));
    AddressCycle(static_cast<u8>(row));
    AddressCycle(static_cast<u8>(row >> 8));
    CommandCycle(kCmdReadConfirm);
}

void NandChip::BlockErase(u32 row)
{
    CommandCycle(kCmdErase);
    AddressCycle(static_cast<u8>(row));
    AddressCycle(static_cast<u8>(row >> 8));
    CommandCycle(kCmdEraseConfirm);
}

u8 NandChip::StatusRead()
{
    // Status stays selected afterwards, so reading page data again needs a 00h command first.
    CommandCycle(kCmdStatus);
    return DataOutCycle();
}

} // namespace sim
