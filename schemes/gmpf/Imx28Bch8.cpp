// The i.MX28 chunk code is the reflected BCH-8 of the UBI spare codes over a longer message for
// chunk 0: one encoder and one table serve both.
#include "gmpf/Imx28Bch8.h"

#include "codes/Bch.h"
#include "mpf/ReflectedBch8.h"

void Imx28Bch8Chunk(const u8* data, u8* ecc, u32 chunkOffset)
{
    if (chunkOffset == 0)
        ReflectedBch8Encoder().Encode(data - IMX28_METADATA_BYTES, IMX28_METADATA_BYTES + IMX28_CHUNK_DATA_BYTES, ecc);
    else
        ReflectedBch8Encoder().Encode(data, IMX28_CHUNK_DATA_BYTES, ecc);
}
