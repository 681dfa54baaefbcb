// The ten-byte Reed-Solomon code as a layer on the shared encoder.
#include "bbt/RsTenByteCode.h"

#include "codes/ReedSolomon.h"

namespace {

// Where each chunk's table bytes end and its code begins.
const u32 kCodeAt = 512;

// Stops at the first byte that is not 0xFF; an empty range counts as erased.
bool AllErased(const u8* p, u32 n)
{
    for (u32 i = 0; i < n; i++)
        if (p[i] != 0xFF)
            return false;
    return true;
}

} // namespace

RsTenByteCode::RsTenByteCode() : m_rs_data_p(nullptr), m_rs_data_len(0), m_rs_parity() {}

void RsTenByteCode::encode_rs()
{
    const RsEncoder& rs = RsGf1024EightRootsEncoder();
    RsState s;
    rs.Begin(s);
    // A null message counts as no bytes, which leaves 512 zero symbols to encode.
    const u32 bytes = m_rs_data_p ? m_rs_data_len : 0;
    rs.PutBytes(s, m_rs_data_p, bytes, 0xFF);
    // Padding to 512 symbols keeps each data byte at its own coefficient. A zero symbol equals an
    // erased byte after the XOR with 0xFF.
    for (u32 i = bytes; i < MESSAGE_BYTES; i++)
        rs.PutSymbol(s, 0);
    rs.Parity(s, m_rs_parity);
}

void RsTenByteCode::CalculateECC(u8* ecc, const u8* data, int len)
{
    m_rs_data_p = data;
    // A negative length becomes 0, and one above 512 is cut to 512.
    m_rs_data_len = len <= 0 ? 0 : len < MESSAGE_BYTES ? static_cast<u32>(len) : static_cast<u32>(MESSAGE_BYTES);
    encode_rs();
    // Eight symbols of 10 bits fill the ten code bytes exactly.
    RsPackSymbols(m_rs_parity, PARITY_SYMBOLS, 10, true, 0xFF, ecc);
}

// The division rounds down: 3000 blocks give 1 chunk, 4096 give 2, and 8192 would give 4 but are
// held to 3.
u32 RsTenByteCode::CodedChunks(u32 devBlocks)
{
    if (devBlocks <= CHUNK_BLOCKS)
        return 1;
    const u32 chunks = devBlocks / CHUNK_BLOCKS;
    return chunks < MAX_CHUNKS ? chunks : static_cast<u32>(MAX_CHUNKS);
}

u32 RsTenByteCode::PageBytesNeeded(u32 devBlocks)
{
    return CHUNK_BYTES * CodedChunks(devBlocks);
}

void RsTenByteCode::MakeSpare(u8* page, u32 pageBytes, u32 devBlocks)
{
    if (!page)
        return;
    if (devBlocks > CHUNK_BLOCKS) {
        for (u32 c = 0; c < CodedChunks(devBlocks); c++) {
            const u32 at = CHUNK_BYTES * c;
            // Chunk 1 starts at 540, so its code takes bytes 1052 to 1061 and needs a page of at
            // least 1062 bytes.
            if (at + kCodeAt + CODE_BYTES <= pageBytes)
                CalculateECC(page + at + kCodeAt, page + at, MESSAGE_BYTES);
        }
        return;
    }
    if (kCodeAt + CODE_BYTES <= pageBytes && !AllErased(page, MESSAGE_BYTES))
        CalculateECC(page + kCodeAt, page, MESSAGE_BYTES);
}
