// The software Hamming code that the FlashFX Pro 4.1 layouts store in the spare area of their
// block-map pages: a 32-bit code over one sector (512 bytes where it is used), of which three
// bytes go to the flash.
#ifndef DCL_ECC_GENERATE_H
#define DCL_ECC_GENERATE_H

#include "platform/types.h"

enum {
    DCL_ECC_SECTOR_BYTES = 512, // data bytes one stored code covers
    DCL_ECC_CODE_BYTES = 3      // code bytes stored per sector
};

// One byte's own parities: bits 0 to 5 hold CP0 to CP5 of the byte alone, bit 6 its parity,
// bit 7 is 0 (0x01 -> 0x55, 0x02 -> 0x56, 0xFF -> 0x00).
extern const u8 (&ECC_CP_TABLE)[256];

// The four bits of the index spread to the even bit positions (0x5 -> 0x11).
extern const u8 merge[16];

// The code of count bytes. Line parities pair up as address bit j clear (even, LP2j) and set
// (odd, LP2j+1); both are complemented and interleaved even first, bit j of a pair going to
// bits 2j + 6 and 2j + 7, above the six complemented column parities. For address bits the
// data does not use, the even parity reads as ~P and the odd one as 1, so for 512 bytes, from
// the most significant bit down:
//   [1 ~P 1 ~P 1 ~P 1 ~P | ~LP17 .. ~LP10 | ~LP9 .. ~LP2 | ~LP1 ~LP0 ~CP5 ~CP4 ~CP3 ~CP2 ~CP1 ~CP0]
u32 DclEccGenerate(const u8* data, u32 count);

// The three bytes stored for one 512-byte sector: E >> 14, E >> 6 and (E << 2) | 3 of its
// code E, that is [~LP15 .. ~LP8 | ~LP7 .. ~LP0 | ~CP5 .. ~CP0 1 1].
void DclEccSectorBytes(const u8* sector, u8* out);

#endif
