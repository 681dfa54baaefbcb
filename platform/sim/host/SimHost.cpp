#include "host/SimHost.h"

#include "core/BoardMap.h"
#include "core/DebugLog.h"
#include "core/SimBus.h"
#include "core/VirtualClock.h"
#include "platform/bus.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace sim {

namespace {

const size_t kEventLineMax = 85;
const u32 kSettingCopyMin = 256; // callers read fixed lengths from a setting's copy
const u16 kActiveBits = 0xF000;  // DUT control: bit 12 + d = DUT d active
const u16 kReadDutBits = 0x0300;

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

volatile void* AsPointer(BusAddr a)
{
    return platform::BusPtr<u8>(a);
}

} // namespace

HostError::HostError(u32 c, u16 l, const char* f, const char* m)
    : code(c), line(l), file(f ? f : ""), message(m ? m : ""), hasMessage(m != nullptr)
{
    text = "error " + std::to_string(code) + " at " + file + " line " + std::to_string(line);
    if (hasMessage)
        text += ": " + message;
}

SimHost::SimHost(BoardHooks* board) : m_board(board)
{
    for (int l = 0; l < 2; ++l) {
        m_jobSel[l].assign(m_selSize, true);
        m_liveSel[l] = m_jobSel[l];
        m_pendingSel[l] = m_jobSel[l];
    }
    m_pinsAvailable.insert(0xA9);
}

SimHost::~SimHost()
{
    if (!m_memory.Leaks().empty()) {
        const std::string report = m_memory.LeakReport();
        DebugAppend(report.data(), report.size());
    }
}

void SimHost::Violation(const std::string& text)
{
    if (m_strict)
        m_violations.push_back(text);
}

void SimHost::Note(const std::string& text) { m_notes.push_back(text); }

void SimHost::Record(TIMELINE_E kind, int a, int b, int c)
{
    m_timeline.push_back(TimelineEvent{NowNs(), kind, a, b, c});
}

// ---- Supplies, pins, power, timing ----------------------------------------------------------

void SimHost::SupplySet(int n, u16 value, bool apply)
{
    m_supplyPending[n - 1] = value;
    Record(TL_SUPPLY_SET, n, value, apply);
    if (!apply)
        return;
    // One commit applies every value stored so far.
    std::copy(m_supplyPending, m_supplyPending + 3, m_supplyApplied);
    Record(TL_SUPPLIES_APPLIED, m_supplyApplied[0], m_supplyApplied[1], m_supplyApplied[2]);
    if (m_board)
        m_board->SuppliesCommitted(m_supplyApplied[0], m_supplyApplied[1], m_supplyApplied[2]);
}

void SimHost::Supply1Set(u16 value, bool apply) { SupplySet(1, value, apply); }
void SimHost::Supply2Set(u16 value, bool apply) { SupplySet(2, value, apply); }
void SimHost::Supply3Set(u16 value, bool apply) { SupplySet(3, value, apply); }

void SimHost::PinLevelSet(PIN_NAME_E pin, int level, int reserved1, int reserved2)
{
    if (reserved1 != 0 || reserved2 != 0)
        Violation(Format("PinLevelSet(%d, %d): reserved arguments %d, %d", pin, level, reserved1, reserved2));
    m_pins[pin] = level;
    Record(TL_PIN_LEVEL, pin, level);
    if (m_board)
        m_board->PinLevelSet(pin, level);
}

int SimHost::PinLevel(int pin) const
{
    auto it = m_pins.find(pin);
    return it == m_pins.end() ? -1 : it->second;
}

void SimHost::PinDriverSet(PIN_NAME_E pin, int mode, bool enable) { Record(TL_PIN_DRIVER, pin, mode, enable); }

void SimHost::PinSetupBegin(int count) { Record(TL_PIN_SETUP_BEGIN, count); }

void SimHost::PowerStateSet(bool on)
{
    m_power = on;
    Record(TL_POWER, on);
    if (m_board)
        m_board->PowerRelaySet(on);
}

void SimHost::DelayUs(u32 us)
{
    Record(TL_DELAY, static_cast<int>(us));
    AdvanceNs(static_cast<u64>(us) * 1000);
}

void SimHost::DelayMs(u32 ms)
{
    Record(TL_DELAY, static_cast<int>(ms * 1000u));
    AdvanceNs(static_cast<u64>(ms) * 1000000);
}

