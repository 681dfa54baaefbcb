// The storage-stream controller: it copies image bytes from the host's stream straight into
// the stream page RAM, in 512-byte units, while the processor and the engine go on.
//
// Whenever the host positions its stream (job start, seek, report) the controller primes the
// page RAM: 0x2000 bytes from the new position into the current half, the write address
// right behind them. The stream's read position is then 0x2000 bytes past the host's
// position, and every load continues from there.
//
// The primed bytes reach the page RAM when the stream is next used: its write address set, a
// load, or the processor at the storage window; not at the positioning itself: between
// a positioning and the next streamed pass the module uses the same RAM for other things (its
// page-RAM self-test, the engine set-up at every power-up, the blank check's reference page),
// and a priming written at once would be overwritten before the pass reads it.
#include "board/BoardRegions.h"

#include "core/VirtualClock.h"
#include "nand/NandChip.h"

#include <cstring>

namespace sim {

namespace {

const u32 kTlRamSize = 0x4800;
const u32 kUnitBytes = 512;
const u32 kPrimeBytes = 0x2000;

// Stream register words (offset from 0xFA800218, in words).
enum { SD_CTRL = 0, SD_COUNT_A = 4, SD_COUNT_B = 10, SD_BRAM_ADDR = 14 };

const u32 kSdBusy = 1u << 10;
const u32 kSdErrors = 7u << 11;
const u32 kSdHalf = 1u << 14;
const u32 kSdStart = 1u << 17;
const u32 kSdWrap = 1u << 23;
const u32 kSdDynamic = kSdBusy | kSdErrors | kSdHalf | kSdStart;

} // namespace

u32 SimBoard::DeviceRegion::StreamLoad(u32 offset, u32 width)
{
    const u32 index = offset / 4;
    u32 word;
    switch (index) {
    case SD_CTRL: word = m_board.StreamCtrlRead(); break;
    case SD_COUNT_A: word = m_board.m_stream.countA; break;
    case SD_COUNT_B: word = m_board.m_stream.countB; break;
    case SD_BRAM_ADDR:
        word = m_board.m_stream.writeAddr * 2;
        if (m_board.m_faults.streamAddrMismatch)
            word ^= 0x10;
        break;
    default: word = m_board.m_stream.other[index]; break;
    }
    if (width == 4)
        return word;
    const u32 shift = 8 * (4 - width - offset % 4);
    return (word >> shift) & ((1u << (8 * width)) - 1);
}

void SimBoard::DeviceRegion::StreamStore(u32 offset, u32 width, u32 value)
{
    const u32 index = offset / 4;
    if (width != 4) {
        m_board.Violation("stream register written with a width of " + std::to_string(width));
        const u32 shift = 8 * (4 - width - offset % 4);
        const u32 field = ((1u << (8 * width)) - 1) << shift;
        value = (StreamLoad(index * 4, 4) & ~field) | ((value << shift) & field);
    }
    switch (index) {
    case SD_CTRL: m_board.StreamCtrlWrite(value); break;
    case SD_COUNT_A: m_board.m_stream.countA = value; break;
    case SD_COUNT_B: m_board.m_stream.countB = value; break;
    case SD_BRAM_ADDR:
        if (m_board.StreamBusy())
            m_board.Violation("stream write address set while a load runs");
        m_board.StreamPrime();
        m_board.m_stream.writeAddr = (value / 2) % kTlRamSize;
        break;
    default: m_board.m_stream.other[index] = value; break;
    }
}

bool SimBoard::StreamBusy() const { return NowNs() < m_stream.busyUntilNs; }

u32 SimBoard::StreamCtrlRead() const
{
    return (m_stream.ctrl & ~kSdDynamic) | (StreamBusy() ? kSdBusy : 0) |
           (static_cast<u32>(m_stream.errors) << 11) | (m_stream.half ? kSdHalf : 0);
}

void SimBoard::StreamCtrlWrite(u32 value)
{
    m_stream.ctrl = value & ~kSdDynamic;
    if (!(value & kSdStart))
        return;
    // The half bit is taken only together with a start.
    m_stream.half = (value & kSdHalf) ? 1 : 0;
    StreamLoad(((value >> 24) & 0x3F) + 1);
}

void SimBoard::StreamCopyIn(u32 ramOffset, u64 position, u32 length)
{
    if (!m_streamSource)
        Violation("stream load with no image stream behind it");
    if (m_tlRam.empty()) {
        // No page RAM to take the bytes: the stream still reads them.
        std::vector<u8> bytes(length);
        if (m_streamSource)
            m_streamSource->StreamRead(position, bytes.data(), length);
        return;
    }
    // Straight into the page RAM, in at most two runs where it wraps.
    for (u32 i = 0, pos = ramOffset % kTlRamSize; i < length;) {
        const u32 run = std::min(length - i, kTlRamSize - pos);
        if (m_streamSource)
            m_streamSource->StreamRead(position + i, &m_tlRam[pos], run);
        else
            std::memset(&m_tlRam[pos], 0xFF, run);
        i += run;
        pos = 0;
    }
}

void SimBoard::StreamLoad(u32 units)
{
    if (StreamBusy()) {
        Violation("stream load started while one runs");
        return;
    }
    if (!m_features.translane) {
        Violation("stream load on an FPGA without a stream page RAM");
        return;
    }
    StreamPrime();
    const u32 n = units * kUnitBytes;
    if (!(m_stream.ctrl & kSdWrap) && m_stream.writeAddr + n > kTlRamSize)
        Violation("stream load runs past the page RAM without wrap mode");
    if (m_faults.streamErrorBit >= 11 && m_faults.streamErrorBit <= 13)
        m_stream.errors |= static_cast<u8>(1u << (m_faults.streamErrorBit - 11));
    StreamCopyIn(m_stream.writeAddr, m_stream.readPos, n);
    m_stream.writeAddr = (m_stream.writeAddr + n) % kTlRamSize;
    m_stream.readPos += n;
    m_stream.busyUntilNs = m_faults.streamStuckBusy ? nand::kNeverNs : NowNs() + n * m_cfg.streamNsPerByte;
    ++m_counters.streamLoads;
    m_counters.streamBytes += n;
    if (m_trace.nand) {
        NandCycle c{};
        c.timeNs = NowNs();
        c.kind = CycleKind_E::STREAM_LOAD;
        c.count = n;
        TraceCycle(c);
    }
}

void SimBoard::StreamPositioned(u64 position)
{
    const u32 start = m_stream.half * kPrimeBytes;
    m_stream.writeAddr = (start + kPrimeBytes) % kTlRamSize;
    m_stream.readPos = position + kPrimeBytes;
    m_stream.primePending = m_features.translane;
    m_stream.primePos = position;
}

void SimBoard::StreamPrime()
{
    if (!m_stream.primePending)
        return;
    m_stream.primePending = false;
    StreamCopyIn(m_stream.half * kPrimeBytes, m_stream.primePos, kPrimeBytes);
}

} // namespace sim
