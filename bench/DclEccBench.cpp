// Time of the FlashFX block-map code over a 2048-byte page: the three stored bytes of each of
// its four 512-byte sectors.
#include "ffx-mtk/DclEccGenerate.h"

#include "BenchData.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_DclEccPage(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2048, 11);
    u8 ecc[4 * DCL_ECC_CODE_BYTES];
    for (auto _ : state) {
        for (u32 k = 0; k < 4; k++)
            DclEccSectorBytes(page.data() + DCL_ECC_SECTOR_BYTES * k, ecc + DCL_ECC_CODE_BYTES * k);
        benchmark::DoNotOptimize(ecc);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_DclEccPage);

} // namespace

BENCHMARK_MAIN();