void SimHost::BusTimingSet(int timing)
{
    m_busTiming = timing;
    Record(TL_BUS_TIMING, timing);
}

void SimHost::BusDirectionSet(int direction)
{
    if (direction != 1 && direction != 2)
        Violation(Format("BusDirectionSet(%d): not 1 or 2", direction));
    m_busDirection = direction;
    Record(TL_BUS_DIRECTION, direction);
}

void SimHost::BBDetectStateSet(bool done)
{
    // Every start (false) is ended by exactly one true.
    if (done == m_bbDetectDone) {
        ++m_bbDetectUnpaired;
        Violation(done ? "BBDetectStateSet(true) without a start" : "BBDetectStateSet(false) twice");
    }
    m_bbDetectDone = done;
    Record(TL_BB_DETECT, done);
}

std::string SimHost::Describe(const TimelineEvent& e)
{
    const double us = e.timeNs / 1e3;
    switch (e.kind) {
    case TL_SUPPLY_SET: return Format("%12.3f us supply %d = %d%s", us, e.a, e.b, e.c ? " (apply)" : "");
    case TL_SUPPLIES_APPLIED: return Format("%12.3f us supplies applied: %d %d %d", us, e.a, e.b, e.c);
    case TL_PIN_LEVEL: return Format("%12.3f us pin %d level %d", us, e.a, e.b);
    case TL_PIN_DRIVER: return Format("%12.3f us pin %d driver mode %d enable %d", us, e.a, e.b, e.c);
    case TL_PIN_SETUP_BEGIN: return Format("%12.3f us pin set-up begins (%d)", us, e.a);
    case TL_POWER: return Format("%12.3f us power %s", us, e.a ? "on" : "off");
    case TL_BUS_DIRECTION: return Format("%12.3f us bus direction %d", us, e.a);
    case TL_BUS_TIMING: return Format("%12.3f us bus timing %d", us, e.a);
    case TL_BB_DETECT: return Format("%12.3f us bad-block detection %s", us, e.a ? "done" : "started");
    case TL_DELAY: return Format("%12.3f us delay %u us", us, static_cast<unsigned>(e.a));
    }
    return Format("%12.3f us ?", us);
}

std::string SimHost::TimelineText() const
{
    std::string out;
    for (const TimelineEvent& e : m_timeline)
        out += Describe(e) + "\n";
    return out;
}

bool SimHost::PinAvailable(PIN_NAME_E pin) { return m_pinsAvailable.count(pin) != 0; }

void SimHost::SetPinAvailable(int pin, bool available)
{
    if (available)
        m_pinsAvailable.insert(pin);
    else
        m_pinsAvailable.erase(pin);
}

// ---- Abort poll -----------------------------------------------------------------------------

int SimHost::SysEvtPoll()
{
    ++m_polls;
    ++m_opPolls;
    if (m_abortArmed && m_polls > m_abortAt) {
        m_abortArmed = false;
        m_abortRaised = true;
    }
    return m_abortRaised ? 1 : 0;
}

void SimHost::AbortAfterPolls(u64 n)
{
    m_abortArmed = true;
    m_abortAt = m_polls + n;
}

void SimHost::ClearAbort()
{
    m_abortArmed = false;
    m_abortRaised = false;
}

// ---- Ports and registers --------------------------------------------------------------------

volatile void* SimHost::IoAddr0Get() { return AsPointer(map::kIoWindow); }
volatile void* SimHost::GangSktAddrGet() { return AsPointer(map::kGangPort); }
volatile void* SimHost::SingleSktAddrGet() { return AsPointer(map::kSinglePort); }
volatile u16* SimHost::IoAddr2Get() { return platform::BusPtr<u16>(map::kCompare); }
volatile u16* SimHost::IoAddr3Get() { return platform::BusPtr<u16>(map::kCompareMask); }

volatile void* SimHost::RegAddrGet(int index)
{
    const BusAddr a = map::RegisterAddress(index);
    if (a == 0) {
        Violation(Format("RegAddrGet(%d): no such register", index));
        return nullptr;
    }
    return AsPointer(a);
}

// ---- Job parameters -------------------------------------------------------------------------

const char* SimHost::ParamStrGet(int id)
{
    auto it = m_paramStr.find(id);
    if (it != m_paramStr.end())
        m_paramText = it->second;
    else if (id == 18)
        m_paramText = std::to_string(m_imageSize);
    else if (id == 19)
        m_paramText = m_jobName;
    else
        return nullptr;
    return m_paramText.c_str();
}

