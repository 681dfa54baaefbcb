// The re-mark block of the MTK Android writer layout, always the device's last block: four
// marker pages announce that the re-mark bad block mechanism is enabled, and the last page
// lists the socket's bad blocks.
//
//   pages 0, 1, ppb - 4, ppb - 2  marker page: bytes 0..40 MARK (its text and the closing
//                                 zero), page byte main + 2 * mark position 00, the rest 0xFF
//   page ppb - 1                  list page, per socket: the listed bad blocks in ascending
//                                 order as big-endian u32, then 00 to the end of the page
//   every other page              0xFF
#ifndef REMARK_BLOCK_H
#define REMARK_BLOCK_H

#include "BadBlockMgr.h"

class RemarkBlock {
public:
    enum { MARK_BYTES = 41 };
    static const char MARK[MARK_BYTES];

    enum PAGE_E { PAGE_ERASED, PAGE_MARKER, PAGE_LIST };
    static PAGE_E PageKind(u32 page, u32 pagesPerBlock);

    // The marker page over pageBytes; the zero byte stands at zeroAt (inside the page).
    static void MarkerPageBuild(u8* buf, u32 pageBytes, u32 zeroAt);
    // The list page over pageBytes: as many of the n listed blocks as fit, then zeros.
    static void ListPageBuild(u8* buf, u32 pageBytes, const BadBlockMgr::BadBlkTable* list, u32 n);
};

#endif
