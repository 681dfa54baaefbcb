// Binary BCH generator and table-driven encoder.
//
// The register holds the remainder aligned to its top: bit b of the register (b = 0 the most
// significant bit of w[0]) is r_(D-1-b), and the bits from D on are always 0. Shifting the
// register up by 32 bits multiplies by x^32; the 32 bits that leave it, plus the next four
// message bytes, form a polynomial v(x) whose v(x) x^D mod g(x) comes from four tables of
// 256 rows, one per byte of v (slicing by four). Everything is arithmetic on values, so both
// byte orders give the same bytes.
#include "codes/Bch.h"

namespace {

const u8 kReverse[256] = {
#define R2(n) n, n + 2 * 64, n + 1 * 64, n + 3 * 64
#define R4(n) R2(n), R2(n + 2 * 16), R2(n + 1 * 16), R2(n + 3 * 16)
#define R6(n) R4(n), R4(n + 2 * 4), R4(n + 1 * 4), R4(n + 3 * 4)
    R6(0), R6(2), R6(1), R6(3)
#undef R6
#undef R4
#undef R2
};

// Binary polynomials as bit arrays, bit i = x^i.
void PolyMultiply(u64* acc, u32 words, const u64* a, u32 aWords, u32 b)
{
    for (u32 j = 0; j < words; j++)
        acc[j] = 0;
    for (u32 k = 0; k < 32; k++) {
        if (!((b >> k) & 1))
            continue;
        const u32 ws = k / 64, bs = k % 64;
        for (u32 j = 0; j < aWords; j++) {
            if (j + ws < words)
                acc[j + ws] ^= a[j] << bs;
            if (bs != 0 && j + ws + 1 < words)
                acc[j + ws + 1] ^= a[j] >> (64 - bs);
        }
    }
}

inline void ShiftUp(u64* w, u32 words, u32 bits)
{
    for (u32 j = 0; j + 1 < words; j++)
        w[j] = (w[j] << bits) | (w[j + 1] >> (64 - bits));
    w[words - 1] <<= bits;
}

inline u32 Top32(const u64* w) { return static_cast<u32>(w[0] >> 32); }

// Four message bytes as a polynomial of degree below 32, the first byte's first bit highest.
inline u32 Word32(const u8* p, bool lsbFirst)
{
    if (lsbFirst)
        return (u32(kReverse[p[0]]) << 24) | (u32(kReverse[p[1]]) << 16) | (u32(kReverse[p[2]]) << 8) |
               kReverse[p[3]];
    return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3];
}

} // namespace

u32 BchGeneratorBuild(const GfField_T& field, u32 t, u64* words, u32 maxWords)
{
    const u32 m = field.m;
    for (u32 j = 0; j < maxWords; j++)
        words[j] = 0;
    if (m < 2 || m > 16 || GfOrder(field.poly) != m || t == 0 || maxWords == 0)
        return 0;
    const u32 capacity = 64 * maxWords - 1 < kBchMaxParityBits ? 64 * maxWords - 1 : kBchMaxParityBits;

    u64 g[kBchMaxWords + 1] = {1};
    u64 next[kBchMaxWords + 1];
    u32 degree = 0;
    u32 covered[kBchMaxParityBits]; // the roots of g so far
    u32 nCovered = 0;
    for (u32 i = 1; i <= 2 * t; i++) {
        const u32 beta = GfPower(i, field.poly);
        bool have = false;
        for (u32 c = 0; c < nCovered && !have; c++)
            have = covered[c] == beta;
        if (have)
            continue;
        // Minimal polynomial of beta: the product of (x + c) over its conjugates c = beta^(2^k).
        u32 mp[17] = {1};
        u32 mpDegree = 0;
        u32 c = beta;
        do {
            if (mpDegree >= m || degree + mpDegree + 1 > capacity)
                return 0; // more conjugates than m: the polynomial is not irreducible
            if (nCovered >= kBchMaxParityBits)
                return 0;
            covered[nCovered++] = c;
            mp[mpDegree + 1] = 0;
            for (u32 k = mpDegree + 1; k > 0; k--)
                mp[k] = mp[k - 1] ^ GfMultiply(mp[k], c, field.poly);
            mp[0] = GfMultiply(mp[0], c, field.poly);
            mpDegree++;
            c = GfMultiply(c, c, field.poly);
        } while (c != beta);
        u32 bits = 0;
        for (u32 k = 0; k <= mpDegree; k++) {
            if (mp[k] > 1)
                return 0;
            bits |= mp[k] << k;
        }
        PolyMultiply(next, kBchMaxWords + 1, g, kBchMaxWords + 1, bits);
        for (u32 j = 0; j <= kBchMaxWords; j++)
            g[j] = next[j];
        degree += mpDegree;
    }
    if (degree > capacity)
        return 0;
    for (u32 j = 0; j < maxWords && j <= kBchMaxWords; j++)
        words[j] = g[j];
    return degree;
}