int SimHost::ParamValueGet(int id)
{
    auto it = m_paramValue.find(id);
    return it == m_paramValue.end() ? 0 : it->second;
}

const int* SimHost::OperationGet()
{
    std::copy(m_opWords, m_opWords + 4, m_opWordsCopy);
    return m_opWordsCopy;
}

int SimHost::JobTypeGet() { return m_jobType; }

// ---- Settings -------------------------------------------------------------------------------

void SimHost::SetValue(const std::string& name, u32 value) { m_values[name] = value; }

void SimHost::SetText(const std::string& name, const std::string& text) { SetData(name, text.data(), text.size()); }

void SimHost::SetData(const std::string& name, const void* data, size_t length)
{
    const u8* p = static_cast<const u8*>(data);
    m_data[name].assign(p, p + length);
}

void SimHost::RemoveSetting(const std::string& name)
{
    m_values.erase(name);
    m_data.erase(name);
}

bool SimHost::WasQueried(const std::string& name) const
{
    return std::any_of(m_queries.begin(), m_queries.end(), [&](const SettingQuery& q) { return q.name == name; });
}

bool SimHost::SFValueGet(const char* name, u32* value)
{
    if (!name) {
        Violation("SFValueGet with no name");
        return false;
    }
    auto it = m_values.find(name);
    const bool found = it != m_values.end();
    m_queries.push_back(SettingQuery{name, true, found, found ? it->second : 0});
    if (!found)
        return false;
    if (!value) {
        Violation(Format("SFValueGet(\"%s\") with no place for the value", name));
        return false;
    }
    *value = it->second;
    return true;
}

bool SimHost::SFDataGet(const char* name, void** data)
{
    if (!name) {
        Violation("SFDataGet with no name");
        return false;
    }
    auto it = m_data.find(name);
    const bool found = it != m_data.end();
    m_queries.push_back(SettingQuery{name, false, found, 0});
    if (!found)
        return false;
    if (!data) {
        Violation(Format("SFDataGet(\"%s\") with no place for the pointer", name));
        return false;
    }
    // A copy of its own that the caller may free with MemFree, terminated and padded so that
    // fixed-length reads stay inside it.
    const std::vector<u8>& bytes = it->second;
    const u32 size = std::max<u32>(kSettingCopyMin, static_cast<u32>(bytes.size()) + 1);
    u8* copy = static_cast<u8*>(m_memory.AllocForHost(size, name, true));
    std::memset(copy, 0, size);
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    *data = copy;
    return true;
}

// ---- Event log and errors -------------------------------------------------------------------

void SimHost::EvtLogPost(const char* line)
{
    if (!line) {
        Violation("EvtLogPost with no text");
        return;
    }
    const size_t n = std::strlen(line);
    const bool over = n > kEventLineMax;
    m_events.push_back(EventLine{line, over, NowNs(), m_inCall ? m_callName : std::string()});
    if (over)
        Violation(Format("event-log line of %zu characters: %.60s...", n, line));
    if (m_eventListener)
        m_eventListener(m_events.back());
}

std::string SimHost::EventText() const
{
    std::string all;
    for (const EventLine& e : m_events) {
        all += e.text;
        if (all.empty() || all.back() != '\n')
            all += '\n';
    }
    return all;
}

bool SimHost::EventLogHas(const std::string& fragment) const
{
    return std::any_of(m_events.begin(), m_events.end(),
                       [&](const EventLine& e) { return e.text.find(fragment) != std::string::npos; });
}

void SimHost::ExceptionRaise(u32 code, u16 line, const char* file, const char* message)
{
    HostError e(code, line, file, message);
    m_raises.push_back(RaiseRecord{e, NowNs(), m_inCall ? m_callName : std::string()});
    throw e;
}

// ---- Memory ---------------------------------------------------------------------------------

void* SimHost::MemAlloc(u32 size) { return m_memory.Alloc(size); }

void SimHost::MemFree(void* p)
{
    switch (m_memory.Free(p)) {
    case HostMemory::FREE_OK:
        break;
    case HostMemory::FREE_NULL:
        Note("MemFree(null) ignored");
        break;
    case HostMemory::FREE_DOUBLE:
        Violation(Format("MemFree(%p): freed twice", p));
        break;
    case HostMemory::FREE_FOREIGN:
        Violation(Format("MemFree(%p): not a block of this host", p));
        break;
    }
}

