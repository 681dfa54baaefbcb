// GF(2^m) arithmetic: the field tables of both forms, the bit-by-bit product against the
// tables, and the primitive polynomial table (alpha must run through every non-zero element).
#include "codes/GaloisField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks GF(2^m) arithmetic by comparing separate routes to the same result: the tables held
// inside the object, their gfheap counterparts, and the free functions that work from the
// polynomial alone. Literal values pin the field as well, since two routes could agree on a wrong
// one. Each test builds its own fields, so the tests can run in any order.
TEST(GaloisField, MapFieldValues)
{
    const BinaryGaloisField f(10);
    EXPECT_EQ(f.m_primitive_poly, 0x409u);
    EXPECT_EQ(f.m_generator, 2u);
    EXPECT_EQ(f.m_elements, 1024u);
    EXPECT_EQ(f.AlphaFromIndex(1023), 1u);
    // 516 is the inverse of alpha: doubled it is 0x408, and XOR 0x409 leaves 1.
    EXPECT_EQ(f.AlphaFromIndex(1022), 516u);
    EXPECT_EQ(f.AlphaFromIndex(1), 2u);
    EXPECT_EQ(f.AlphaFromIndex(10), 0x9u); // x^10 = x^3 + 1
    EXPECT_EQ(f.AlphaFromIndex(1023 + 5), f.AlphaFromIndex(5));
    EXPECT_EQ(BinaryGaloisField::Order(0x409), 10u);
    EXPECT_EQ(BinaryGaloisField::Order(0), 0u);
    EXPECT_EQ(BinaryGaloisField::Order(1), 0u);
    EXPECT_EQ(BinaryGaloisField::Order(0x80000000u), 31u);
    EXPECT_EQ(f.m_log[1], 1023u) << "filled while the power table is built";
    // Zero has no logarithm. Its entry of 1 leads to alpha^1 = 2, not back to 0, so the round trip
    // below starts at 2.
    EXPECT_EQ(f.m_log[0], 1u);
    for (u32 i = 0; i < 1024; i++) {
        ASSERT_EQ(f.m_element_list[i], i);
        ASSERT_EQ(f.m_power[i], GfPower(i, 0x409)) << i;
        if (i >= 2) {
            ASSERT_EQ(f.m_power[f.m_log[i]], i) << i;
        }
    }
    const BinaryGaloisField copy(f);
    EXPECT_EQ(0, memcmp(&copy, &f, sizeof f)) << "copied whole";
}

TEST(GaloisField, ProductAgreesWithTheTables)
{
    for (u32 m = 2; m <= 10; m++) {
        SCOPED_TRACE(m);
        const BinaryGaloisField f(m);
        const u32 q = f.m_elements;
        // Up to m = 7 every pair is tried. Above that the strides thin them out: m = 10 takes 147
        // * 205 = 30135 products instead of 1048576.
        for (u32 a = 0; a < q; a += (m > 7 ? 7 : 1)) {
            for (u32 b = 0; b < q; b += (m > 7 ? 5 : 1)) {
                // The logs can add up to more than q - 1, so this relies on AlphaFromIndex
                // wrapping the index. Zero is split off because its log entry is no exponent.
                const u32 expect = (a == 0 || b == 0) ? 0 : f.AlphaFromIndex(f.m_log[a] + f.m_log[b]);
                ASSERT_EQ(f.Multiply(a, b), expect) << a << " * " << b;
            }
        }
    }
}

