// Throughput of the shared code cores on one 2048-byte page, so that a change that slows an
// encoder shows (and of the schemes' named codes on top of them): the binary BCH codes (four 512-byte sectors, or two of 1 KB), the
// Reed-Solomon codes (four 512-byte blocks, or four 519-byte sub-pages) and the CRC engine.
#include "codes/Bch.h"
#include "codes/Crc.h"
#include "codes/ReedSolomon.h"
#include "mpf/NfcRsEcc.h"
#include "skip/BBMgr_Skip_Avaya.h"
#include "skip/BBMgr_Skip_Partition_Table.h"
#include "skip/BBMgr_Skip_SNS.h"

#include "BenchData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// Parity of every sector of a page with one BCH code; sector bytes and parity per sector.
void BchPage(benchmark::State& state, const BchCode_T& code, u32 sector)
{
    std::vector<u64> table(BchTableWords(code.field.m * code.t));
    const BchEncoder bch(code, table.data(), static_cast<u32>(table.size() * sizeof(u64)));
    const std::vector<u8> page = BenchPage(2048);
    u8 parity[8][kBchMaxParityBits / 8];
    for (auto _ : state) {
        for (u32 s = 0; s < 2048 / sector; s++)
            bch.Encode(&page[sector * s], sector, parity[s]);
        benchmark::DoNotOptimize(parity);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}

// GF(2^13), t = 8, most significant bit first: the usual 13-byte code of a 512-byte sector.
void BchPage8(benchmark::State& state)
{
    BchPage(state, {{13, 0x201B}, 8, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST}, 512);
}
BENCHMARK(BchPage8);

// The same code with the bits of each byte taken least significant first.
void BchPage8Lsb(benchmark::State& state)
{
    BchPage(state, {{13, 0x201B}, 8, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST}, 512);
}
BENCHMARK(BchPage8Lsb);

// GF(2^13), t = 4: seven bytes per sector.
void BchPage4(benchmark::State& state)
{
    BchPage(state, {{13, 0x201B}, 4, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST}, 512);
}
BENCHMARK(BchPage4);

// GF(2^14), t = 18 on 1 KB sectors: 32 bytes per sector.
void BchPage18(benchmark::State& state)
{
    BchPage(state, {{14, 0x402B}, 18, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST}, 1024);
}
BENCHMARK(BchPage18);

// GF(2^15), t = 16 over a whole 2048-byte main area (the boot ROM's 2080 bytes less 32).
void BchPage16Rom(benchmark::State& state)
{
    BchPage(state, {{15, 0x8003}, 16, BCH_LSB_FIRST, BCH_LOW_FIRST, BCH_MSB_FIRST}, 2048);
}
BENCHMARK(BchPage16Rom);

// The skip schemes' named codes as they call them on a page: 183's four sectors each with its
// three spare bytes, 267's header quarters, 269's two 1 KB sectors regenerated.
void PartitionTableEccPage(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2048 + 64);
    u8 message[4][515], ecc[4][13];
    for (u32 s = 0; s < 4; s++) {
        std::copy(&page[512 * s], &page[512 * s] + 512, message[s]);
        std::copy(&page[2048 + 16 * s], &page[2048 + 16 * s] + 3, message[s] + 512);
    }
    for (auto _ : state) {
        for (u32 s = 0; s < 4; s++)
            BBMgr_Skip_Partition_Table::Ecc_13B_BCH(message[s], ecc[s], 515);
        benchmark::DoNotOptimize(ecc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(PartitionTableEccPage);

void AvayaHeaderEccPage(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(2048);
    u8 parity[4][13];
    for (auto _ : state) {
        for (u32 s = 0; s < 4; s++)
            BBMgr_Skip_Avaya::bch_ecc(&page[512 * s], 512, parity[s], 13, 8);
        benchmark::DoNotOptimize(parity);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(AvayaHeaderEccPage);

void SnsRegeneratedPage(benchmark::State& state)
{
    std::vector<u8> page = BenchPage(2 * 1056);
    for (auto _ : state) {
        BBMgr_Skip_SNS::SetSpareAreaValues(page.data(), 2);
        benchmark::DoNotOptimize(page.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(SnsRegeneratedPage);

// The map pages' code: ten bytes per 512-byte block.
void RsMapPage(benchmark::State& state)
{
    const ReedSolomonECC rs;
    const std::vector<u8> page = BenchPage(2048);
    u8 parity[4][10];
    for (auto _ : state) {
        for (u32 s = 0; s < 4; s++)
            rs.Encode(&page[512 * s], parity[s]);
        benchmark::DoNotOptimize(parity);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(RsMapPage);

// GF(2^9), 519 complemented bytes as a 9-bit stream per sub-page: the controllers' code.
void RsSubPage9(benchmark::State& state)
{
    const std::vector<u8> page = BenchPage(4 * 528);
    u8 spare[4][16];
    for (auto _ : state) {
        for (u32 s = 0; s < 4; s++)
            calc_ecc(&page[528 * s], spare[s]);
        benchmark::DoNotOptimize(spare);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * 519);
}
BENCHMARK(RsSubPage9);

// CRC-32 of the whole page, reflected and plain.
void CrcPage(benchmark::State& state, const CrcParams_T& params)
{
    const CrcEngine engine(params);
    const std::vector<u8> page = BenchPage(2048);
    for (auto _ : state) {
        u32 crc = engine.Compute(page.data(), 2048);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}

void Crc32Page(benchmark::State& state) { CrcPage(state, {32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true, true}); }
BENCHMARK(Crc32Page);

void Crc32MsbPage(benchmark::State& state) { CrcPage(state, {32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false}); }
BENCHMARK(Crc32MsbPage);

void Crc16Page(benchmark::State& state) { CrcPage(state, {16, 0x8005, 0x4F4E, 0, false, false}); }
BENCHMARK(Crc16Page);

} // namespace

BENCHMARK_MAIN();
