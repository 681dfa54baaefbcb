// The chip's deterministic randomness: seeded bad blocks, bit-flip and extra-zero positions.
// The same seed gives the same choices on every build and byte order.
#ifndef SIM_NAND_CHIP_RANDOM_H
#define SIM_NAND_CHIP_RANDOM_H

#include "platform/types.h"

namespace sim {

class ChipRandom {
public:
    explicit ChipRandom(u64 seed) : m_state(seed) {}
    u64 Next()
    {
        u64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform enough for fault placement: n is small next to 2^64.
    u64 Below(u64 n) { return n ? Next() % n : 0; }

private:
    u64 m_state;
};

struct FaultRule;

// Inverts the rule's bits in its column range of the page (at most every bit there), at
// positions chosen by the seed and the page's row, so that a page always flips at the same
// places.
void FlipBits(u8* page, const FaultRule& rule, u32 row);

} // namespace sim

#endif
