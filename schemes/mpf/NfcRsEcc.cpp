// The controllers' Reed-Solomon code over GF(2^9): a thin layer on the shared encoder.
#include "mpf/NfcRsEcc.h"

#include "codes/ReedSolomon.h"

#include <cstring>

namespace {

const u32 kM = 9;
const u32 kRoots = 8;
const u32 kMaxPairs = kRsMaxRoots / 2;
const RsCode_T kCode = {{kM, 0x211}, kRoots, 1};

const RsEncoder& Encoder()
{
    static u64 table[RsTableWords(kM, kRoots)];
    static const RsEncoder encoder(kCode, table, sizeof table);
    return encoder;
}

// The two tables as the field core builds them, but for the zero element's logarithm, which
// is 0 here ("zero") rather than the core's placeholder.
struct FieldTables {
    u32 power[512];
    u32 log[512];
    FieldTables()
    {
        const BinaryGaloisField field(kM);
        for (u32 i = 0; i < 512; i++) {
            power[i] = field.m_power[i];
            log[i] = field.m_log[i];
        }
        log[0] = 0;
    }
};

const FieldTables kTables;

} // namespace

const u32 (&dec2gf)[512] = kTables.power;
const u32 (&gf2dec)[512] = kTables.log;

int calc_spare(char no_store, int n, const u32* symbols, u8* chunk)
{
    if (n < 1 || static_cast<u32>(n) > kMaxPairs || no_store != 0 || !symbols || !chunk)
        return 0;
    const u32 count = 2 * static_cast<u32>(n);
    u16 cells[kRsMaxRoots];
    for (u32 i = 0; i < count; i++)
        cells[i] = static_cast<u16>(symbols[i] & 0x1FF);
    // The whole stream, then as many bytes as the layout keeps.
    u8 packed[(kRsMaxRoots * kM + 7) / 8];
    RsPackSymbols(cells, count, kM, true, 0xFF, packed);
    std::memcpy(chunk + NFC_RS_PARITY_AT, packed, (kM * static_cast<u32>(n)) / 4);
    return 0;
}

void NfcRsParity(const u8* chunk, u8* out, u32 offset)
{
    const RsEncoder& rs = Encoder();
    RsState s;
    rs.Begin(s);
    rs.PutBitStream(s, chunk + offset, 8 * NFC_RS_DATA_BYTES, 0xFF);
    u16 r[kRoots];
    rs.Parity(s, r);
    u32 cells[kRoots];
    for (u32 k = 0; k < kRoots; k++)
        cells[k] = r[k];
    // calc_spare places the bytes where a chunk keeps them; out is their own buffer.
    u8 work[NFC_RS_CHUNK_BYTES];
    calc_spare(0, static_cast<int>(kRoots / 2), cells, work);
    std::memcpy(out, work + NFC_RS_PARITY_AT, NFC_RS_PARITY_BYTES);
}

int calc_ecc(const u8* data, u8* spare)
{
    NfcRsParity(data, spare + NFC_RS_SPARE_PARITY_AT, 0);
    return 0;
}
