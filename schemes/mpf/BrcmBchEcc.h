// The BCH-4 code that the UBI partition scheme (and later layouts of the same controller family)
// writes into the spare area: seven bytes per 512-byte sector, a binary BCH code over GF(2^14)
// with the field polynomial x^14 + x^12 + x^11 + x + 1 correcting 4 bit errors, computed over
// the sector followed by nine spare bytes that the code counts as 0xFF. Bit 7 of the first
// message byte is the highest coefficient, and the 56-bit remainder is written as a 7-byte
// big-endian number.
#ifndef BRCM_BCH_ECC_H
#define BRCM_BCH_ECC_H

#include "platform/types.h"

enum {
    BRCM_BCH_M = 14,
    BRCM_BCH_N = 4224,          // bits of the shortened code word
    BRCM_BCH_K = 4168,          // message bits: 521 bytes
    BRCM_BCH_T = 4,
    BRCM_BCH_MSG_BYTES = 521,   // a sector and nine spare bytes
    BRCM_BCH_ECC_BYTES = 7,
    BRCM_BCH_SECTOR_BYTES = 512,
    BRCM_BCH_SPARE_STRIDE = 16, // spare bytes per sector
    BRCM_BCH_SPARE_CODE = 9     // where a sector's code starts in its 16 spare bytes
};

// The code of messageBytes bytes into eccBytes bytes. Callers pass m = 14, n = 4224, k = 4168,
// t = 4, 521 and 7: the generator is the code's constant, so m and t only name it, and n and k
// say no more than the two byte counts. Bytes past the seventh, where asked for, are 0; a
// negative count reads or writes nothing.
void nand_calculate_ecc_BRCM_bch(const u8* message, u8* ecc, int m, int n, int k, int t, int messageBytes,
                                 int eccBytes);

// The codes of a page's main area laid into its spare area: sector s (the last one possibly
// short, then counted as if filled with 0xFF) gets its code at spare bytes 16 s + 9 .. 16 s + 15,
// computed as if spare bytes 16 s .. 16 s + 8 held 0xFF. Nothing else of the spare area is
// written, and no code past spareBytes.
void BrcmBchSpareCodes(const u8* main, u32 mainBytes, u8* spare, u32 spareBytes);

#endif
