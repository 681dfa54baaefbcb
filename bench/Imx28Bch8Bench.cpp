// Time of the i.MX28 chunk code over one 2048-byte page: chunk 0 with its 10 metadata bytes,
// then three 512-byte chunks.
#include "gmpf/Imx28Bch8.h"

#include "BenchData.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_Imx28Bch8Page(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(IMX28_METADATA_BYTES + 2048);
    const u8* data = page.data() + IMX28_METADATA_BYTES;
    u8 ecc[4][IMX28_BCH8_ECC_BYTES];
    for (auto _ : state) {
        for (u32 c = 0; c < 4; c++)
            Imx28Bch8Chunk(data + IMX28_CHUNK_DATA_BYTES * c, ecc[c], IMX28_CHUNK_DATA_BYTES * c);
        benchmark::DoNotOptimize(ecc);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_Imx28Bch8Page);

} // namespace

BENCHMARK_MAIN();
