// Table-driven Reed-Solomon encoder. The register keeps one parity symbol per 16-bit cell,
// four cells to a 64-bit word, the highest-degree cell on top; one message symbol shifts the
// register up by a cell and adds the table row of the feedback, which holds the feedback's
// products with every generator coefficient at once. All of it is arithmetic on values, so
// both byte orders give the same parity.
#include "codes/ReedSolomon.h"

namespace {

inline void Shift1(u64* w, u32 words)
{
    for (u32 j = 0; j + 1 < words; j++)
        w[j] = (w[j] << 16) | (w[j + 1] >> 48);
    w[words - 1] <<= 16;
}

const RsCode_T kGf1024EightRoots = {{10, 0x409}, 8, 1};

} // namespace

const RsEncoder& RsGf1024EightRootsEncoder()
{
    static u64 table[RsTableWords(10, 8)];
    static const RsEncoder encoder(kGf1024EightRoots, table, sizeof table);
    return encoder;
}

RsEncoder::RsEncoder(const RsCode_T& code, u64* table, u32 tableBytes)
    : m_code(code), m_words(0), m_mask(0), m_gen(), m_table_p(0)
{
    const u32 m = code.field.m;
    if (m < 2 || m > 16 || GfOrder(code.field.poly) != m || code.nroots < 1 || code.nroots > kRsMaxRoots ||
        table == 0)
        return;
    m_words = (code.nroots + 3) / 4;
    m_mask = (1u << m) - 1;
    if (tableBytes / sizeof(u64) < RsTableWords(m, code.nroots))
        return;

    // g(x) = product of (x + alpha^r), one root at a time.
    m_gen[0] = 1;
    for (u32 i = 0; i < code.nroots; i++) {
        const u32 root = GfPower(code.firstRoot + i, code.field.poly);
        m_gen[i + 1] = m_gen[i];
        for (u32 j = i; j > 0; j--)
            m_gen[j] = m_gen[j - 1] ^ GfMultiply(m_gen[j], root, code.field.poly);
        m_gen[0] = GfMultiply(m_gen[0], root, code.field.poly);
    }

    // Row f: cell L holds f * g(nroots - 1 - L). Rows are linear in f, so each row is the
    // row of f without its lowest set bit plus the row of that bit.
    const u32 q = 1u << m;
    for (u32 j = 0; j < m_words; j++)
        table[j] = 0;
    for (u32 b = 0; b < m; b++) {
        u64* row = table + (1u << b) * m_words;
        for (u32 j = 0; j < m_words; j++)
            row[j] = 0;
        for (u32 cell = 0; cell < code.nroots; cell++) {
            const u64 v = GfMultiply(1u << b, m_gen[code.nroots - 1 - cell], code.field.poly);
            row[cell / 4] |= v << (48 - 16 * (cell % 4));
        }
    }
    for (u32 f = 3; f < q; f++) {
        const u32 low = f & (0u - f);
        if (low == f)
            continue;
        const u64* a = table + (f ^ low) * m_words;
        const u64* c = table + low * m_words;
        u64* row = table + f * m_words;
        for (u32 j = 0; j < m_words; j++)
            row[j] = a[j] ^ c[j];
    }
    m_table_p = table;
}

void RsEncoder::Begin(RsState& s) const
{
    for (u32 j = 0; j < kRsMaxRoots / 4; j++)
        s.w[j] = 0;
}

void RsEncoder::PutSymbol(RsState& s, u32 symbol) const
{
    if (!Ready())
        return;
    const u32 f = ((s.w[0] >> 48) ^ symbol) & m_mask;
    Shift1(s.w, m_words);
    const u64* row = m_table_p + f * m_words;
    for (u32 j = 0; j < m_words; j++)
        s.w[j] ^= row[j];
}

void RsEncoder::PutSymbols(RsState& s, const u16* symbols, u32 count) const
{
    for (u32 i = 0; i < count; i++)
        PutSymbol(s, symbols[i]);
}