void SimHost::SetWorkSpaceSize(u32 bytes)
{
    if (bytes != m_workSize)
        m_work.reset();
    m_workSize = bytes;
}

u32 SimHost::WorkSpaceGet(void** area)
{
    if (!area) {
        Violation("WorkSpaceGet with no place for the address");
        return m_workSize;
    }
    if (m_workSize == 0) {
        *area = nullptr;
        return 0;
    }
    if (!m_work) {
        m_work.reset(new u8[m_workSize]);
        std::memset(m_work.get(), m_memory.Poison(), m_workSize);
    }
    *area = m_work.get();
    return m_workSize;
}

// ---- Sockets --------------------------------------------------------------------------------

u8 SimHost::ActiveDutMask() const
{
    u8 m = 0;
    for (int d = 0; d < 4; ++d)
        if (m_state[SocketOfDut(d)] == SOCKET_ACTIVE)
            m |= static_cast<u8>(1u << d);
    return m;
}

int SimHost::State(int socket) const { return socket >= 1 && socket <= 4 ? m_state[socket] : SOCKET_EMPTY; }

// The module reads the active DUTs from the DUT control register right after it changes a
// socket's state, so the register follows every change at once.
void SimHost::SocketsChanged()
{
    if (!CurrentBus())
        return;
    u16 v = platform::BusRead16(map::kDutControl);
    v = static_cast<u16>((v & ~kActiveBits) | (ActiveDutMask() << 12));
    if (m_readDut >= 0)
        v = static_cast<u16>((v & ~kReadDutBits) | (m_readDut << 8));
    platform::BusWrite16(map::kDutControl, v);
}

void SimHost::SetReadDut(int dut)
{
    m_readDut = dut & 3;
    SocketsChanged();
}

void SimHost::SocketStateSet(int state, int socket)
{
    if (socket < 1 || socket > 4) {
        Violation(Format("SocketStateSet(%d, %d): no such socket", state, socket));
        return;
    }
    int& s = m_state[socket];
    if (state != SOCKET_ACTIVE && state != SOCKET_PAUSED) {
        Violation(Format("SocketStateSet(%d, %d): unknown state", state, socket));
        return;
    }
    if (s == SOCKET_FAILED) {
        // A failed socket never comes back within the cycle.
        if (state == SOCKET_ACTIVE)
            Violation(Format("SocketStateSet(1, %d): socket failed, stays out", socket));
        return;
    }
    if (s == SOCKET_EMPTY) {
        if (state == SOCKET_ACTIVE)
            Violation(Format("SocketStateSet(1, %d): socket not in the job", socket));
        return;
    }
    if (s != state) {
        s = state;
        SocketsChanged();
    }
}

int SimHost::SocketStateGet(int socket)
{
    if (socket < 1 || socket > 4) {
        Violation(Format("SocketStateGet(%d): no such socket", socket));
        return SOCKET_EMPTY;
    }
    return m_state[socket];
}

bool SimHost::SocketFailReport(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u32 address, u16 data)
{
    // The engine's results carry copies of the DUT bits in bits 4-7; only bits 0-3 name DUTs.
    const u8 duts = dutMask & 0x0F;
    FailureReport r{static_cast<int>(op), dutMask, duts, address, data, address >> 12, address & 0xFFF, NowNs(),
                    m_inCall ? m_callName : std::string(), false, m_events.size()};
    const int index = static_cast<int>(m_failures.size());
    bool changed = false;
    for (int d = 0; d < 4; ++d) {
        if (!(duts & (1u << d)))
            continue;
        const int s = SocketOfDut(d);
        if (m_firstFailure[s] < 0)
            m_firstFailure[s] = index;
        if (m_state[s] == SOCKET_ACTIVE || m_state[s] == SOCKET_PAUSED) {
            m_state[s] = SOCKET_FAILED;
            changed = true;
        } else if (m_state[s] == SOCKET_EMPTY) {
            Violation(Format("SocketFailReport: socket %d is not in the job", s));
        }
    }
    if (duts == 0)
        Violation(Format("SocketFailReport(%d, 0x%02X): no DUT in the mask", static_cast<int>(op), dutMask));
    if (changed)
        SocketsChanged();
    // Paused sockets are not counted: only a socket still taking part is "left".
    r.socketsLeft = ActiveDutMask() != 0;
    m_failures.push_back(r);
    return r.socketsLeft;
}

