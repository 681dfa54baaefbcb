// Time of the table pages' codes: BCH-12 over the four 518-byte chunks of scheme 302's table
// page, the seven-byte BCH-4 over the four 520-byte areas of a 2112-byte page, and the ten-byte
// Reed-Solomon code and the three-byte Hamming code over the four 512-byte sectors of a page,
// the record pages' BCH-8 over the four 512-byte sectors of a 2048-byte main area, and the 1 KB-
// sector BCH-18 of the SG table pages, and the selectable-strength table-page BCH (t = 8 over
// GF(2^13), t = 40 over GF(2^14)) over four 512-byte sectors.
#include "bbt/BCH12.h"
#include "bbt/Bch1kPageLayout.h"
#include "bbt/Bch8m3Ecc.h"
#include "bbt/Bch8Checks.h"
#include "bbt/ECC_Schneider_3BYTE.h"
#include "bbt/RsTenByteCode.h"
#include "bbt/SevenByteEcc.h"

#include "BenchData.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_Bch12TablePage(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2176, 11);
    u8 code[4][BCH12::CODE_BYTES];
    for (auto _ : state) {
        for (u32 c = 0; c < 4; c++)
            BCH12::Encode(&page[538 * c], code[c]);
        benchmark::DoNotOptimize(code);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * BCH12::MESSAGE_BYTES);
}
BENCHMARK(BM_Bch12TablePage);

void BM_SevenByteEccPage(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2112, 11);
    u8 code[4][7];
    for (auto _ : state) {
        for (u32 c = 0; c < 4; c++)
            SevenByteEcc(&page[528 * c], 520, code[c]);
        benchmark::DoNotOptimize(code);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * 520);
}
BENCHMARK(BM_SevenByteEccPage);

void BM_TenByteRsPage(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2048, 11);
    RsTenByteCode rs;
    u8 code[4][RsTenByteCode::CODE_BYTES];
    for (auto _ : state) {
        for (u32 s = 0; s < 4; s++)
            rs.CalculateECC(code[s], &page[512 * s], 512);
        benchmark::DoNotOptimize(code);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_TenByteRsPage);

void BM_Schneider3BytePage(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2048, 11);
    u8 copy[ECC_SCHNEIDER_SECTOR_BYTES];
    u8 code[4][ECC_SCHNEIDER_CODE_BYTES];
    for (auto _ : state) {
        for (u32 s = 0; s < 4; s++)
            SchneiderSectorCode(&page[512 * s], copy, code[s]);
        benchmark::DoNotOptimize(code);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_Schneider3BytePage);

void BM_Bch8RecordPage(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2048, 11);
    codeparams cp;
    decparams dp;
    initialize_BCH(&cp, &dp);
    u8 checks[4][BCH8_CHECK_BYTES];
    for (auto _ : state) {
        for (u32 s = 0; s < 4; s++)
            bch_compute_checks(&cp, &page[BCH8_MESSAGE_BYTES * s], checks[s]);
        benchmark::DoNotOptimize(checks);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_Bch8RecordPage);

// The 1 KB-sector BCH-18 over a 2048-byte page: the two sectors of an SG table page.
void BM_Bch1kPage(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2048, 11);
    u8 parity[2][32];
    std::vector<u8> sector(page);
    for (auto _ : state) {
        Ecc_bch_1kIn_Out32Byte(&sector[0], parity[0]);
        Ecc_bch_1kIn_Out32Byte(&sector[1024], parity[1]);
        benchmark::DoNotOptimize(parity);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_Bch1kPage);

// Valid arguments never reach the host, so none is given.
void BM_Bch8m3Page(benchmark::State& state)
{
    const int t = static_cast<int>(state.range(0)), mode = static_cast<int>(state.range(1));
    const std::vector<u8> page = BenchPage(2048, 11);
    u8 code[4][80];
    for (auto _ : state) {
        for (u32 c = 0; c < 4; c++)
            CalcBCH8m3ECC(nullptr, t, 8 * 512, mode, &page[512 * c], code[c]);
        benchmark::DoNotOptimize(code);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_Bch8m3Page)->Args({8, 0})->Args({40, 1});

} // namespace

BENCHMARK_MAIN();
