// Binary BCH encoding over GF(2^m), written once for every BCH code of the schemes. A code is
// a small const record: the field, t, the order in which a message byte's bits enter the
// division and how the parity bits are laid into bytes. BchEncoder builds the generator
// (the least common multiple of the minimal polynomials of alpha^1 .. alpha^2t) and a
// remainder table once, into storage its owner provides (a static array sized by
// BchTableWords), and then divides four message bytes per step without allocating. Anything
// else a scheme's code does (complemented or reversed input, extra bytes after a sector, the
// output's placement or zero fill) stays in the scheme's own small function on top.
//
// Polynomial view: the message bits, in the code's bit order, are the coefficients of M(x)
// from the highest down; the parity is r(x) = M(x) x^D mod g(x), D = deg g, r_k the
// coefficient of x^k. The parity bytes are a stream of bits cut into bytes:
//   parityOrder    BCH_HIGH_FIRST: the stream is r_(D-1), r_(D-2), .. r_0;
//                  BCH_LOW_FIRST:  the stream is r_0, r_1, .. r_(D-1);
//   parityBitOrder BCH_MSB_FIRST:  stream bit 8e + s is bit 7 - s of byte e;
//                  BCH_LSB_FIRST:  stream bit 8e + s is bit s of byte e;
// with zeros after the last parity bit up to the end of byte (D + 7) / 8 - 1.
//
// A typical layer (13 bytes per 512-byte sector, MSB first throughout):
//     static const BchCode_T kCode = {{13, 0x201B}, 8, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
//     static const BchEncoder& Bch8() {
//         static u64 table[BchTableWords(13 * 8)];
//         static const BchEncoder e(kCode, table, sizeof table); return e; }
//     void bch_ecc(const u8* sector, u8* parity) { Bch8().Encode(sector, 512, parity); }
#ifndef CODES_BCH_H
#define CODES_BCH_H

#include "codes/GaloisField.h"

enum BchBitOrder_E {
    BCH_MSB_FIRST = 0, // bit 7 of a byte first (the higher coefficient)
    BCH_LSB_FIRST = 1  // bit 0 of a byte first
};

enum BchParityOrder_E {
    BCH_HIGH_FIRST = 0, // the parity stream starts with the highest remainder coefficient
    BCH_LOW_FIRST = 1   // the parity stream starts with r_0
};

struct BchCode_T {
    GfField_T field;   // m and the field polynomial (alpha = x)
    u32 t;             // correctable bits
    u8 msgBitOrder;    // BchBitOrder_E
    u8 parityOrder;    // BchParityOrder_E
    u8 parityBitOrder; // BchBitOrder_E
};

// The largest generator degree the cores hold (m t up to 576: t = 40 over GF(2^14), t = 16
// over GF(2^15)).
const u32 kBchMaxParityBits = 576;
const u32 kBchMaxWords = kBchMaxParityBits / 64;

// Words of table storage an encoder needs for a generator of degree parityBits at most (m t
// is always enough): four 256-row tables of (parityBits + 63) / 64 words.
constexpr u32 BchTableWords(u32 parityBits) { return 4 * 256 * ((parityBits + 63) / 64); }

// The generator of the t-error-correcting binary BCH code of the field: the product of the
// distinct minimal polynomials of alpha^1 .. alpha^2t. Bit i of the result (words[i / 64] bit
// i % 64) is the coefficient of x^i; words[0 .. maxWords - 1] are written. Returns the degree,
// or 0 when the field polynomial is not irreducible of degree m or the generator does not fit
// (degree above kBchMaxParityBits or above 64 maxWords - 1).
u32 BchGeneratorBuild(const GfField_T& field, u32 t, u64* words, u32 maxWords);

// The division register of one message in progress.
struct BchState {
    u64 w[kBchMaxWords];
};

class BchEncoder {
public:
    // Builds the generator and the tables into table[0 .. BchTableWords(D) - 1]. A code the
    // cores cannot hold, or storage too small, leaves the encoder not ready: it then writes
    // nothing.
    BchEncoder(const BchCode_T& code, u64* table, u32 tableBytes);
    // Not ready until Build.
    BchEncoder();
    // Builds the encoder again, for this code, into this storage (a layer whose t comes with
    // each call keeps one encoder and rebuilds it when t changes). Returns Ready().
    bool Build(const BchCode_T& code, u64* table, u32 tableBytes);

    bool Ready() const { return m_table_p != 0; }
    const BchCode_T& Code() const { return m_code; }
    u32 ParityBits() const { return m_parity_bits; }
    u32 ParityBytes() const { return (m_parity_bits + 7) / 8; }
    // Coefficient (0 or 1) of x^i of the generator, i = 0 .. ParityBits().
    u32 GeneratorCoeff(u32 i) const;

    // The whole message at once: ParityBytes() bytes into parity.
    void Encode(const u8* data, u32 bytes, u8* parity) const;

    // The same in pieces: Begin, then Update (whole bytes) and UpdateBits (the first bits
    // bits of data in the code's bit order: with BCH_MSB_FIRST the upper bits of a last
    // partial byte, with BCH_LSB_FIRST its lower bits) in message order, then Finish.
    void Begin(BchState& s) const;
    void Update(BchState& s, const u8* data, u32 bytes) const;
    // count bytes of one value, as Update of that many copies (the erased tail of a short
    // sector, the spare bytes a code counts as 0xFF).
    void UpdateFill(BchState& s, u8 value, u32 count) const;
    void UpdateBits(BchState& s, const u8* data, u32 bits) const;
    void Finish(const BchState& s, u8* parity) const;
    // r_i of the remainder so far, for a layer whose packing is none of the above.
    u32 RemainderCoeff(const BchState& s, u32 i) const;

private:
    BchEncoder(const BchEncoder&);
    BchEncoder& operator=(const BchEncoder&);

    void UpdateBytes(BchState& s, const u8* data, u32 bytes) const;
    void Bit(BchState& s, u32 bit) const;

    BchCode_T m_code;
    u32 m_parity_bits;           // D
    u32 m_words;                 // register words, (D + 63) / 64
    u64 m_gen[kBchMaxWords + 1]; // generator, bit i = x^i
    u64 m_low[kBchMaxWords];     // generator less x^D, aligned to the register's top
    const u64* m_table_p;        // four tables of 256 rows of m_words words
};

#endif
