// The UBI erase-counter header that the UBI partition schemes write into page 0 of every block
// of a UBI partition that the image leaves empty, and UBI's CRC-32 that guards it.
//
// The header, as UBI defines it (big-endian numbers, 64 bytes):
//   0  magic 55 42 49 23 ("UBI#")     4  version 1, three bytes of padding
//   8  erase counter, 8 bytes (0)     16 VID header offset (2048)
//   20 data offset (4096)             24 image sequence number
//   28 32 bytes of padding            60 CRC-32 of bytes 0-59
#ifndef UBI_EC_HEADER_H
#define UBI_EC_HEADER_H

#include "platform/types.h"

enum {
    UBI_EC_HDR_BYTES = 64,
    UBI_EC_IMAGE_SEQ = 24, // where the image sequence number stands
    UBI_EC_HDR_CRC = 60    // where the CRC stands; it covers the bytes before it
};

// UBI's CRC-32: the reflected CRC of polynomial 0xEDB88320, the register starting at crc and
// returned without a final XOR (UBI starts it at 0xFFFFFFFF). A negative length reads nothing.
u32 crc32(u32 crc, const u8* data, int length);

// The 64 header bytes of a block that has not been written, with erase counter 0, the VID
// header at 2048 and the data at 4096, and the image sequence number's four bytes as they
// stand at byte 24 of the image's own header:
//   UBI_EC_BIG_ENDIAN    the header as UBI defines it;
//   UBI_EC_WORDS_SWAPPED every 4-byte group of it reversed, as images for controllers that
//                        store 32-bit words least significant byte first hold it (the
//                        sequence bytes, stored so in the image, are then copied as they are).
enum UBI_EC_ORDER_E { UBI_EC_BIG_ENDIAN, UBI_EC_WORDS_SWAPPED };
void UbiEcHeaderWrite(u8* header, const u8* imageSeq, UBI_EC_ORDER_E order);

#endif
