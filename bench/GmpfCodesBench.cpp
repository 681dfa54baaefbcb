// Time of the controller-ECC table page codes over a 2048-byte page (four 512-byte sectors):
// the MPC8313 and Xilinx Hamming codes, the DaVinci Reed-Solomon parity and the i.MX code.
#include "gmpf/GmpfSectorEcc.h"
#include "gmpf/ImxHammingEcc.h"

#include "BenchData.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

template <typename F>
void Sectors(benchmark::State& state, F code)
{
    const std::vector<u8> page = BenchPage(2048, 7);
    u8 out[4][SECTOR_RS_BYTES];
    for (auto _ : state) {
        for (u32 s = 0; s < 4; s++)
            code(page.data(), s, out[s]);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}

void BM_Mpc8313Page(benchmark::State& state)
{
    Sectors(state, [](const u8* p, u32 s, u8* out) { Compute512_MPC8313(p, out, static_cast<int>(512 * s)); });
}
BENCHMARK(BM_Mpc8313Page);

void BM_XilinxPage(benchmark::State& state)
{
    Sectors(state, [](const u8* p, u32 s, u8* out) { Compute512_Xil(p, out, static_cast<int>(512 * s)); });
}
BENCHMARK(BM_XilinxPage);

void BM_DaVinciReedSolomonPage(benchmark::State& state)
{
    Sectors(state, [](const u8* p, u32 s, u8* out) { Compute512_ReedSolomon(p + 512 * s, out); });
}
BENCHMARK(BM_DaVinciReedSolomonPage);

void BM_ImxHammingPage(benchmark::State& state)
{
    Sectors(state, [](const u8* p, u32 s, u8* out) { ImxEccStore(make_ecc_512byte(p + 512 * s), out, 3); });
}
BENCHMARK(BM_ImxHammingPage);

} // namespace

BENCHMARK_MAIN();