const FailureReport* SimHost::FirstFailure(int socket) const
{
    if (socket < 1 || socket > 4 || m_firstFailure[socket] < 0)
        return nullptr;
    return &m_failures[static_cast<size_t>(m_firstFailure[socket])];
}

std::vector<FailureReport> SimHost::FailuresOf(int socket) const
{
    std::vector<FailureReport> out;
    if (socket < 1 || socket > 4)
        return out;
    for (const FailureReport& r : m_failures)
        if (r.dutMask & (1u << DutOfSocket(socket)))
            out.push_back(r);
    return out;
}

std::string SimHost::Describe(const FailureReport& r)
{
    static const char* const names[] = {"ID check", "blank check", "erase", "program", "op 4",
                                        "verify", "read", "bad-block detection"};
    const char* name = r.op >= 0 && r.op < 8 ? names[r.op] : "op";
    return Format("%s (op %d): DUT mask 0x%02X, block %u page %u (address 0x%08X), data 0x%04X", name, r.op,
                  r.rawMask, r.block, r.page, r.address, r.data);
}

void SimHost::BeginCycle()
{
    for (int s = 1; s <= 4; ++s) {
        m_state[s] = (m_dutsInJob & (1u << DutOfSocket(s))) ? SOCKET_ACTIVE : SOCKET_EMPTY;
        m_firstFailure[s] = -1;
    }
    m_failures.clear();
    SocketsChanged();
}

// ---- Block selection ------------------------------------------------------------------------

void SimHost::SetSelectionSize(u32 entries)
{
    m_selSize = std::max<u32>(entries, 1024);
    for (int l = 0; l < 2; ++l) {
        m_jobSel[l].resize(m_selSize, true);
        m_liveSel[l].resize(m_selSize, true);
        m_pendingSel[l].resize(m_selSize, true);
    }
}

void SimHost::SelectRange(int list, u32 first, u32 count, bool selected)
{
    if (list < 0 || list > 1)
        return;
    for (u64 i = first; i < static_cast<u64>(first) + count && i < m_selSize; ++i) {
        m_jobSel[list][i] = selected;
        m_liveSel[list][i] = selected;
        m_pendingSel[list][i] = selected;
    }
}

bool SimHost::SelectionIndexOk(int list, u32 sector, const char* what)
{
    if (list < 0 || list > 1) {
        Violation(Format("%s(%d, %u): no such list", what, list, sector));
        return false;
    }
    if (sector >= m_selSize) {
        Violation(Format("%s(%d, %u): past the selection's end", what, list, sector));
        return false;
    }
    return true;
}

bool SimHost::SectorSelectedGet(int list, u32 sector)
{
    if (!SelectionIndexOk(list, sector, "SectorSelectedGet"))
        return false;
    return m_liveSel[list][sector];
}

void SimHost::SectorSelectSet(int list, u32 sector, bool selected)
{
    if (!SelectionIndexOk(list, sector, "SectorSelectSet"))
        return;
    m_pendingSel[list][sector] = selected;
    if (!m_commitOnly)
        m_liveSel[list][sector] = selected;
    ++m_uncommitted;
}

void SimHost::SectorSelectCommit()
{
    ++m_commits;
    m_uncommitted = 0;
    for (int l = 0; l < 2; ++l)
        m_liveSel[l] = m_pendingSel[l];
}

// ---- Image ----------------------------------------------------------------------------------

void SimHost::SetImage(std::vector<u8> bytes)
{
    m_imageSize = bytes.size();
    m_image = std::move(bytes);
    m_windowBufs.clear();
    Pad();
}

void SimHost::Pad()
{
    const u64 whole = static_cast<u64>(ImageBlocks()) * m_blockBytes;
    m_image.resize(whole, 0xFF);
    if (whole != m_imageSize)
        Note(Format("image of %llu bytes padded with %llu bytes of 0xFF to %u whole blocks",
                    static_cast<unsigned long long>(m_imageSize),
                    static_cast<unsigned long long>(whole - m_imageSize), ImageBlocks()));
}

u32 SimHost::ImageBlocks() const
{
    return static_cast<u32>((m_imageSize + m_blockBytes - 1) / m_blockBytes);
}

void SimHost::SetBlockBytes(u32 bytes)
{
    m_blockBytes = bytes ? bytes : 1;
    m_image.resize(m_imageSize);
    Pad();
}

