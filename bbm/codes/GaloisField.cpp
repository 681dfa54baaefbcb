// GF(2^m) arithmetic: bit-by-bit products and the two table forms of the field.
#include "codes/GaloisField.h"

#include <new>

namespace {

// Index m: the polynomial of GF(2^m), bit m set; 0 and 1 have none.
const u32 kPrimitivePoly[17] = {
    0,      0,      0x7,    0xB,    0x13,   0x25,   0x43,   0x89,   0x11D,
    0x211,  0x409,  0x805,  0x1053, 0x201B, 0x4443, 0x8003, 0x1100B,
};

} // namespace

// The index is checked against the table's own length of 17, so a degree of 17 or more gives 0
// instead of a read past the end.
u32 GfPrimitivePoly(u32 m)
{
    return m < sizeof kPrimitivePoly / sizeof kPrimitivePoly[0] ? kPrimitivePoly[m] : 0;
}

// Counts the right shifts until nothing is left: 0x409 takes ten to reach 1 and gives 10.
u32 GfOrder(u32 x)
{
    u32 order = 0;
    while (x >>= 1)
        order++;
    return order;
}

u32 GfMultiply(u32 a, u32 b, u32 poly)
{
    u32 p = 0;
    // Only 16 bits of a are used, so for b below 2^16 the largest shift of 15 keeps the product
    // within 32 bits.
    const u32 low = a & 0xFFFF;
    for (u32 i = 0; i < 16; i++) {
        if ((low >> i) & 1)
            p ^= b << i;
    }
    const u32 degree = GfOrder(poly);
    if (poly == 0 || GfOrder(p) < degree)
        return p;
    // Works from the top down because each XOR can set bits below j. For 2 * 4 with poly 0xB, p is
    // 8 and bit 3 is cleared by 8 ^ 0xB = 3.
    for (u32 j = GfOrder(p); j >= degree; j--) {
        if ((p >> j) & 1)
            p ^= poly << (j - degree);
        // j is unsigned: decrementing it past 0 would wrap and the loop would not end when the
        // degree is 0.
        if (j == 0)
            break;
    }
    return p;
}

u32 GfPower(u32 e, u32 poly)
{
    u32 result = 1;
    u32 square = 2;
    // square holds alpha^(2^k) at bit k of e. For e = 5, result takes alpha, then alpha^4, giving
    // alpha^5.
    while (e != 0) {
        if (e & 1)
            result = GfMultiply(result, square, poly);
        square = GfMultiply(square, square, poly);
        e >>= 1;
    }
    return result;
}

BinaryGaloisField::BinaryGaloisField(u32 m)
    : m_primitive_poly(0), m_generator(2), m_elements(0), m_element_list(), m_power(), m_log()
{
    // The clamp keeps the shift defined for a huge m; 2^31 is then rejected by the size test
    // below.
    const u32 q = 1u << (m < 31 ? m : 31);
    if (m < 2 || q > kMaxElements)
        return;
    m_primitive_poly = GfPrimitivePoly(m);
    m_elements = q;
    for (u32 i = 0; i < q; i++)
        m_element_list[i] = static_cast<u16>(i);
    m_power[0] = 1;
    m_log[0] = 1;
    // For m = 3 the powers run 1, 2, 4, 3, 6, 7, 5, 1, so the last step rewrites the log of 1 as
    // 7.
    for (u32 i = 1; i < q; i++) {
        m_power[i] = static_cast<u16>(Multiply(m_power[i - 1], m_generator));
        m_log[m_power[i]] = static_cast<u16>(i);
    }
}

u32 BinaryGaloisField::AlphaFromIndex(u32 i) const
{
    // In an empty field m_elements - 1 would wrap to 0xFFFFFFFF and let i run past the table.
    if (m_elements < 2)
        return 0;
    return m_power[i % (m_elements - 1)];
}

namespace gfheap {

BinaryGaloisField::BinaryGaloisField(u32 m)
    : m_primitive_poly(0), m_generator(2), m_elements(0), m_element_list_p(0), m_power_p(0), m_log_p(0)
{
    if (m < 2 || m > 16)
        return;
    const u32 q = 1u << m;
    m_element_list_p = new (std::nothrow) u32[q];
    // Kept in a local until the tables are filled, since Ready() tests m_power_p; on failure it
    // therefore needs its own delete[].
    u32* power = new (std::nothrow) u32[q];
    m_log_p = new (std::nothrow) u32[q];
    if (m_element_list_p == 0 || power == 0 || m_log_p == 0) {
        delete[] power;
        Release();
        return;
    }
    m_primitive_poly = GfPrimitivePoly(m);
    m_elements = q;
    for (u32 i = 0; i < q; i++) {
        m_element_list_p[i] = i;
        m_log_p[i] = 0;
    }
    power[0] = 1;
    m_log_p[0] = 1;
    for (u32 i = 1; i < q; i++) {
        power[i] = GfMultiply(power[i - 1], m_generator, m_primitive_poly);
        m_log_p[power[i]] = i;
    }
    m_power_p = power;
}

BinaryGaloisField::~BinaryGaloisField()
{
    Release();
}

// Clearing the pointers lets the destructor run this again after a failed set-up without freeing
// twice.
void BinaryGaloisField::Release()
{
    delete[] m_element_list_p;
    delete[] m_power_p;
    delete[] m_log_p;
    m_element_list_p = 0;
    m_power_p = 0;
    m_log_p = 0;
    m_elements = 0;
    m_primitive_poly = 0;
}

BinaryGaloisFieldElement BinaryGaloisField::AlphaFromIndex(u32 i) const
{
    if (!Ready() || m_elements < 2)
        return BinaryGaloisFieldElement(0);
    return BinaryGaloisFieldElement(static_cast<int>(m_power_p[i % (m_elements - 1)]));
}

} // namespace gfheap
