// The i.MX controller Hamming codes, on the shared Hamming parity set.
#include "gmpf/ImxHammingEcc.h"

#include "codes/HammingParity.h"

// Packs the shared Hamming parities into the two i.MX codes and stores them bytewise; parity_code
// stands apart and splits a single byte into its bits and their parity.
void parity_code(char byte, int* out)
{
    const u32 b = static_cast<u8>(byte);
    int parity = 0;
    for (u32 k = 0; k < 8; k++) {
        out[k] = static_cast<int>((b >> k) & 1);
        parity ^= out[k];
    }
    out[8] = parity;
}

int make_ecc_512byte(const u8* data)
{
    HammingParity h;
    h.Compute(data, 512);
    const u32 low = (h.lp >> 2) & 0xFF;
    const u32 mid = (h.lp >> 10) & 0xFF;
    const u32 high = (h.LP(1) << 7) | (h.LP(0) << 6) | (h.cp & 0x3F);
    // The mask clears the top byte that the complement sets.
    return static_cast<int>(~(high << 16 | mid << 8 | low) & 0xFFFFFF);
}

int make_ecc_3byte(const u8* data)
{
    HammingParity h;
    h.Compute(data, 3);
    const u32 low = (static_cast<u32>(h.cp & 0x3F) << 2) | (h.LP(3) << 1) | h.LP(2);
    const u32 high = (h.LP(1) << 1) | h.LP(0);
    return static_cast<int>(~(high << 8 | low) & 0x3FF);
}

void ImxEccStore(int value, u8* out, u32 bytes)
{
    // Bytes leave from the low end: 0x3FF stored in two bytes becomes FF 03.
    const u32 v = static_cast<u32>(value);
    for (u32 i = 0; i < bytes; i++)
        out[i] = static_cast<u8>(v >> (8 * i));
}