TEST(GaloisField, EveryTablePolynomialIsPrimitive)
{
    for (u32 m = 2; m <= 16; m++) {
        SCOPED_TRACE(m);
        const gfheap::BinaryGaloisField f(m);
        ASSERT_TRUE(f.Ready());
        ASSERT_EQ(f.m_primitive_poly, GfPrimitivePoly(m));
        ASSERT_EQ(GfOrder(f.m_primitive_poly), m);
        const u32 q = f.m_elements;
        std::vector<bool> seen(q, false);
        // These are q - 1 distinct non-zero values below q, so every non-zero element turns up
        // once. Index q - 1 is left out because the cycle closes there with 1.
        for (u32 i = 0; i + 1 < q; i++) {
            const u32 v = f.m_power_p[i];
            ASSERT_TRUE(v != 0 && v < q && !seen[v]) << "alpha^" << i << " repeats";
            seen[v] = true;
        }
        EXPECT_EQ(f.m_power_p[q - 1], 1u);
    }
    EXPECT_EQ(GfPrimitivePoly(0), 0u);
    EXPECT_EQ(GfPrimitivePoly(1), 0u);
    EXPECT_EQ(GfPrimitivePoly(17), 0u);
    // The loop above would accept any primitive polynomial of the right degree; these literals fix
    // which one is used.
    const u32 table[][2] = {{9, 0x211}, {10, 0x409}, {11, 0x805}, {12, 0x1053}, {13, 0x201B}, {14, 0x4443}};
    for (const auto& row : table)
        EXPECT_EQ(GfPrimitivePoly(row[0]), row[1]);
}

TEST(GaloisField, HeapFormMatchesTheEmbeddedForm)
{
    const BinaryGaloisField e(10);
    const gfheap::BinaryGaloisField h(10);
    ASSERT_TRUE(h.Ready());
    EXPECT_EQ(h.m_primitive_poly, e.m_primitive_poly);
    EXPECT_EQ(h.m_generator, 2u);
    EXPECT_EQ(h.m_elements, 1024u);
    for (u32 i = 0; i < 1024; i++) {
        ASSERT_EQ(h.m_element_list_p[i], e.m_element_list[i]);
        ASSERT_EQ(h.m_power_p[i], e.m_power[i]);
        ASSERT_EQ(h.m_log_p[i], e.m_log[i]);
    }
    EXPECT_EQ(h.AlphaFromIndex(1022).m_value, 516);
    const BinaryGaloisFieldElement a(0x3A), b(0x1FE);
    const BinaryGaloisFieldElement p = h.Multiply(a, b);
    EXPECT_EQ(static_cast<u32>(p.m_value), e.Multiply(0x3A, 0x1FE));
    const BinaryGaloisFieldElement copy(p);
    EXPECT_EQ(copy.m_value, p.m_value);
    EXPECT_EQ(BinaryGaloisFieldElement(0x409).Order(), 10u);
    EXPECT_EQ(BinaryGaloisFieldElement(1).Order(), 0u);
}

TEST(GaloisField, DegreesOutsideTheTablesGiveAnEmptyField)
{
    const BinaryGaloisField big(11); // the embedded tables hold 1024 entries
    EXPECT_EQ(big.m_elements, 0u);
    EXPECT_EQ(big.AlphaFromIndex(5), 0u);
    const BinaryGaloisField tiny(1);
    EXPECT_EQ(tiny.m_elements, 0u);
    const gfheap::BinaryGaloisField none(17);
    EXPECT_FALSE(none.Ready());
    EXPECT_EQ(none.AlphaFromIndex(3).m_value, 0);
}

TEST(GaloisField, PowerAndProductOfWideFields)
{
    // x^15 + x + 1: alpha^15 = x + 1, alpha^32766 = x^14 + 1 (alpha^-1).
    EXPECT_EQ(GfPower(15, 0x8003), 3u);
    EXPECT_EQ(GfPower(32766, 0x8003), 16385u);
    // 0x4001 * 2 = 0x8002, and XOR 0x8003 leaves 1.
    EXPECT_EQ(GfMultiply(GfPower(32766, 0x8003), 2, 0x8003), 1u);
    // 13 bits: alpha^13 = x^4 + x^3 + x + 1.
    EXPECT_EQ(GfPower(13, 0x201B), 0x1Bu);
    EXPECT_EQ(GfPower(8191, 0x201B), 1u);
    EXPECT_EQ(GfPower(0, 0x201B), 1u);
}

} // namespace
