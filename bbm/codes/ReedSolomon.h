// Systematic Reed-Solomon encoding over GF(2^m), written once for every Reed-Solomon code of
// the schemes. A code is a small const record (field, parity symbols, first generator root);
// RsEncoder builds the generator and a table of its multiples once, into storage its owner
// provides (a static array, sized by RsTableWords), and then computes the parity of any
// number of message symbols without allocating. How a scheme turns its bytes into symbols
// (one byte per symbol, complemented or not, or a bit stream cut into m-bit symbols) and how
// it packs and places the parity stays in the scheme's own small function on top.
//
// Polynomial view: message symbols s_0 .. s_(N-1), s_0 the highest coefficient, M(x) =
// s_0 x^(N-1) + ... + s_(N-1); the parity is R(x) = M(x) x^nroots mod g(x) with
// g(x) = (x + alpha^r0)(x + alpha^(r0 + 1)) ... (x + alpha^(r0 + nroots - 1)), R_k the
// coefficient of x^k.
//
// A typical layer, one code word per 512 data bytes, each byte a symbol:
//     static const RsCode_T kCode = {{10, 0x409}, 8, 1};
//     const RsEncoder& Rs() { static u64 t[RsTableWords(10, 8)]; static const RsEncoder e(kCode, t, sizeof t); return e; }
//     RsState s; Rs().Begin(s); Rs().PutBytes(s, data, 512, 0x00);
//     u16 r[8]; Rs().Parity(s, r); RsPackSymbols(r, 8, 10, false, 0x00, out);
#ifndef CODES_REED_SOLOMON_H
#define CODES_REED_SOLOMON_H

#include "codes/GaloisField.h"

struct RsCode_T {
    GfField_T field; // symbol width m (2..16) and field polynomial
    u32 nroots;      // parity symbols, 1 .. kRsMaxRoots
    u32 firstRoot;   // exponent of the generator's first root (1 for alpha^1 .. alpha^nroots)
};

const u32 kRsMaxRoots = 16;

// Words of table storage an encoder of the code needs: one row of 16-bit cells per field
// element.
constexpr u32 RsTableWords(u32 m, u32 nroots) { return (1u << m) * ((nroots + 3) / 4); }

// The division register of one code word in progress: one 16-bit cell per parity symbol, the
// highest-degree cell in the top bits of w[0].
struct RsState {
    u64 w[kRsMaxRoots / 4];
};

class RsEncoder {
public:
    // Builds the generator and the table into table[0 .. RsTableWords - 1]. A code outside
    // the limits or storage too small leaves the encoder not ready: it then gives zero parity.
    RsEncoder(const RsCode_T& code, u64* table, u32 tableBytes);

    bool Ready() const { return m_table_p != 0; }
    const RsCode_T& Code() const { return m_code; }
    // g_k, the coefficient of x^k of the generator (g_nroots = 1).
    u32 Generator(u32 k) const { return k <= m_code.nroots && k <= kRsMaxRoots ? m_gen[k] : 0; }

    void Begin(RsState& s) const;
    // One message symbol (below 2^m), the next lower coefficient.
    void PutSymbol(RsState& s, u32 symbol) const;
    void PutSymbols(RsState& s, const u16* symbols, u32 count) const;
    // count symbols, each a byte XOR xorMask.
    void PutBytes(RsState& s, const u8* data, u32 count, u8 xorMask) const;
    // The bits of data XOR xorMask as one stream, least significant bit of each byte first,
    // cut into m-bit symbols, stream bit m*j the least significant bit of symbol j; a last
    // symbol with fewer than m bits has its upper bits 0. bits may be any count.
    void PutBitStream(RsState& s, const u8* data, u32 bits, u8 xorMask) const;
    // parity[k] = R_k, k = 0 .. nroots - 1.
    void Parity(const RsState& s, u16* parity) const;

private:
    RsEncoder(const RsEncoder&);
    RsEncoder& operator=(const RsEncoder&);

    RsCode_T m_code;
    u32 m_words; // register and table-row words
    u32 m_mask;  // 2^m - 1
    u32 m_gen[kRsMaxRoots + 1];
    const u64* m_table_p;
};

// Packs count symbols of m bits into one bit stream, least significant bit of each symbol
// first and each byte filled from its least significant bit: symbols[0] first, or
// symbols[count - 1] first when highestFirst. Writes (count * m + 7) / 8 bytes, each XOR
// xorMask; the bits after the last symbol are 0 before the mask.
void RsPackSymbols(const u16* symbols, u32 count, u32 m, bool highestFirst, u8 xorMask, u8* out);

// The encoder of the code several layers share: GF(2^10) with x^10 + x^3 + 1, eight parity
// symbols, generator roots alpha^1 .. alpha^8. Built once, on first use, with its table in
// static storage.
const RsEncoder& RsGf1024EightRootsEncoder();

// The Reed-Solomon parity of the partition schemes' bad-block map pages: GF(2^10) with
// x^10 + x^3 + 1, n = 520, k = 512, t = 4 (eight parity symbols, generator roots alpha^1 ..
// alpha^8). Each of the 512 data bytes is one symbol, data[0] the coefficient of x^519;
// nothing is complemented; R0 .. R7 are packed least significant bit first into 10 bytes,
// R0 first. The object embeds its field and builds its generator from it, as the map
// schemes hold it; the parity itself comes from the shared table-driven encoder.
class ReedSolomonECC {
public:
    ReedSolomonECC();

    // parity[0 .. 9] for data[0 .. 511].
    void Encode(const u8* data, u8* parity) const;
    // Whether parity[0 .. 9] is the parity of data[0 .. 511]. A block is checked, never
    // corrected.
    bool Check(const u8* data, const u8* parity) const;

    u32 m_n;     // 520 symbols
    u32 m_k;     // 512 symbols
    u32 m_t;     // 4 correctable symbols
    u32 m_g[9];  // g0 .. g8, g8 = 1
    BinaryGaloisField m_field;
};

#endif
