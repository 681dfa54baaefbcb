// Page contents the code benchmarks run over: the same pseudo-random bytes on every run, so
// that a timing compares with the last one.
#ifndef BENCH_DATA_H
#define BENCH_DATA_H

#include "platform/types.h"

#include <vector>

inline std::vector<u8> BenchPage(u32 bytes, u32 seed = 2048)
{
    std::vector<u8> page(bytes);
    u32 x = seed;
    for (u8& b : page) {
        x = x * 1103515245u + 12345u;
        b = static_cast<u8>(x >> 16);
    }
    return page;
}

#endif