BchEncoder::BchEncoder() : m_code(), m_parity_bits(0), m_words(0), m_gen(), m_low(), m_table_p(0) {}

BchEncoder::BchEncoder(const BchCode_T& code, u64* table, u32 tableBytes)
    : m_code(code), m_parity_bits(0), m_words(0), m_gen(), m_low(), m_table_p(0)
{
    Build(code, table, tableBytes);
}

bool BchEncoder::Build(const BchCode_T& code, u64* table, u32 tableBytes)
{
    m_code = code;
    m_parity_bits = 0;
    m_words = 0;
    m_table_p = 0;
    for (u32 k = 0; k < kBchMaxWords; k++)
        m_low[k] = 0;
    const u32 d = BchGeneratorBuild(code.field, code.t, m_gen, kBchMaxWords + 1);
    if (d == 0 || d > kBchMaxParityBits || table == 0 || tableBytes / sizeof(u64) < BchTableWords(d))
        return false;
    const u32 w = (d + 63) / 64;
    // g less x^D, top-aligned: coefficient k at register bit D - 1 - k.
    for (u32 k = 0; k < d; k++) {
        if ((m_gen[k / 64] >> (k % 64)) & 1) {
            const u32 b = d - 1 - k;
            m_low[b / 64] |= u64(1) << (63 - b % 64);
        }
    }
    // x^j mod g for j = D .. D + 31, from x^(D-1) one multiplication by x at a time.
    u64 x[32][kBchMaxWords];
    u64 cur[kBchMaxWords] = {};
    cur[0] = u64(1) << 63;
    for (u32 j = 0; j < 32; j++) {
        const bool out = (cur[0] >> 63) != 0;
        ShiftUp(cur, w, 1);
        if (out) {
            for (u32 k = 0; k < w; k++)
                cur[k] ^= m_low[k];
        }
        for (u32 k = 0; k < w; k++)
            x[j][k] = cur[k];
    }
    // Table s, row i: the sum of x^(D + 8s + p) over the set bits p of i.
    for (u32 s = 0; s < 4; s++) {
        for (u32 i = 0; i < 256; i++) {
            u64* row = table + (256 * s + i) * w;
            for (u32 k = 0; k < w; k++)
                row[k] = 0;
            for (u32 p = 0; p < 8; p++) {
                if ((i >> p) & 1) {
                    for (u32 k = 0; k < w; k++)
                        row[k] ^= x[8 * s + p][k];
                }
            }
        }
    }
    m_parity_bits = d;
    m_words = w;
    m_table_p = table;
    return true;
}

u32 BchEncoder::GeneratorCoeff(u32 i) const
{
    if (!Ready() || i > m_parity_bits)
        return 0;
    return static_cast<u32>((m_gen[i / 64] >> (i % 64)) & 1);
}

void BchEncoder::Encode(const u8* data, u32 bytes, u8* parity) const
{
    BchState s;
    Begin(s);
    Update(s, data, bytes);
    Finish(s, parity);
}

void BchEncoder::Begin(BchState& s) const
{
    for (u32 j = 0; j < kBchMaxWords; j++)
        s.w[j] = 0;
}

void BchEncoder::Update(BchState& s, const u8* data, u32 bytes) const
{
    if (Ready())
        UpdateBytes(s, data, bytes);
}

void BchEncoder::UpdateFill(BchState& s, u8 value, u32 count) const
{
    u8 fill[64];
    for (u32 i = 0; i < sizeof fill; i++)
        fill[i] = value;
    while (count > 0) {
        const u32 n = count < sizeof fill ? count : static_cast<u32>(sizeof fill);
        Update(s, fill, n);
        count -= n;
    }
}

