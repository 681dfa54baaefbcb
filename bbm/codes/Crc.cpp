// Table-driven CRC, four bytes per step (slicing by four). A plain CRC keeps its register
// aligned to the top of 32 bits while it works, so every width shares one shift-left loop;
// a reflected CRC keeps it right-aligned and shifts right. The bytes are combined by value,
// so both byte orders give the same CRC.
#include "codes/Crc.h"

// Bits of v at width and above are dropped; with width 8, 0x03 becomes 0xC0.
u32 CrcReflect(u32 v, u32 width)
{
    u32 r = 0;
    for (u32 i = 0; i < width; i++) {
        r = (r << 1) | (v & 1);
        v >>= 1;
    }
    return r;
}

CrcEngine::CrcEngine(const CrcParams_T& params) : m_params(params), m_ready(false), m_mask(0), m_table()
{
    if (params.width < 8 || params.width > 32)
        return;
    // Width 32 is handled apart because shifting a 32-bit value by 32 is undefined.
    m_mask = params.width == 32 ? 0xFFFFFFFFu : (1u << params.width) - 1;
    if (params.refIn) {
        // The x^(width-1) coefficient moves to bit 0, so 0x8005 at width 16 becomes 0xA001.
        const u32 poly = CrcReflect(params.poly & m_mask, params.width);
        for (u32 i = 0; i < 256; i++) {
            u32 c = i;
            for (u32 k = 0; k < 8; k++)
                c = (c & 1) ? (c >> 1) ^ poly : c >> 1;
            m_table[0][i] = c;
        }
        // Row i of table s is the register after byte i and then s zero bytes, so each table is
        // the previous one advanced by one zero byte.
        for (u32 s = 1; s < 4; s++) {
            for (u32 i = 0; i < 256; i++)
                m_table[s][i] = (m_table[s - 1][i] >> 8) ^ m_table[0][m_table[s - 1][i] & 0xFF];
        }
    } else {
        // Top alignment puts the outgoing bit at bit 31 for every width: 0x8005 at width 16
        // becomes 0x80050000.
        const u32 poly = (params.poly & m_mask) << (32 - params.width);
        for (u32 i = 0; i < 256; i++) {
            u32 c = i << 24;
            for (u32 k = 0; k < 8; k++)
                c = (c & 0x80000000u) ? (c << 1) ^ poly : c << 1;
            m_table[0][i] = c;
        }
        for (u32 s = 1; s < 4; s++) {
            for (u32 i = 0; i < 256; i++)
                m_table[s][i] = (m_table[s - 1][i] << 8) ^ m_table[0][m_table[s - 1][i] >> 24];
        }
    }
    m_ready = true;
}

u32 CrcEngine::Start() const
{
    if (!m_ready)
        return 0;
    const u32 init = m_params.init & m_mask;
    return m_params.refIn ? CrcReflect(init, m_params.width) : init;
}

u32 CrcEngine::Update(u32 reg, const u8* p, u32 len) const
{
    if (!m_ready)
        return 0;
    const u32* t0 = m_table[0];
    const u32* t1 = m_table[1];
    const u32* t2 = m_table[2];
    const u32* t3 = m_table[3];
    u32 i = 0;
    if (m_params.refIn) {
        u32 r = reg & m_mask;
        for (; i + 4 <= len; i += 4) {
            r ^= u32(p[i]) | (u32(p[i + 1]) << 8) | (u32(p[i + 2]) << 16) | (u32(p[i + 3]) << 24);
            // The first byte still has three bytes after it, so it uses t3, and the last uses t0.
            // Four bytes shift the whole old register out, so no shifted remainder of r is added.
            r = t3[r & 0xFF] ^ t2[(r >> 8) & 0xFF] ^ t1[(r >> 16) & 0xFF] ^ t0[r >> 24];
        }
        for (; i < len; i++)
            r = (r >> 8) ^ t0[(r ^ p[i]) & 0xFF];
        return r;
    }
    const u32 shift = 32 - m_params.width;
    u32 r = (reg & m_mask) << shift;
    for (; i + 4 <= len; i += 4) {
        r ^= (u32(p[i]) << 24) | (u32(p[i + 1]) << 16) | (u32(p[i + 2]) << 8) | u32(p[i + 3]);
        r = t3[r >> 24] ^ t2[(r >> 16) & 0xFF] ^ t1[(r >> 8) & 0xFF] ^ t0[r & 0xFF];
    }
    for (; i < len; i++)
        r = (r << 8) ^ t0[(r >> 24) ^ p[i]];
    // Table entries have zeros in their low shift bits, so this loses nothing.
    return r >> shift;
}

u32 CrcEngine::Final(u32 reg) const
{
    if (!m_ready)
        return 0;
    u32 v = reg & m_mask;
    // With refIn the register is already reflected, so only a differing refOut needs a reversal.
    if (m_params.refIn != m_params.refOut)
        v = CrcReflect(v, m_params.width);
    return (v ^ m_params.xorOut) & m_mask;
}
