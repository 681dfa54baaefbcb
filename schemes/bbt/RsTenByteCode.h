// The ten-byte Reed-Solomon code of the main and mirror table pages of scheme 308: eight parity
// symbols over GF(2^10) (x^10 + x^3 + 1, generator roots alpha^1 .. alpha^8) for 512 message
// symbols, each a data byte XOR 0xFF, data[0] the highest coefficient. The parity r7 .. r0 is
// written as one bit stream, r7 first, each symbol least significant bit first, each byte
// filled from its least significant bit, and every byte complemented: an erased block (all
// 0xFF) has the code of ten 0xFF bytes. The shared encoder divides; this class keeps the
// code's symbols and packing, and where a table page stores it.
//
// The encoder works on the object's own state (the message and the parity of the last code),
// so one object computes one code at a time.
#ifndef RS_TEN_BYTE_CODE_H
#define RS_TEN_BYTE_CODE_H

#include "platform/types.h"

class RsTenByteCode {
public:
    enum {
        MESSAGE_BYTES = 512, // the bytes one code covers
        CODE_BYTES = 10,
        PARITY_SYMBOLS = 8,
        CHUNK_BYTES = 540,   // a table page's chunk: 512 table bytes, their code, the fixed bytes
        CHUNK_BLOCKS = 2048, // the blocks a chunk's table bytes hold
        MAX_CHUNKS = 3       // the chunks a table page has room for
    };

    RsTenByteCode();

    // r0 .. r7 of the message set by CalculateECC.
    void encode_rs();
    // The code of data[0 .. 511] into ecc[0 .. 9]. len is 512 in every use; a shorter block is
    // taken as followed by erased bytes, so nothing past data[len - 1] is read.
    void CalculateECC(u8* ecc, const u8* data, int len);
    // The codes of a finished table page of pageBytes bytes on a device of devBlocks blocks: on
    // more than 2048 blocks one after each chunk of 540 bytes (devBlocks / 2048 of them, at
    // most three), otherwise one after the first 512 bytes, and only when they are not all
    // erased (an erased block's code equals its 0xFF bytes). A code that would not fit in the
    // page is not written.
    void MakeSpare(u8* page, u32 pageBytes, u32 devBlocks);

    // The chunks whose codes MakeSpare writes on a device of devBlocks blocks.
    static u32 CodedChunks(u32 devBlocks);
    // The bytes a table page needs on such a device: its last chunk's table bytes, code and
    // fixed bytes.
    static u32 PageBytesNeeded(u32 devBlocks);

protected:
    const u8* m_rs_data_p;               // the message's bytes (each symbol the byte XOR 0xFF)
    u32 m_rs_data_len;                   // how many of the 512 are bytes; the rest are 0
    u16 m_rs_parity[PARITY_SYMBOLS];     // r0 .. r7 of the last code
};

#endif
