// The map and header pages that the HiFFS and MM2012 layouts build for every socket at each
// power up: one HiFFS map sector (entries and checksum), the checksum over a whole 2048-byte
// page, and one MM2012 boot header built and serialised.
#include "mpf/HiFFSMapSector.h"
#include "mpf/MM2012BootHeader.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_HiFFSMapSectorWrite(benchmark::State& state)
{
    std::vector<u32> entries(HiFFSMapSector::ENTRIES, HiFFSMapSector::ENTRY_FREE);
    std::vector<u8> sector(HiFFSMapSector::SECTOR_BYTES);
    u32 k = 0;
    for (auto _ : state) {
        entries[k % 22] = k;
        ++k;
        HiFFSMapSector::Write(sector.data(), 1, 0, entries.data(), 22);
        benchmark::DoNotOptimize(sector.data());
    }
}

void BM_HiFFSChecksum2048BytePage(benchmark::State& state)
{
    std::vector<u8> page(2048);
    for (size_t i = 0; i < page.size(); i++)
        page[i] = static_cast<u8>(i * 7 + 3);
    for (auto _ : state) {
        page[0]++;
        benchmark::DoNotOptimize(HiFFSMapSector::Checksum(page.data(), 2048));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}

void BM_MM2012BootHeader(benchmark::State& state)
{
    std::vector<u32> words(MM2012BootHeader::WORDS);
    std::vector<u8> page(MM2012BootHeader::BYTES);
    u32 pages = 0;
    for (auto _ : state) {
        ++pages;
        MM2012BootHeader::Build(words.data(), pages % 3, 0, pages, 1);
        MM2012BootHeader::Serialise(words.data(), page.data());
        benchmark::DoNotOptimize(page.data());
    }
}

BENCHMARK(BM_HiFFSMapSectorWrite);
BENCHMARK(BM_HiFFSChecksum2048BytePage);
BENCHMARK(BM_MM2012BootHeader);

} // namespace

BENCHMARK_MAIN();
