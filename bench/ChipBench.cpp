// Throughput of one simulated chip on the paths a full-device job takes: the engine's whole
// pages (program, read back) and the processor's byte cycles (a mark scan). The chip has its
// typical timing, as in a job; each wait for it moves the clock to the moment it is ready, as
// the board's wait would.
#include "core/VirtualClock.h"
#include "nand/NandChip.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using sim::NandChip;

void WaitReady(const NandChip& chip)
{
    const u64 ready = chip.ReadyAtNs();
    if (ready > sim::NowNs())
        sim::AdvanceNs(ready - sim::NowNs());
}
using sim::nand::kPageBytes;
using sim::nand::kPages;
using sim::nand::kPagesPerBlock;

void BM_ChipProgramPages(benchmark::State& state)
{
    sim::ResetClock();
    NandChip chip;
    std::vector<u8> data(kPageBytes, 0x5A);
    u32 row = 0;
    for (auto _ : state) {
        if (row % kPagesPerBlock == 0) {
            chip.BlockErase(row);
            WaitReady(chip);
        }
        chip.PageProgram(row, 0, data.data(), kPageBytes);
        WaitReady(chip);
        benchmark::DoNotOptimize(chip.StatusRead());
        row = (row + 1) % kPages;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageBytes);
}
BENCHMARK(BM_ChipProgramPages);

void BM_ChipReadPages(benchmark::State& state)
{
    sim::ResetClock();
    NandChip chip;
    std::vector<u8> data(kPageBytes, 0x5A);
    const u32 rows = 64 * kPagesPerBlock;
    for (u32 row = 0; row < rows; row++) {
        chip.PageProgram(row, 0, data.data(), kPageBytes);
        WaitReady(chip);
    }
    u32 row = 0;
    for (auto _ : state) {
        chip.PageRead(row, 0);
        WaitReady(chip);
        chip.DataOut(data.data(), kPageBytes);
        benchmark::DoNotOptimize(data.data());
        row = (row + 1) % rows;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageBytes);
}
BENCHMARK(BM_ChipReadPages);

// One mark read as the processor does it: 00h, four address cycles, 30h, a status poll, 00h,
// one data cycle.
void BM_ChipMarkReadCycles(benchmark::State& state)
{
    sim::ResetClock();
    NandChip chip;
    chip.AddRandomFactoryBadBlocks(7, 20);
    u32 row = 0;
    for (auto _ : state) {
        chip.CommandCycle(0x00);
        chip.AddressCycle(0x00);
        chip.AddressCycle(0x08);
        chip.AddressCycle(static_cast<u8>(row));
        chip.AddressCycle(static_cast<u8>(row >> 8));
        chip.CommandCycle(0x30);
        WaitReady(chip);
        chip.CommandCycle(0x70);
        benchmark::DoNotOptimize(chip.DataOutCycle());
        chip.CommandCycle(0x00);
        benchmark::DoNotOptimize(chip.DataOutCycle());
        row = (row + kPagesPerBlock) % kPages;
    }
}
BENCHMARK(BM_ChipMarkReadCycles);

} // namespace

BENCHMARK_MAIN();
