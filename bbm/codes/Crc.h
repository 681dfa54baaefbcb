// One table-driven CRC engine for every CRC-8 to CRC-32 the schemes write, described by the
// usual parameters (width, polynomial, initial value, reflection, final XOR) in a small
// const record. The engine builds its four 256-entry tables once (keep it in static storage:
// a function-local static in the scheme's code) and then takes four bytes per step.
//
// Register values handed in and out of Update are in the form the usual implementation of
// the CRC keeps them: reflected CRCs as the right-shifting register (the value a table of the
// reflected polynomial works on), the others as the plain register, width bits right-aligned.
// So a routine that carries its register between calls, or starts from a register value of
// its own, is a thin layer: crc = engine.Update(crc, data, len).
//
// A typical layer (CRC-16, polynomial 0x8005, initial 0x4F4E, no reflection, no final XOR):
//     static const CrcParams_T kCrc = {16, 0x8005, 0x4F4E, 0x0000, false, false};
//     static const CrcEngine& Crc() { static const CrcEngine e(kCrc); return e; }
//     u16 crc = static_cast<u16>(Crc().Compute(page, 2020));
#ifndef CODES_CRC_H
#define CODES_CRC_H

#include "platform/types.h"

struct CrcParams_T {
    u32 width;  // 8 .. 32
    u32 poly;   // the polynomial without its x^width term, most significant bit the x^(width-1)
    u32 init;   // register before the first byte, as the CRC's catalogue entry gives it
    u32 xorOut; // XORed into the result
    bool refIn;  // each byte enters least significant bit first
    bool refOut; // the result is reflected before the final XOR
};

class CrcEngine {
public:
    explicit CrcEngine(const CrcParams_T& params);

    // False for a width outside 8 .. 32; such an engine returns 0 throughout.
    bool Ready() const { return m_ready; }
    const CrcParams_T& Params() const { return m_params; }

    // The register before the first byte.
    u32 Start() const;
    // The register after len more bytes.
    u32 Update(u32 reg, const u8* data, u32 len) const;
    // The CRC of a register: reflected if refIn and refOut differ, then XOR xorOut.
    u32 Final(u32 reg) const;
    // Final(Update(Start(), data, len)).
    u32 Compute(const u8* data, u32 len) const { return Final(Update(Start(), data, len)); }

private:
    CrcEngine(const CrcEngine&);
    CrcEngine& operator=(const CrcEngine&);

    CrcParams_T m_params;
    bool m_ready;
    u32 m_mask;       // width bits
    u32 m_table[4][256];
};

// The low width bits of v in reverse order.
u32 CrcReflect(u32 v, u32 width);

#endif
