// The block map of the "Skip BBT" layout, written over logical block 0 of each socket: the
// physical block of every logical block as a big-endian 16-bit number, so that a target
// loader can follow the image without reading bad-block marks.
//
// A page's main area holds P = main bytes / 2 entries; entry e stands at main bytes 2e' and
// 2e' + 1 of page e / P (e' = e mod P). Of N entries, h = N mod P fall into the last map page
// E = (N + 1) / P (minus 1 when N + 1 is a multiple of P). That page carries the entries
// E*P .. E*P + h - listed - 1, listed being the socket's number of listed bad blocks: the map
// ends `listed` entries before N, which is the layout the loader reads. The rest of each page,
// spare area included, and every page above E are 0xFF.
#ifndef SKIP_BBT_MAP_PAGE_H
#define SKIP_BBT_MAP_PAGE_H

#include "platform/types.h"

class SkipBbtMapPage {
public:
    static u32 EntriesPerPage(u32 mainBytes) { return mainBytes / 2; }
    // E, the index of the last page that carries entries.
    static u32 LastPage(u32 entries, u32 perPage);
    // Page `page` of the map into buf (pageBytes, main and spare) from the socket's map of
    // `entries` logical blocks.
    static void Build(u8* buf, u32 pageBytes, u32 mainBytes, const u16* map, u32 entries, u32 listed, u32 page);
};

#endif