ImagePageInfo SimHost::Window(WINDOW_E kind, u32 startBlk, u32 numBlks, bool poison)
{
    ImagePageInfo w;
    std::memset(&w, 0, sizeof w);
    w.stream_pos = IMAGE_STREAM_POS_NONE;
    if (kind == WINDOW_MEMORY) {
        // The image ends where it ends: the window never claims bytes past it.
        const u32 blocks = ImageBlocks();
        const u32 first = std::min(startBlk, blocks);
        const u32 count = std::min(numBlks, blocks - first);
        if (count != numBlks)
            Note(Format("window of blocks %u+%u cut to the image's %u blocks", startBlk, numBlks, blocks));
        w.start_blk = first;
        w.num_blks = count;
        const u64 offset = static_cast<u64>(first) * m_blockBytes;
        w.offset_lo = static_cast<u32>(offset);
        w.offset_hi = static_cast<u32>(offset >> 32);
        if (count) {
            w.beg_data_p = m_image.data() + offset;
            w.end_data_p = w.beg_data_p + static_cast<u64>(count) * m_blockBytes - 1;
        }
        return w;
    }
    const u64 offset = static_cast<u64>(startBlk) * m_blockBytes;
    const u64 bytes = static_cast<u64>(numBlks) * m_blockBytes;
    w.start_blk = startBlk;
    w.num_blks = numBlks;
    w.offset_lo = static_cast<u32>(offset);
    w.offset_hi = static_cast<u32>(offset >> 32);
    if (!bytes)
        return w;
    std::vector<u8> buf;
    if (kind == WINDOW_STREAM && !poison) {
        const u64 have = offset < m_image.size() ? std::min<u64>(bytes, m_image.size() - offset) : 0;
        buf.reserve(bytes);
        buf.assign(m_image.begin() + static_cast<std::ptrdiff_t>(offset),
                   m_image.begin() + static_cast<std::ptrdiff_t>(offset + have));
        buf.resize(bytes, 0xFF);
    } else {
        buf.assign(bytes, m_memory.Poison());
    }
    w.beg_data_p = buf.data();
    w.end_data_p = buf.data() + bytes - 1;
    if (kind == WINDOW_STREAM) {
        w.src_type = IMAGE_SRC_STORAGE;
        w.stream_pos = offset;
    }
    m_windowBufs.push_back(std::move(buf));
    return w;
}

std::vector<ImagePageInfo> SimHost::Windows(WINDOW_E kind, u32 count, bool poison)
{
    if (count == 0)
        count = ImageBlocks();
    const u32 step = m_windowBlocks ? m_windowBlocks : count;
    std::vector<ImagePageInfo> out;
    for (u32 b = 0; b < count; b += step) {
        out.push_back(Window(kind, b, std::min(step, count - b), poison));
        if (out.back().num_blks == 0) {
            out.pop_back();
            break;
        }
    }
    return out;
}

std::vector<u8> SimHost::WindowBytes(const ImagePageInfo& w)
{
    if (!w.beg_data_p || !w.end_data_p || w.end_data_p < w.beg_data_p)
        return {};
    return std::vector<u8>(w.beg_data_p, w.end_data_p + 1);
}

std::vector<u8> SimHost::TakeWindowBytes(const ImagePageInfo& w)
{
    for (auto it = m_windowBufs.begin(); it != m_windowBufs.end(); ++it) {
        if (!it->empty() && w.beg_data_p == it->data() && w.end_data_p == it->data() + it->size() - 1) {
            std::vector<u8> bytes = std::move(*it);
            m_windowBufs.erase(it);
            return bytes;
        }
    }
    return WindowBytes(w);
}

u32 SimHost::ImageBufGet(u32 offset, u8** buf, u32 length)
{
    if (!buf) {
        Violation("ImageBufGet with no buffer pointer");
        return 0;
    }
    u64 avail = offset < m_imageSize ? std::min<u64>(length, m_imageSize - offset) : 0;
    if (m_imageShort && avail > 0)
        --avail;
    if (*buf) {
        // A destination the host knows (its memory or work space) is never written past.
        const HostMemory::Block* b = m_memory.Find(*buf);
        u64 room = avail;
        if (b)
            room = static_cast<const u8*>(b->address) + b->size - *buf;
        else if (m_work && *buf >= m_work.get() && *buf < m_work.get() + m_workSize)
            room = m_work.get() + m_workSize - *buf;
        if (room < avail) {
            Violation(Format("ImageBufGet(%u, %u): the destination holds only %llu bytes", offset, length,
                             static_cast<unsigned long long>(room)));
            avail = room;
        }
        if (avail)
            std::memcpy(*buf, m_image.data() + offset, avail);
        return static_cast<u32>(avail);
    }
    if (avail == 0)
        return 0;
    // Host memory of its own, writable, alive until the job ends.
    std::unique_ptr<u8[]> copy(new u8[avail]);
    std::memcpy(copy.get(), m_image.data() + offset, avail);
    *buf = copy.get();
    m_imageCopies.push_back(std::move(copy));
    return static_cast<u32>(avail);
}

