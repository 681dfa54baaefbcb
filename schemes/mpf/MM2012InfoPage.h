// The partition-information page of the MM2012 layout: where each partition landed on one
// socket, written into the last page of block 0 and the first page of the persistence window.
// Bytes not written are 0xFF; values are little-endian 32-bit words.
//
//   200 j + 0 .. 15     DSP instance j (j < 2): physical start, pages, size in bytes, checksum
//   200 j + 100 .. 123  its companion: physical start, 0, pages, size in bytes, 1, 1
//   400 .. 415          persistence window first and last block, last DSP instance's start
//                       + 80, the device's last block
//   416                 the number of skip-window partitions; 417 .. 419 zero
//   420 + 32 j ..       skip-window partition j (j < 48): eight words, see RSC_RECORD
//   2044 .. 2047        34 12 55 AA
#ifndef MM2012_INFO_PAGE_H
#define MM2012_INFO_PAGE_H

#include "platform/types.h"

class MM2012InfoPage {
public:
    enum {
        DSP_MAX = 2, // a third instance's records would run into byte 400
        DSP_STRIDE = 200,
        DSP_AUX_OFFSET = 100,
        WINDOW_OFFSET = 400,
        RSC_COUNT_OFFSET = 416,
        RSC_OFFSET = 420,
        RSC_STRIDE = 32,
        RSC_MAX = 48,
        TRAILER_OFFSET = 2044,
        PAGE_BYTES_MIN = 2048 // the page must reach the trailer
    };

    static const u8 TRAILER[4];

    // One skip-window partition's record.
    struct RSC_RECORD {
        u32 tag;          // attribute bits 23-0
        u32 auxStart;     // its companion's start block, start page and size in bytes
        u32 auxStartPage;
        u32 auxSize;
        u32 start;        // physical start block on this socket
        u32 startPage;
        u32 pages;
        u32 size;         // bytes
    };

    // The page as 0xFF with its trailer; bytes must be at least PAGE_BYTES_MIN.
    static void Clear(u8* page, u32 bytes);
    // The records of DSP instance j and of its companion; j of DSP_MAX or more is not written.
    static void DspPut(u8* page, u32 j, u32 start, u32 pages, u32 size, u32 checksum);
    static void DspAuxPut(u8* page, u32 j, u32 start, u32 pages, u32 size);
    static void WindowPut(u8* page, u32 rawFirst, u32 rawLast, u32 dspEnd, u32 lastBlock);
    static void RscCountPut(u8* page, u32 count);
    // Record j of RSC_MAX or more is not written.
    static void RscPut(u8* page, u32 j, const RSC_RECORD& r);
};

#endif
