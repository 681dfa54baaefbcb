// Time of the UBI schemes' spare codes over one 2048-byte page: the BCH-4 code of its four
// sectors with their nine erased spare bytes, the reflected BCH-8 code of its four sectors,
// and UBI's CRC-32 over the erase-counter header and over a whole page.
#include "mpf/BrcmBchEcc.h"
#include "mpf/ReflectedBch8.h"
#include "mpf/UbiEcHeader.h"

#include "BenchData.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_BrcmBch4Page(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2048);
    u8 spare[64];
    for (auto _ : state) {
        BrcmBchSpareCodes(page.data(), 2048, spare, sizeof spare);
        benchmark::DoNotOptimize(spare);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_BrcmBch4Page);

// Through the named routine, each sector copied into its 521-byte message first.
void BM_BrcmBch4PageNamed(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2048);
    u8 message[BRCM_BCH_MSG_BYTES];
    u8 ecc[4][BRCM_BCH_ECC_BYTES];
    for (auto _ : state) {
        for (u32 s = 0; s < 4; s++) {
            for (u32 i = 0; i < BRCM_BCH_MSG_BYTES; i++)
                message[i] = i < 512 ? page[512 * s + i] : 0xFF;
            nand_calculate_ecc_BRCM_bch(message, ecc[s], 14, 4224, 4168, 4, 521, 7);
        }
        benchmark::DoNotOptimize(ecc);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_BrcmBch4PageNamed);

void BM_ReflectedBch8Page(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2048);
    u8 spare[64];
    for (auto _ : state) {
        ReflectedBch8SpareCodes(page.data(), 2048, spare, sizeof spare);
        benchmark::DoNotOptimize(spare);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_ReflectedBch8Page);

// The register form, each sector reversed first.
void BM_ReflectedBch8PageRegister(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2048);
    u8 ecc[4][REFLECTED_BCH8_ECC_BYTES];
    for (auto _ : state) {
        for (u32 s = 0; s < 4; s++)
            ReflectedBch8Ecc(page.data() + 512 * s, ecc[s]);
        benchmark::DoNotOptimize(ecc);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_ReflectedBch8PageRegister);

void BM_UbiCrc32Header(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2048);
    for (auto _ : state) {
        u32 crc = crc32(0xFFFFFFFF, page.data(), UBI_EC_HDR_CRC);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * UBI_EC_HDR_CRC);
}
BENCHMARK(BM_UbiCrc32Header);

void BM_UbiCrc32Page(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2048);
    for (auto _ : state) {
        u32 crc = crc32(0xFFFFFFFF, page.data(), 2048);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_UbiCrc32Page);

} // namespace

BENCHMARK_MAIN();