// ---- Storage stream -------------------------------------------------------------------------

// The stream is the image padded to whole blocks, as the windows are.
u64 SimHost::StreamSize() const { return m_image.size(); }

void SimHost::StreamRead(u64 position, u8* dst, u32 length)
{
    const u64 have = position < m_image.size() ? std::min<u64>(length, m_image.size() - position) : 0;
    if (have)
        std::memcpy(dst, m_image.data() + position, have);
    std::memset(dst + have, 0xFF, length - have);
    m_streamedBytes += length;
    if (length == 0)
        return;
    if (!m_streamed.empty() && m_streamed.back().second == position)
        m_streamed.back().second += length;
    else
        m_streamed.emplace_back(position, position + length);
}

void SimHost::StreamPrime(u64 position)
{
    m_streamPos = position;
    if (m_board)
        m_board->StreamPositioned(position);
}

bool SimHost::StorageStreamCtl(int mode, u64* a, u64* b, u64* c)
{
    if (!a || !b || !c) {
        Violation(Format("StorageStreamCtl(%d) with a missing argument", mode));
        return false;
    }
    switch (mode) {
    case 1: // where is the stream
        *a = m_streamQueryA;
        *b = m_streamPos;
        return true;
    case 2: // the module reports how far it used the stream; the stream continues from there
        m_streamReports.push_back(*b);
        if (*b > m_image.size())
            Violation(Format("StorageStreamCtl(2): position %llu past the image",
                             static_cast<unsigned long long>(*b)));
        StreamPrime(*b);
        return true;
    case 3: // seek
        if (m_seekRefused || *b > m_image.size())
            return false;
        StreamPrime(*b);
        return true;
    default:
        Violation(Format("StorageStreamCtl(%d): no such mode", mode));
        return false;
    }
}

// ---- Jobs and calls -------------------------------------------------------------------------

void SimHost::BeginJob()
{
    for (int l = 0; l < 2; ++l) {
        m_liveSel[l] = m_jobSel[l];
        m_pendingSel[l] = m_jobSel[l];
    }
    m_uncommitted = 0;
    if (m_work)
        std::memset(m_work.get(), m_memory.Poison(), m_workSize);
    m_imageCopies.clear();
    m_streamReports.clear();
    m_streamed.clear();
    m_streamedBytes = 0;
    StreamPrime(0);
}

CallResult SimHost::Call(const std::string& name, const std::function<int()>& operation)
{
    CallResult out;
    if (m_inCall) {
        Violation("host call " + name + " started inside " + m_callName);
        return out;
    }
    m_inCall = true;
    m_callName = name;
    m_opPolls = 0;
    OperationRecord rec{name, m_opWords[0], NowNs(), 0, -1, false, HostError(), 0};
    try {
        out.result = operation();
    } catch (const HostError& e) {
        out.raised = true;
        out.error = e;
    } catch (...) {
        m_inCall = false;
        throw;
    }
    m_inCall = false;
    rec.endNs = NowNs();
    rec.result = out.result;
    rec.raised = out.raised;
    rec.error = out.error;
    rec.polls = m_opPolls;
    m_operations.push_back(rec);
    // A raised stop lasts until the operation returns.
    m_abortRaised = false;
    if (m_uncommitted) {
        Violation(Format("%s returned with %u selection change(s) not committed", name.c_str(), m_uncommitted));
        m_uncommitted = 0;
    }
    return out;
}

std::string SimHost::OperationTimeReport() const
{
    std::ostringstream os;
    for (const OperationRecord& r : m_operations) {
        os << r.name << ": " << Format("%.3f ms", r.durationNs() / 1e6);
        if (r.raised)
            os << ", " << r.error.text;
        else
            os << ", result " << r.result;
        os << "\n";
    }
    return os.str();
}

} // namespace sim
