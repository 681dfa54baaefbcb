// Throughput of the shared code cores on one 2048-byte page, so that a change that slows an
// encoder shows: the Reed-Solomon codes (four 512-byte blocks, or four 519-byte sub-pages).
#include "codes/ReedSolomon.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<u8> Page(u32 bytes)
{
    std::vector<u8> p(bytes);
    u32 x = 2048;
    for (u8& b : p) {
        x = x * 1103515245u + 12345u;
        b = static_cast<u8>(x >> 16);
    }
    return p;
}

// The map pages' code: ten bytes per 512-byte block.
void RsMapPage(benchmark::State& state)
{
    const ReedSolomonECC rs;
    const std::vector<u8> page = Page(2048);
    u8 parity[4][10];
    for (auto _ : state) {
        for (u32 s = 0; s < 4; s++)
            rs.Encode(&page[512 * s], parity[s]);
        benchmark::DoNotOptimize(parity);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(RsMapPage);

// GF(2^9), 519 complemented bytes as a 9-bit stream per sub-page.
void RsSubPage9(benchmark::State& state)
{
    static const RsCode_T code = {{9, 0x211}, 8, 1};
    static u64 table[RsTableWords(9, 8)];
    static const RsEncoder rs(code, table, sizeof table);
    const std::vector<u8> page = Page(4 * 528);
    u8 parity[4][9];
    for (auto _ : state) {
        for (u32 s = 0; s < 4; s++) {
            RsState st;
            rs.Begin(st);
            rs.PutBitStream(st, &page[528 * s], 8 * 519, 0xFF);
            u16 r[8];
            rs.Parity(st, r);
            RsPackSymbols(r, 8, 9, true, 0xFF, parity[s]);
        }
        benchmark::DoNotOptimize(parity);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * 519);
}
BENCHMARK(RsSubPage9);

} // namespace

BENCHMARK_MAIN();
