// What the image holds where a scheme is about to leave image data out, or to let a socket go
// on without a place for it: only erased bytes (0xFF), which may be left out with a word in
// the event log, or data, which may not. The image is read through the host's ImageBufGet,
// one page at a time, into a page of host memory. Tables a scheme reads from the image come
// through Read, which refuses a short read.
#ifndef IMAGE_CONTENT_H
#define IMAGE_CONTENT_H

#include "FlashProgAPI.h"

class ImageContent {
public:
    // pageBytes: the stride of a page in the image (main and spare area); file names the
    // caller in the error raised when the host has no memory for the page.
    ImageContent(FlashProgAPI* api, u32 pageBytes, u32 pagesPerBlk, const char* file);
    ~ImageContent();

    // The image's size in bytes as the host tells it; 0 when it does not.
    static u64 ImageSizeGet(FlashProgAPI* api);

    // length image bytes from offset into dst, through the host's ImageBufGet. Fewer bytes
    // than asked for (the image ends first, or the offset is past what the host can address)
    // is error 552 "<what> is not in the image" at the caller's line of file.
    static void Read(FlashProgAPI* api, u64 offset, u8* dst, u32 length, const char* what, u16 line,
                     const char* file);

    // True when pages [first, first + count) of logical block `block` hold a byte other than
    // 0xFF. What lies past the image's end holds nothing; a page the host cannot hand out
    // although the image's size says it is there counts as data.
    bool PagesHoldData(u32 block, u32 first, u32 count);
    bool BlockHoldsData(u32 block) { return PagesHoldData(block, 0, m_pagesPerBlk); }

    // The image's bytes of page `page` of logical block `block`, read into the object's own
    // page: *bytes is how many the image holds there (0 past its end, fewer than a page in a
    // last page it ends in). Null when the host cannot hand out bytes the image's size says
    // are there.
    const u8* PageRead(u32 block, u32 page, u32* bytes);

    // Whether the host's current operation programs or verifies the image (not a blank check
    // or a read, which also ask a scheme for its pages).
    static bool ImagePassRunning(FlashProgAPI* api);

    // Whether any byte of logical block `block` lies inside the image.
    bool InImage(u32 block) const;

    // The image's `bytes` bytes at `offset` copied into buf (the host copies into a buffer of
    // the caller's): erased where they lie past the image's end; bytes inside the image that
    // the host does not give are error 552 at the caller's line.
    static void BytesCopy(FlashProgAPI* api, u64 offset, u8* buf, u32 bytes, u16 line, const char* file);

    // Image bytes that a layout writes bytes of its own over: `count` bytes of logical block
    // `block` page `page`, as the host's window holds them. During a pass that programs or
    // verifies the image, bytes other than 0xFF end the operation with error 41 "Image block
    // %u page %u holds data where <what> goes" at the caller's line; erased bytes lose nothing.
    static void OverwrittenBytesCheck(FlashProgAPI* api, const u8* bytes, u32 count, u32 block, u32 page,
                                      const char* what, u16 line, const char* file);

    // Page `page` of a table block whose page 0 a layout writes its table page to and whose
    // other pages it leaves erased: the image's bytes in data[0] are checked as
    // OverwrittenBytesCheck does ("the BB table page", or "the BB table block's erased pages"),
    // a later page's four pointers are cleared (it is not programmed), and the result says
    // whether it is page 0, which the caller then hands out per socket.
    static bool TableBlockPage(FlashProgAPI* api, u8** data, u32 pageBytes, u32 block, u32 page, u16 line,
                               const char* file);

    // Logical block `block` is written nowhere: when it holds data the operation ends with
    // error 41, "Image block N holds data, but " and `why`, at the caller's line; an erased
    // block inside the image is counted for LeftOutPost. Returns whether it was counted.
    bool LeftOutCheck(u32 block, const char* why, u16 line);
    // The one event-log line for the erased blocks counted: "N erased image blocks left out: "
    // and `why`; nothing when none were.
    void LeftOutPost(const char* why);

private:
    ImageContent(const ImageContent&);
    ImageContent& operator=(const ImageContent&);

    FlashProgAPI* m_api_p;
    u32 m_pageBytes;
    u32 m_pagesPerBlk;
    u64 m_imageBytes;
    u8* m_page_p;
    const char* m_file_p; // the caller, named by the errors raised
    u32 m_leftOut;        // erased blocks LeftOutCheck counted
};

#endif