void RsEncoder::PutBytes(RsState& s, const u8* data, u32 count, u8 xorMask) const
{
    if (!Ready())
        return;
    if (m_words == 2) {
        // Eight parity symbols, the usual case: the register stays in two locals.
        u64 w0 = s.w[0];
        u64 w1 = s.w[1];
        for (u32 i = 0; i < count; i++) {
            const u32 f = static_cast<u32>(((w0 >> 48) ^ (data[i] ^ xorMask)) & m_mask);
            const u64* row = m_table_p + 2 * f;
            w0 = ((w0 << 16) | (w1 >> 48)) ^ row[0];
            w1 = (w1 << 16) ^ row[1];
        }
        s.w[0] = w0;
        s.w[1] = w1;
        return;
    }
    for (u32 i = 0; i < count; i++)
        PutSymbol(s, static_cast<u32>(data[i] ^ xorMask));
}

void RsEncoder::PutBitStream(RsState& s, const u8* data, u32 bits, u8 xorMask) const
{
    if (!Ready())
        return;
    const u32 m = m_code.field.m;
    const bool two = m_words == 2;
    u64 w0 = s.w[0], w1 = s.w[1];
    u32 acc = 0;   // bits not yet taken, the earliest in bit 0
    u32 have = 0;  // how many
    u32 taken = 0; // stream bits taken from data so far
    while (taken < bits || have > 0) {
        while (have < m && taken < bits) {
            const u32 byte = static_cast<u32>(data[taken / 8] ^ xorMask);
            const u32 n = bits - taken < 8 ? bits - taken : 8;
            acc |= (byte & ((1u << n) - 1)) << have;
            have += n;
            taken += n;
        }
        const u32 n = have < m ? have : m;
        const u32 symbol = acc & ((1u << n) - 1);
        acc >>= n;
        have -= n;
        if (two) {
            const u64* row = m_table_p + 2 * (((w0 >> 48) ^ symbol) & m_mask);
            w0 = ((w0 << 16) | (w1 >> 48)) ^ row[0];
            w1 = (w1 << 16) ^ row[1];
        } else {
            PutSymbol(s, symbol);
        }
    }
    if (two) {
        s.w[0] = w0;
        s.w[1] = w1;
    }
}

void RsEncoder::Parity(const RsState& s, u16* parity) const
{
    for (u32 k = 0; k < m_code.nroots && k < kRsMaxRoots; k++) {
        const u32 cell = m_code.nroots - 1 - k;
        parity[k] = Ready() ? static_cast<u16>(s.w[cell / 4] >> (48 - 16 * (cell % 4))) : 0;
    }
}

void RsPackSymbols(const u16* symbols, u32 count, u32 m, bool highestFirst, u8 xorMask, u8* out)
{
    const u32 bytes = (count * m + 7) / 8;
    u32 acc = 0;
    u32 have = 0;
    u32 o = 0;
    for (u32 i = 0; i < count; i++) {
        const u32 v = symbols[highestFirst ? count - 1 - i : i] & ((1u << m) - 1);
        acc |= v << have;
        have += m;
        while (have >= 8) {
            out[o++] = static_cast<u8>((acc & 0xFF) ^ xorMask);
            acc >>= 8;
            have -= 8;
        }
    }
    if (o < bytes)
        out[o] = static_cast<u8>((acc & 0xFF) ^ xorMask);
}

ReedSolomonECC::ReedSolomonECC() : m_n(520), m_k(512), m_t(4), m_g(), m_field(10)
{
    // The generator on a copy of the field, one root alpha^i after another.
    const BinaryGaloisField field(m_field);
    m_g[0] = 1;
    for (u32 i = 1; i <= 2 * m_t; i++) {
        m_g[i] = 1;
        const u32 root = field.AlphaFromIndex(i);
        for (u32 j = i - 1; j >= 1; j--)
            m_g[j] = m_g[j] != 0 ? m_g[j - 1] ^ field.Multiply(root, m_g[j]) : m_g[j - 1];
        m_g[0] = field.AlphaFromIndex(i * (i + 1) / 2);
    }
}

void ReedSolomonECC::Encode(const u8* data, u8* parity) const
{
    const RsEncoder& rs = RsGf1024EightRootsEncoder();
    RsState s;
    rs.Begin(s);
    rs.PutBytes(s, data, m_k, 0x00);
    u16 r[8];
    rs.Parity(s, r);
    RsPackSymbols(r, 8, 10, false, 0x00, parity);
}

bool ReedSolomonECC::Check(const u8* data, const u8* parity) const
{
    u8 again[10];
    Encode(data, again);
    for (u32 i = 0; i < sizeof again; i++)
        if (again[i] != parity[i])
            return false;
    return true;
}
