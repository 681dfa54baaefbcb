// The FlashFX block-map code: its vectors, its stored bytes against the shared generator's
// packing, and a reading of its definition (the column table, the accumulators and the merge
// of their nibbles) over random data of several lengths.
#include "ffx-mtk/DclEccGenerate.h"

#include "codes/HammingParity.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

typedef std::vector<u8> Bytes;

Bytes Sector(u8 fill, int byte = -1, int bit = 0, u32 size = 512)
{
    Bytes s(size, fill);
    if (byte >= 0)
        s[static_cast<size_t>(byte)] = static_cast<u8>(s[static_cast<size_t>(byte)] ^ (1u << bit));
    return s;
}

Bytes Random(u32 seed, u32 size)
{
    Bytes s(size);
    for (u8& b : s) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<u8>(seed >> 16);
    }
    return s;
}

Bytes Stored(const Bytes& sector)
{
    Bytes out(DCL_ECC_CODE_BYTES);
    DclEccSectorBytes(sector.data(), out.data());
    return out;
}

// The code as its definition computes it, byte by byte.
u32 Reference(const Bytes& data)
{
    u32 even = 0xFFFFFFFF, odd = 0xFFFFFFFF, col = 0xFF;
    for (u32 i = 0; i < data.size(); i++) {
        const u8 t = ECC_CP_TABLE[data[i]];
        col ^= t;
        if (t & 0x40) {
            odd ^= i;
            even ^= ~i;
        }
    }
    u32 v = 0;
    for (int nibble = 3; nibble >= 0; nibble--)
        v = (v << 8) | merge[(even >> (4 * nibble)) & 0xF] | (merge[(odd >> (4 * nibble)) & 0xF] << 1);
    return (v << 6) | (col & 0x3F);
}

TEST(DclEcc, Tables)
{
    EXPECT_EQ(0x55, ECC_CP_TABLE[0x01]);
    EXPECT_EQ(0x56, ECC_CP_TABLE[0x02]);
    EXPECT_EQ(0x00, ECC_CP_TABLE[0xFF]);
    EXPECT_EQ(0x00, ECC_CP_TABLE[0x00]);
    EXPECT_EQ(0x6A, ECC_CP_TABLE[0x80]); // CP1, CP3, CP5 and odd parity
    const u8 spread[16] = {0x00, 0x01, 0x04, 0x05, 0x10, 0x11, 0x14, 0x15,
                           0x40, 0x41, 0x44, 0x45, 0x50, 0x51, 0x54, 0x55};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(spread[i], merge[i]) << i;
}

TEST(DclEcc, Vectors)
{
    const struct {
        const char* what;
        Bytes data;
        u32 code;
        Bytes stored;
    } cases[] = {
        {"erased", Sector(0xFF), 0xFFFFFFFF, {0xFF, 0xFF, 0xFF}},
        {"zeros", Sector(0x00), 0xFFFFFFFF, {0xFF, 0xFF, 0xFF}},
        // Address 0, bit 0: every even line and column parity and P are 1.
        {"bit 0 of byte 0", Sector(0x00, 0, 0), 0xAAAAAAAA, {0xAA, 0xAA, 0xAB}},
        // Address 511, bit 7: every odd line and column parity and P are 1.
        {"bit 7 of byte 511", Sector(0x00, 511, 7), 0xAA555555, {0x55, 0x55, 0x57}},
        // Address 256 sets LP17 only among the upper lines; LP16 and LP17 are not stored.
        {"bit 0 of byte 256", Sector(0x00, 256, 0), 0xAA6AAAAA, {0xAA, 0xAA, 0xAB}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.code, DclEccGenerate(c.data.data(), static_cast<u32>(c.data.size())));
        EXPECT_EQ(c.stored, Stored(c.data));
    }
}

TEST(DclEcc, MatchesItsDefinitionOverRandomData)
{
    for (u32 size : {1u, 3u, 256u, 511u, 512u, 1000u, 2048u}) {
        for (u32 seed = 1; seed <= 20; seed++) {
            const Bytes d = Random(seed * 977 + size, size);
            ASSERT_EQ(Reference(d), DclEccGenerate(d.data(), size)) << "size " << size << " seed " << seed;
        }
    }
}

// The stored bytes are the shared generator's complemented line bytes, low half second, and
// its complemented column parities above two 1 bits.
TEST(DclEcc, StoredBytesAreTheSharedPackingComplemented)
{
    for (u32 seed = 1; seed <= 50; seed++) {
        const Bytes d = Random(seed, 512);
        EccGen3(d.data(), true);
        const Bytes expected = {ecc_gen[1], ecc_gen[0], static_cast<u8>((ecc_gen[2] & 0xFC) | 3)};
        ASSERT_EQ(expected, Stored(d)) << "seed " << seed;
    }
}

} // namespace
