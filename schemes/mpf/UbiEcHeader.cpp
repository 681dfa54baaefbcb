// The UBI erase-counter header and UBI's CRC-32 on the shared CRC engine.
#include "UbiEcHeader.h"

#include "codes/Crc.h"
#include "support/ByteOrder.h"

namespace {

// CRC-32/JAMCRC: the reflected CRC-32 without the final XOR.
const CrcParams_T kUbiCrc = {32, 0x04C11DB7, 0xFFFFFFFF, 0x00000000, true, true};

const CrcEngine& Crc()
{
    static const CrcEngine e(kUbiCrc);
    return e;
}

const u32 kVidHdrOffset = 2048;
const u32 kDataOffset = 4096;

void GroupsReverse(u8* p, u32 bytes)
{
    for (u32 i = 0; i + 4 <= bytes; i += 4) {
        u8 t = p[i];
        p[i] = p[i + 3];
        p[i + 3] = t;
        t = p[i + 1];
        p[i + 1] = p[i + 2];
        p[i + 2] = t;
    }
}

} // namespace

u32 crc32(u32 crc, const u8* data, int length)
{
    if (length <= 0)
        return crc;
    return Crc().Update(crc, data, static_cast<u32>(length));
}

void UbiEcHeaderWrite(u8* header, const u8* imageSeq, UBI_EC_ORDER_E order)
{
    for (u32 i = 0; i < UBI_EC_HDR_BYTES; i++)
        header[i] = 0;
    const u8 magic[4] = {0x55, 0x42, 0x49, 0x23};
    for (u32 i = 0; i < 4; i++)
        header[i] = magic[i];
    header[4] = 1; // version
    PutBe32(header + 16, kVidHdrOffset);
    PutBe32(header + 20, kDataOffset);
    for (u32 i = 0; i < 4; i++) {
        // A swapped image holds the number least significant byte first.
        header[UBI_EC_IMAGE_SEQ + i] = order == UBI_EC_WORDS_SWAPPED ? imageSeq[3 - i] : imageSeq[i];
    }
    // The CRC is over the header as UBI reads it, whatever order it is stored in.
    PutBe32(header + UBI_EC_HDR_CRC, crc32(0xFFFFFFFF, header, UBI_EC_HDR_CRC));
    if (order == UBI_EC_WORDS_SWAPPED)
        GroupsReverse(header, UBI_EC_HDR_BYTES);
}
