// The 1 KB-sector BCH code of the table pages and the page layout built on it: a binary BCH
// code over GF(2^14) (x^14 + x^5 + x^3 + x + 1) that corrects 18 bit errors in a 1024-byte
// sector with 252 parity bits, the 30-error generator of the same field held beside it.
// Byte 0 bit 0 of a sector is the highest message coefficient; the parity, highest
// remainder coefficient first, is packed least significant bit first into 32 bytes whose last
// four bits are 0.
//
// Bch1kPageLayout: a 2048 + 64-byte page as two protected sectors,
//   0 .. 1023     logical bytes 0 .. 1023
//   1024 .. 1055  their parity
//   1056 .. 2079  logical bytes 1024 .. 2047
//   2080 .. 2111  their parity
// the page's own spare bytes dropped.
#ifndef BBT_BCH1K_PAGE_LAYOUT_H
#define BBT_BCH1K_PAGE_LAYOUT_H

#include "platform/types.h"

// data: k bits, one per byte (0 or 1), data[0] the highest message coefficient; out: n bits,
// the k data bits then the n - k parity bits, highest remainder coefficient first. select 0
// chooses the 18-error generator (n - k = 252), any other value the 30-error one (420); k a
// multiple of 4. Arguments that do not name one of the two codes write nothing.
void bch_encoder(u8* out, const u8* data, int select, int k, int n);

// The 32 parity bytes of a 1024-byte sector (18-error code). The sector is left as it is.
void Ecc_bch_1kIn_Out32Byte(u8* sector, u8* parity);

// Rearranges one 2112-byte page buffer in place into the layout above.
void GenEccReConstruct(u8* page);

class Bch1kPageLayout {
public:
    enum {
        SECTOR_BYTES = 1024,
        PARITY_BYTES = 32,
        MAIN_BYTES = 2 * SECTOR_BYTES,                     // logical bytes of a page
        PAGE_BYTES = 2 * (SECTOR_BYTES + PARITY_BYTES),    // 2112: the laid-out page
        T18_PARITY_BITS = 252,
        T30_PARITY_BITS = 420
    };

    // GenEccReConstruct.
    static void Build(u8* page) { GenEccReConstruct(page); }
    // Whether both sectors of a laid-out page carry the parity of their bytes.
    static bool Intact(const u8* page);
    // Coefficient (0 or 1) of x^i of the generator that bch_encoder's select names.
    static u32 GeneratorCoeff(int select, u32 i);
};

#endif
