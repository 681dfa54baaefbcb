// Byte blocks for the code tests: filled, pseudo-random and written in hex.
#ifndef TESTS_CODES_CODE_TEST_DATA_H
#define TESTS_CODES_CODE_TEST_DATA_H

#include "platform/types.h"

#include <cctype>
#include <string>
#include <vector>

namespace codetest {

typedef std::vector<u8> Bytes;

inline Bytes Fill(u32 n, u8 v) { return Bytes(n, v); }

inline Bytes Random(u32 n, u32 seed)
{
    Bytes b(n);
    for (u32 i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        b[i] = static_cast<u8>(seed >> 16);
    }
    return b;
}

// "C4 DF 23 .." (any separators) as bytes.
inline Bytes Hex(const char* text)
{
    Bytes out;
    std::string digits;
    for (const char* p = text; *p; p++) {
        if (isxdigit(static_cast<unsigned char>(*p)))
            digits += *p;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<u8>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

} // namespace codetest

#endif
