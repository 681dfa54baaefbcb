// The STM table block of scheme 319: a whole block image per copy, the two-bit table (11 good,
// 00 bad; block b at bits 2 (b mod 4) .. 2 (b mod 4) + 1 of byte b / 4) in page 0, erased
// pages, and a signature page in the last page:
//   0   "Bbt0" (primary) or "1tbB" (mirror)
//   4   01, then three 00
//   8   eight bytes of 10
//   16  "    STM NAND Tools (0.6.0)"
//   42  42 bytes of 00, then FF to the end of the page
// Page 0 and the signature page are laid out in two 1 KB BCH sectors (Bch1kPageLayout).
#ifndef BBT_STM_BBT_BLOCK_H
#define BBT_STM_BBT_BLOCK_H

#include "BadBlockMgr.h"

class StmBbtBlock {
public:
    enum COPY_E { COPY_PRIMARY, COPY_MIRROR };
    enum { SIGNATURE_BYTES = 4, SIGNATURE_AREA = 84 };

    // Both copies of one socket, each pages x pageBytes, from its bad-block list; a block past
    // the table page's mainBytes has no field and is left out.
    static void Build(u8* primary, u8* mirror, u32 pageBytes, u32 pages, u32 mainBytes,
                      const BadBlockMgr::BB_TABLE_ENTRY* list, u32 listed);
    // Whether a signature page read back as one 16-bit word per byte carries the copy's mark.
    static bool SignatureFound(const u16* words, COPY_E copy);
};

#endif
