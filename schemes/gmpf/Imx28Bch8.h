// The 13 ECC bytes of one chunk of the i.MX28 raw page layout: binary BCH over GF(2^13)
// (x^13 + x^4 + x^3 + x + 1), t = 8, 104 parity bits. Byte 0 bit 0 of the chunk is the highest
// message coefficient, then byte 0 bit 1 and so on; ECC byte e bit s holds the remainder's
// coefficient of x^(103 - 8e - s). Chunk 0 of a page carries the page's 10 metadata bytes in
// front of its 512 data bytes; every other chunk is its 512 data bytes alone.
#ifndef IMX28_BCH8_H
#define IMX28_BCH8_H

#include "platform/types.h"

enum {
    IMX28_BCH8_ECC_BYTES = 13,
    IMX28_CHUNK_DATA_BYTES = 512,
    IMX28_METADATA_BYTES = 10
};

// data points at the chunk's 512 data bytes. chunkOffset is the chunk's byte offset in the
// main area (0, 512, 1024, ..): at 0 the 10 metadata bytes just before data are part of the
// message. Writes exactly IMX28_BCH8_ECC_BYTES bytes at ecc.
void Imx28Bch8Chunk(const u8* data, u8* ecc, u32 chunkOffset);

#endif
