// The FlashFX Pro 3.0 block-map page (page 0 of each of the two block-map blocks): a header
// with the layout's sizes, each carrying an odd-parity bit, and the map of the reserved block
// area (RBA), entry k for physical block D - 1 - k. The FlashFX 4.1 layouts keep the page and
// add their own spare bytes.
//
// Main area of M bytes; multi-byte values little-endian, and on a 16-bit bus every pair of
// bytes exchanged after that:
//   0..7     signature DB C0 95 77 7A 5C F7 2C
//   8..11    user-area size D - R, odd-parity bit 31         16..19  the same
//   12..13   block-size code, odd-parity bit 15              20..21  the same
//   14..15   copy flag: 0x0000 in copy 0, 0xFFFF in copy 1
//   22..23   page-size class: 512 when M <= 512, else 2048
//   24..25   FF FF                                           30..31  FF FF
//   26..27   RBA size R, odd-parity bit 15                   28..29  the same
//   32..M-1  (M - 32) / 4 map entries of 32 bits, no parity
// The spare area is all 0xFF.
#ifndef DATALIGHT_V3_BMP_PAGE_H
#define DATALIGHT_V3_BMP_PAGE_H

#include "platform/types.h"

class DatalightV3BmpPage {
public:
    enum {
        HEADER_BYTES = 32,
        SIGNATURE_BYTES = 8,
        COPIES = 2,    // block-map copies per socket, on two adjacent RBA blocks
        PARITY_ODD = 1 // the parity type every field takes
    };

    // Map entry values.
    static constexpr u32 MAP_FREE = 0xFFFFFFFF;     // a good RBA block not in use; every entry past the RBA
    static constexpr u32 MAP_BAD = 0x7FFFFFFE;      // a bad RBA block
    static constexpr u32 MAP_BMP = 0x7FFFFFFF;      // a block that holds a block-map copy
    static constexpr u32 MAP_REPLACES = 0x80000000; // | n: the replacement of bad user block n

    static const u8 SIGNATURE[SIGNATURE_BYTES];

    struct Header {
        u32 userBlocks;     // D - R: the user area's size, the RBA's first block
        u32 blockBytes;     // main-area bytes of one block
        u32 reservedBlocks; // R
    };

    // Entries of the map on a page of mainBytes main bytes, (M - 32) / 4.
    static u32 MapEntries(u32 mainBytes) { return mainBytes < HEADER_BYTES ? 0 : (mainBytes - HEADER_BYTES) / 4; }
    // Listed bad blocks the map has room for beside the two copies: 118, 502 and 1014 for
    // pages of 512, 2048 and 4096 main bytes.
    static u32 MapCapacity(u32 mainBytes)
    {
        const u32 n = MapEntries(mainBytes);
        return n < COPIES ? 0 : n - COPIES;
    }

    // A block of 2^15 to 2^21 main bytes is given by its base-2 logarithm, any other size as it
    // is.
    static u32 BlockSizeCode(u32 blockBytes);

    // Puts the parity of the value's other bits into bit `bit`: with type 1 the whole value
    // then has an odd number of 1 bits, with any other type an even number. False, with the
    // value unchanged, for a bit outside the value (0..31, resp. 0..15).
    static bool InsertParityBit(u32& value, int type, int bit);
    static bool InsertParityBit(u16& value, int type, int bit);

    // Copy `copy` (0 or 1) of a socket's page over mainBytes + spareBytes bytes, with the
    // map's MapEntries(mainBytes) entries. wordSize is the bus word size in bytes (2 exchanges
    // every pair of bytes).
    static void PageBuild(u8* page, u32 mainBytes, u32 spareBytes, u32 wordSize, const Header& h, u32 copy,
                          const u32* map);
};

#endif