void BchEncoder::UpdateBytes(BchState& s, const u8* p, u32 n) const
{
    const u32 w = m_words;
    const bool lsb = m_code.msgBitOrder == BCH_LSB_FIRST;
    const u64* t0 = m_table_p;
    const u64* t1 = t0 + 256 * w;
    const u64* t2 = t1 + 256 * w;
    const u64* t3 = t2 + 256 * w;
    u32 i = 0;
    if (w == 1) {
        u64 r = s.w[0];
        for (; i + 4 <= n; i += 4) {
            const u32 d = Word32(p + i, lsb);
            const u32 v = static_cast<u32>(r >> 32) ^ d;
            r = (r << 32) ^ t3[v >> 24] ^ t2[(v >> 16) & 0xFF] ^ t1[(v >> 8) & 0xFF] ^ t0[v & 0xFF];
        }
        s.w[0] = r;
    } else if (w == 2) {
        u64 r0 = s.w[0], r1 = s.w[1];
        for (; i + 4 <= n; i += 4) {
            const u32 d = Word32(p + i, lsb);
            const u32 v = static_cast<u32>(r0 >> 32) ^ d;
            const u64* a = t3 + 2 * (v >> 24);
            const u64* b = t2 + 2 * ((v >> 16) & 0xFF);
            const u64* c = t1 + 2 * ((v >> 8) & 0xFF);
            const u64* e = t0 + 2 * (v & 0xFF);
            r0 = ((r0 << 32) | (r1 >> 32)) ^ a[0] ^ b[0] ^ c[0] ^ e[0];
            r1 = (r1 << 32) ^ a[1] ^ b[1] ^ c[1] ^ e[1];
        }
        s.w[0] = r0;
        s.w[1] = r1;
    } else if (w == 4) {
        u64 r0 = s.w[0], r1 = s.w[1], r2 = s.w[2], r3 = s.w[3];
        for (; i + 4 <= n; i += 4) {
            const u32 v = static_cast<u32>(r0 >> 32) ^ Word32(p + i, lsb);
            const u64* a = t3 + 4 * (v >> 24);
            const u64* b = t2 + 4 * ((v >> 16) & 0xFF);
            const u64* c = t1 + 4 * ((v >> 8) & 0xFF);
            const u64* e = t0 + 4 * (v & 0xFF);
            r0 = ((r0 << 32) | (r1 >> 32)) ^ a[0] ^ b[0] ^ c[0] ^ e[0];
            r1 = ((r1 << 32) | (r2 >> 32)) ^ a[1] ^ b[1] ^ c[1] ^ e[1];
            r2 = ((r2 << 32) | (r3 >> 32)) ^ a[2] ^ b[2] ^ c[2] ^ e[2];
            r3 = (r3 << 32) ^ a[3] ^ b[3] ^ c[3] ^ e[3];
        }
        s.w[0] = r0;
        s.w[1] = r1;
        s.w[2] = r2;
        s.w[3] = r3;
    } else {
        for (; i + 4 <= n; i += 4) {
            const u32 d = Word32(p + i, lsb);
            const u32 v = Top32(s.w) ^ d;
            const u64* a = t3 + w * (v >> 24);
            const u64* b = t2 + w * ((v >> 16) & 0xFF);
            const u64* c = t1 + w * ((v >> 8) & 0xFF);
            const u64* e = t0 + w * (v & 0xFF);
            ShiftUp(s.w, w, 32);
            for (u32 k = 0; k < w; k++)
                s.w[k] ^= a[k] ^ b[k] ^ c[k] ^ e[k];
        }
    }
    for (; i < n; i++) {
        const u32 v = static_cast<u32>(s.w[0] >> 56) ^ (lsb ? kReverse[p[i]] : p[i]);
        const u64* row = t0 + w * v;
        ShiftUp(s.w, w, 8);
        for (u32 k = 0; k < w; k++)
            s.w[k] ^= row[k];
    }
}

void BchEncoder::Bit(BchState& s, u32 bit) const
{
    const bool feedback = ((s.w[0] >> 63) ^ bit) != 0;
    ShiftUp(s.w, m_words, 1);
    if (feedback) {
        for (u32 k = 0; k < m_words; k++)
            s.w[k] ^= m_low[k];
    }
}

void BchEncoder::UpdateBits(BchState& s, const u8* data, u32 bits) const
{
    if (!Ready())
        return;
    UpdateBytes(s, data, bits / 8);
    const u32 rest = bits % 8;
    if (rest == 0)
        return;
    const u32 last = data[bits / 8];
    for (u32 j = 0; j < rest; j++)
        Bit(s, m_code.msgBitOrder == BCH_LSB_FIRST ? (last >> j) & 1 : (last >> (7 - j)) & 1);
}

u32 BchEncoder::RemainderCoeff(const BchState& s, u32 i) const
{
    if (!Ready() || i >= m_parity_bits)
        return 0;
    const u32 b = m_parity_bits - 1 - i;
    return static_cast<u32>((s.w[b / 64] >> (63 - b % 64)) & 1);
}

void BchEncoder::Finish(const BchState& s, u8* parity) const
{
    const u32 bytes = ParityBytes();
    if (!Ready())
        return;
    const bool lsbBits = m_code.parityBitOrder == BCH_LSB_FIRST;
    if (m_code.parityOrder == BCH_HIGH_FIRST) {
        // Stream bit p is register bit p: the register's bytes from the top.
        for (u32 e = 0; e < bytes; e++) {
            const u32 v = static_cast<u32>((s.w[e / 8] >> (56 - 8 * (e % 8))) & 0xFF);
            parity[e] = lsbBits ? kReverse[v] : static_cast<u8>(v);
        }
        return;
    }
    // Stream bit p is r_p: the remainder as a number, least significant byte first.
    const u32 w = m_words;
    const u32 shift = 64 * w - m_parity_bits; // below 64
    u64 n[kBchMaxWords];
    for (u32 j = 0; j < w; j++)
        n[j] = shift == 0 ? s.w[j] : (s.w[j] >> shift) | (j > 0 ? s.w[j - 1] << (64 - shift) : 0);
    for (u32 e = 0; e < bytes; e++) {
        const u32 v = static_cast<u32>((n[w - 1 - e / 8] >> (8 * (e % 8))) & 0xFF);
        parity[e] = lsbBits ? static_cast<u8>(v) : kReverse[v];
    }
}
