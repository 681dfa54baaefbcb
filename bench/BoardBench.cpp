// Throughput of the simulated board on the paths a full-device job takes: the engine's page
// program and page compare on four sockets, driven register by register as the driver does,
// and the processor's per-byte gang compare of the host-driven verify. The chips have their
// typical timing, as in a job, so the engine's result polls wait for them as they do there.
#include "core/BoardMap.h"
#include "core/VirtualClock.h"
#include "platform/bus.h"
#include "rig/SimRig.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace sim;
using platform::BusRead16;
using platform::BusRead32;
using platform::BusWrite16;
using platform::BusWrite32;

RigOptions Typical()
{
    RigOptions o;
    o.timing = RigTiming_E::TYPICAL;
    return o;
}

struct Setup {
    Setup() : rig(Typical())
    {
        rig.PowerSockets();
        BusWrite16(map::kNandMode, 0x0100);
        BusWrite32(map::kPinControl, 0);
        BusWrite32(map::kSmConfig, 4 | 0x10 | 0x300 | (2 << 12));
        BusWrite32(map::kSmDataMask, 0xFF);
        BusWrite32(map::kSmSwitchMask, 0xF0);
    }
    // One page operation as the driver makes it: address set, page data, start, result.
    u32 Page(u32 row, bool program, bool second)
    {
        const u32 set = second ? 32 : 0;
        BusWrite32(map::kAddrRam + set, 0);
        BusWrite32(map::kAddrRam + set + 4, 0);
        BusWrite32(map::kAddrRam + set + 8, (row & 0xFF) * 0x01010101u);
        BusWrite32(map::kAddrRam + set + 12, ((row >> 8) & 0xFF) * 0x01010101u);
        BusWrite32(map::kAddrRam + set + 16, 0);
        platform::BusCopyToRam(map::kTlPageRam + (second ? 0x2400 : 0), data.data(), nand::kPageBytes);
        BusWrite32(map::kSmXfer, nand::kPageBytes | (second ? 0x20000000u | (0x1000u << 16) : 0));
        BusWrite32(map::kSmBramAddr, second ? 0x2400 : 0);
        BusWrite32(map::kSmCtrl, BusRead32(map::kSmCtrl) | (program ? 0x100 : 0x200));
        u32 v = 0;
        for (int i = 0; i < 1000001; ++i) {
            v = BusRead32(map::kSmCtrl);
            if ((v & 0xFF) == 0)
                break;
        }
        return v | BusRead32(map::kSmCompQ);
    }
    // 00h, column 0 and the row, 30h on every socket; the clock moves on to the chips' ready.
    void PageRead(u32 row)
    {
        const u8 cycles[6] = {0x00, 0, 0, static_cast<u8>(row), static_cast<u8>(row >> 8), 0x30};
        for (int i = 0; i < 6; ++i) {
            BusWrite32(map::kPinControl, i == 0 || i == 5 ? 0x10 : 0x20); // CLE, else ALE
            BusWrite16(map::kGangPort, cycles[i]);
        }
        BusWrite32(map::kPinControl, 0);
        const u64 ready = rig.Chip(0).ReadyAtNs();
        if (ready > NowNs())
            AdvanceNs(ready - NowNs());
    }
    SimRig rig;
    std::vector<u8> data = std::vector<u8>(nand::kPageBytes, 0x3C);
};

void BM_EngineProgramFourSockets(benchmark::State& state)
{
    Setup s;
    u32 row = 0;
    for (auto _ : state) {
        if (row % nand::kPagesPerBlock == 0) {
            for (int d = 0; d < 4; ++d)
                s.rig.Chip(d).BlockErase(row);
            // The erase is the chips' own: the clock moves on to its end.
            const u64 ready = s.rig.Chip(0).ReadyAtNs();
            if (ready > NowNs())
                AdvanceNs(ready - NowNs());
        }
        benchmark::DoNotOptimize(s.Page(row, true, row & 1));
        row = (row + 1) % nand::kPages;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * nand::kPageBytes);
}
BENCHMARK(BM_EngineProgramFourSockets);

void BM_EngineCompareFourSockets(benchmark::State& state)
{
    Setup s;
    const u32 rows = 16 * nand::kPagesPerBlock;
    for (u32 row = 0; row < rows; ++row)
        s.Page(row, true, false);
    u32 row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.Page(row, false, row & 1));
        row = (row + 1) % rows;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * nand::kPageBytes);
}
BENCHMARK(BM_EngineCompareFourSockets);

// The host-driven verify's inner step: the compare value written, the gang port read, on the
// pages of four erased chips read one after another.
void BM_GangByteCompare(benchmark::State& state)
{
    Setup s;
    BusWrite16(map::kCompareMask, 0xFF00);
    u32 row = 0, column = nand::kPageBytes;
    for (auto _ : state) {
        if (column == nand::kPageBytes) {
            s.PageRead(row);
            row = (row + 1) % nand::kPages;
            column = 0;
        }
        BusWrite16(map::kCompare, 0xFF);
        benchmark::DoNotOptimize(BusRead16(map::kGangPort));
        ++column;
    }
}
BENCHMARK(BM_GangByteCompare);

} // namespace

BENCHMARK_MAIN();
