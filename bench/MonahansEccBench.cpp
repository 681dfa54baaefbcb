// Time of the six-byte Monahans code over a 2048-byte page: four 512-byte sectors, on both
// word orders.
#include "bbt/ECC_Monahans_6BYTE.h"

#include "BenchData.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_MonahansEccPage(benchmark::State& state)
{
    const u8 type = static_cast<u8>(state.range(0));
    const std::vector<u8> page = BenchPage(2048, 7);
    u8 ecc[4 * 6];
    for (auto _ : state) {
        for (u32 k = 0; k < 4; k++)
            ECC_Monahans_6BYTE(page.data() + 512 * k, ecc + 6 * k, type);
        benchmark::DoNotOptimize(ecc);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_MonahansEccPage)->Arg(1)->Arg(2);

} // namespace

BENCHMARK_MAIN();
