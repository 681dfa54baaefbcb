// Arithmetic in the binary extension fields GF(2^m) that the schemes' codes are built on.
// An element is a polynomial over GF(2) of degree below m held as an integer (bit k = the
// coefficient of x^k); the field is defined by a primitive polynomial with bit m set, and
// alpha = x (the element 2) generates it.
//
// Two layers:
//   - free functions that compute products bit by bit (GfMultiply, GfPower): enough for
//     building a code's generator once, and valid for any m up to 16;
//   - BinaryGaloisField, the field with its power and log tables, in two forms: the
//     embedded form (tables inside the object, m up to 10) and the heap form (gfheap::, tables
//     taken from the heap, any m up to 16), with BinaryGaloisFieldElement for the latter.
// The encoders (ReedSolomon.h, Bch.h) take the field as a GfField_T record and build their
// own tables once; they do not need a BinaryGaloisField object.
#ifndef CODES_GALOIS_FIELD_H
#define CODES_GALOIS_FIELD_H

#include "platform/types.h"

// A field as the encoders take it: degree and defining polynomial (bit m set).
struct GfField_T {
    u32 m;
    u32 poly;
};

// The field's usual primitive polynomial for degree m (2..16), bit m set; 0 for other m.
// m = 9: 0x211, 10: 0x409, 12: 0x1053, 13: 0x201B, 14: 0x4443, ...
u32 GfPrimitivePoly(u32 m);

// Degree of x as a polynomial: the index of its highest set bit (31 when bit 31 is set); 0
// for 0 and for 1.
u32 GfOrder(u32 x);

// The product of a and b reduced modulo poly: the carry-less product of the low 16 bits of a
// with b, then, from its degree down to the polynomial's, each set bit j cleared by
// poly << (j - degree). a and b are elements of the field (below 2^m).
u32 GfMultiply(u32 a, u32 b, u32 poly);

// alpha^e in the field of poly (alpha = x), by squaring and multiplying; alpha^0 = 1.
u32 GfPower(u32 e, u32 poly);

// The field with its tables, embedded in the object (m up to 10: 1024 entries per table).
// Tables as the partition schemes' map pages use them:
//   element list  entry i = i
//   power         entry i = alpha^i for i = 0 .. q - 1 (entry q - 1 is 1 again)
//   log           entry e = the i with alpha^i = e, filled while the power table is built:
//                 the entry for 1 ends as q - 1, the entry for 0 is 1 and has no meaning.
// Products are computed bit by bit (GfMultiply), not through the tables. The object is
// copied whole by its copy constructor. A degree outside 2..10 sets up an empty field
// (no elements, no polynomial): every product and power is then 0.
class BinaryGaloisField {
public:
    static const u32 kMaxElements = 1024;

    explicit BinaryGaloisField(u32 m);

    u32 Multiply(u32 a, u32 b) const { return GfMultiply(a, b, m_primitive_poly); }
    // power[i mod (q - 1)].
    u32 AlphaFromIndex(u32 i) const;
    static u32 Order(u32 x) { return GfOrder(x); }

    u32 m_primitive_poly; // bit m set (0x409 for m = 10)
    u32 m_generator;      // 2, the polynomial x
    u32 m_elements;       // q = 2^m
    u16 m_element_list[kMaxElements];
    u16 m_power[kMaxElements];
    u16 m_log[kMaxElements];
};

// One element of the heap-table field: an int value.
class BinaryGaloisFieldElement {
public:
    BinaryGaloisFieldElement(int value = 0) : m_value(value) {}
    BinaryGaloisFieldElement(const BinaryGaloisFieldElement& other) : m_value(other.m_value) {}
    BinaryGaloisFieldElement& operator=(const BinaryGaloisFieldElement& other)
    {
        m_value = other.m_value;
        return *this;
    }
    ~BinaryGaloisFieldElement() {}

    // Degree of the value as a polynomial (GfOrder).
    u32 Order() const { return GfOrder(static_cast<u32>(m_value)); }

    int m_value;
};

namespace gfheap {

// The same field with its three tables (32-bit entries, same meaning and set-up as the
// embedded form) taken from the heap, for any m from 2 to 16. When a table cannot be had,
// or m is out of range, the field is empty (Ready() false, no elements) and its owner
// reports the failure; nothing reads a missing table. Not copyable: the tables belong to one
// object and go back to the heap with it.
class BinaryGaloisField {
public:
    explicit BinaryGaloisField(u32 m);
    ~BinaryGaloisField();

    bool Ready() const { return m_power_p != 0; }

    BinaryGaloisFieldElement Multiply(const BinaryGaloisFieldElement& a,
                                      const BinaryGaloisFieldElement& b) const
    {
        return BinaryGaloisFieldElement(static_cast<int>(
            GfMultiply(static_cast<u32>(a.m_value), static_cast<u32>(b.m_value), m_primitive_poly)));
    }
    BinaryGaloisFieldElement AlphaFromIndex(u32 i) const;

    u32 m_primitive_poly;
    u32 m_generator;
    u32 m_elements;
    u32* m_element_list_p;
    u32* m_power_p;
    u32* m_log_p;

private:
    BinaryGaloisField(const BinaryGaloisField&);
    BinaryGaloisField& operator=(const BinaryGaloisField&);
    void Release();
};

} // namespace gfheap

#endif
