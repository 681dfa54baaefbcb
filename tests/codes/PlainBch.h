// Binary BCH the slow way, from the definition, for the tests of the codes built on the core:
// the generator as the product of the minimal polynomials of alpha^1 .. alpha^2t, worked out
// with a field multiply of its own, and the remainder of M(x) x^D by it one message bit at a
// time.
#ifndef TESTS_CODES_PLAIN_BCH_H
#define TESTS_CODES_PLAIN_BCH_H

#include "platform/types.h"

#include <set>
#include <vector>

namespace codetest {

// a b in GF(2^m) with field polynomial poly (bit m set).
inline u32 PlainGfMultiply(u32 a, u32 b, u32 m, u32 poly)
{
    u32 r = 0;
    for (u32 i = 0; i < m; i++) {
        if ((b >> i) & 1)
            r ^= a;
        a <<= 1;
        if ((a >> m) & 1)
            a ^= poly;
    }
    return r;
}

// The generator's coefficients, lowest degree first: the product of the distinct minimal
// polynomials of alpha^1 .. alpha^2t, alpha a root of the field polynomial.
inline std::vector<int> PlainGenerator(u32 m, u32 poly, u32 t)
{
    const u32 n = (1u << m) - 1;
    std::vector<u32> power(n); // alpha^i
    power[0] = 1;
    for (u32 i = 1; i < n; i++)
        power[i] = PlainGfMultiply(power[i - 1], 2, m, poly);
    std::vector<int> g = {1};
    std::set<u32> done;
    for (u32 i = 1; i <= 2 * t; i++) {
        if (done.count(i % n))
            continue;
        // The minimal polynomial of alpha^i: the product of (x + alpha^j) over its coset.
        std::vector<u32> minimal = {1};
        for (u32 j = i % n; !done.count(j); j = (2 * j) % n) {
            done.insert(j);
            std::vector<u32> next(minimal.size() + 1, 0);
            for (size_t k = 0; k < minimal.size(); k++) {
                next[k + 1] ^= minimal[k];
                next[k] ^= PlainGfMultiply(minimal[k], power[j], m, poly);
            }
            minimal = next;
        }
        std::vector<int> product(g.size() + minimal.size() - 1, 0);
        for (size_t a = 0; a < g.size(); a++)
            for (size_t b = 0; b < minimal.size(); b++)
                product[a + b] ^= g[a] & static_cast<int>(minimal[b]);
        g = product;
    }
    return g;
}

// The remainder of M(x) x^D by g (coefficients lowest first), the message's coefficients
// given from the highest down; r[k] is the coefficient of x^k.
inline std::vector<int> PlainRemainder(const std::vector<int>& g, const std::vector<int>& messageBits)
{
    const size_t d = g.size() - 1;
    std::vector<int> r(d, 0);
    for (int bit : messageBits) {
        const int f = bit ^ r[d - 1];
        for (size_t k = d - 1; k > 0; k--)
            r[k] = r[k - 1] ^ (f & g[k]);
        r[0] = f & g[0];
    }
    return r;
}

// The bits of `bytes` in stored order, each byte most (or least) significant bit first.
inline std::vector<int> PlainBits(const std::vector<u8>& bytes, bool msbFirst)
{
    std::vector<int> out;
    for (u8 b : bytes)
        for (int i = 0; i < 8; i++)
            out.push_back(msbFirst ? (b >> (7 - i)) & 1 : (b >> i) & 1);
    return out;
}

// The remainder's coefficients taken from the highest or from the lowest, packed into bytes
// most or least significant bit first, zeros after the last.
inline std::vector<u8> PlainPack(const std::vector<int>& r, bool highFirst, bool msbFirst)
{
    const size_t d = r.size();
    std::vector<u8> out((d + 7) / 8, 0);
    for (size_t p = 0; p < d; p++) {
        const int v = highFirst ? r[d - 1 - p] : r[p];
        out[p / 8] = static_cast<u8>(out[p / 8] | (v << (msbFirst ? 7 - p % 8 : p % 8)));
    }
    return out;
}

} // namespace codetest

#endif
