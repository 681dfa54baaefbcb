// The relocation table page: for each factory bad block of a socket, the good block of a
// reserved area that holds that block's data. It is written as the last page of block 0, one
// table per socket, and the schemes that keep it translate through it for the whole job.
//
// The reserved area is the R blocks [top - R, top). The page is a sequence of 16-bit values,
// low byte first on x8 devices and as bus words (high byte first in the buffer) on x16:
//
//   bytes 0..1        signature "NR" (0x4E, 0x52 on x8)
//   bytes 2..3        n, the number of entries
//   bytes 4+4j..5+4j  entry j: the bad block (entries in the socket's list order, ascending)
//   bytes 6+4j..7+4j  entry j: its replacement, 0xFFFF when the bad block is not below the area
//   up to byte 3+4R   0xFF
//   from byte 4+4R    the scheme's own (0xFF as built)
//
// Every listed bad block has an entry, those inside the reserved area included.
#ifndef RELOCATION_TABLE_PAGE_H
#define RELOCATION_TABLE_PAGE_H

#include "BadBlockMgr.h"

class RelocationTablePage {
public:
    enum {
        SIGNATURE = 0x524E,     // "N", "R" stored low byte first
        NO_REPLACEMENT = 0xFFFF // the bad block has no replacement in the area
    };

    // Bytes the table takes at the start of the page for an area of R blocks.
    static u32 TableBytes(u32 reservedBlocks) { return 4 + 4 * reservedBlocks; }

    // The replacement of each of the n listed bad blocks (repl[j] for list[j]): the r-th block
    // counting down from top - 1 that is not listed, r being the number of listed blocks at
    // or below list[j]. The lowest bad block receives the highest good block of the area, the
    // next one the next good block below it; listed blocks of the area are passed over. A
    // block with fewer than r good blocks below top gets BadBlockMgr::BB_NO_BLOCK.
    static void ReplacementsChoose(const BadBlockMgr::BadBlkTable* list, u32 n, u32 top, u32* repl);

    // The socket's table over a whole page of pageBytes (main and spare): 0xFF, then the
    // header and the n entries for the area [top - reservedBlocks, top). wordSize is the bus
    // word size in bytes, 1 or 2; with any other the page stays 0xFF and false is returned.
    // Entries that would run past the page are not written.
    static bool PageBuild(u8* page, u32 pageBytes, const BadBlockMgr::BadBlkTable* list, u32 n, const u32* repl,
                          u32 top, u32 reservedBlocks, u32 wordSize);

    // The physical block of a logical block on a socket: the replacement of the first entry
    // that lists it as bad, else the block itself.
    static u32 Translate(u32 logical, const BadBlockMgr::BadBlkTable* list, u32 n, const u32* repl);
};

#endif
