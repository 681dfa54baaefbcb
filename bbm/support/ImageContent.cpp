// Reading the image page by page to see whether a stretch of it holds data.
#include "support/ImageContent.h"

#include "BadBlockMgr.h"
#include "ErrorCodes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int PARAM_IMAGE_SIZE = 18; // the host's text parameter with the image's size in bytes
// The host's operations (word 0 of OperationGet) that program or verify the image.
const int OPERATION_PROGRAM = 3;
const int OPERATION_VERIFY = 5;
const int OPERATION_PROGRAM_VERIFY = 10;
const int OPERATION_VERIFY_BY_READ_COUNT = 13;

} // namespace

ImageContent::ImageContent(FlashProgAPI* api, u32 pageBytes, u32 pagesPerBlk, const char* file)
    : m_api_p(api), m_pageBytes(pageBytes), m_pagesPerBlk(pagesPerBlk), m_imageBytes(ImageSizeGet(api)),
      m_page_p(nullptr), m_file_p(file), m_leftOut(0)
{
    m_page_p = static_cast<u8*>(HostMemAlloc(api, pageBytes, "the image page", __LINE__, file));
}

ImageContent::~ImageContent()
{
    if (m_page_p)
        m_api_p->MemFree(m_page_p);
}

u64 ImageContent::ImageSizeGet(FlashProgAPI* api)
{
    const char* text = api->ParamStrGet(PARAM_IMAGE_SIZE);
    return text ? std::strtoull(text, nullptr, 10) : 0;
}

void ImageContent::Read(FlashProgAPI* api, u64 offset, u8* dst, u32 length, const char* what, u16 line,
                        const char* file)
{
    u8* buf = dst;
    // The host's image offsets are 32 bits.
    const u32 got = offset + length > 0x100000000ull ? 0 : api->ImageBufGet(static_cast<u32>(offset), &buf, length);
    if (got < length || !buf) {
        char text[160];
        std::snprintf(text, sizeof text, "%s is not in the image (%u of %u bytes at byte %llu)", what,
                      static_cast<unsigned>(got), static_cast<unsigned>(length),
                      static_cast<unsigned long long>(offset));
        api->ExceptionRaise(ERR_DATA, line, file, text);
        return;
    }
    // A host that hands out its own copy instead of filling the caller's storage.
    if (buf != dst)
        std::memcpy(dst, buf, length);
}

bool ImageContent::ImagePassRunning(FlashProgAPI* api)
{
    const int* op = api->OperationGet();
    if (!op)
        return false;
    return op[0] == OPERATION_PROGRAM || op[0] == OPERATION_VERIFY || op[0] == OPERATION_PROGRAM_VERIFY ||
           op[0] == OPERATION_VERIFY_BY_READ_COUNT;
}

bool ImageContent::InImage(u32 block) const
{
    return static_cast<u64>(block) * m_pagesPerBlk * m_pageBytes < m_imageBytes;
}

const u8* ImageContent::PageRead(u32 block, u32 page, u32* bytes)
{
    *bytes = 0;
    const u64 offset = (static_cast<u64>(block) * m_pagesPerBlk + page) * m_pageBytes;
    if (offset >= m_imageBytes)
        return m_page_p;
    const u64 left = m_imageBytes - offset;
    const u32 want = left < m_pageBytes ? static_cast<u32>(left) : m_pageBytes;
    u8* buf = m_page_p;
    // The host's image offsets are 32 bits: an image past them cannot be looked at.
    if (offset > 0xFFFFFFFFu || m_api_p->ImageBufGet(static_cast<u32>(offset), &buf, want) < want || !buf)
        return nullptr;
    *bytes = want;
    return buf;
}

bool ImageContent::PagesHoldData(u32 block, u32 first, u32 count)
{
    for (u32 p = first; p < first + count && p < m_pagesPerBlk; p++) {
        u32 have = 0;
        const u8* buf = PageRead(block, p, &have);
        if (!buf)
            return true;
        if (have == 0)
            return false;
        for (u32 i = 0; i < have; i++)
            if (buf[i] != 0xFF)
                return true;
    }
    return false;
}

void ImageContent::OverwrittenBytesCheck(FlashProgAPI* api, const u8* bytes, u32 count, u32 block, u32 page,
                                         const char* what, u16 line, const char* file)
{
    if (!bytes || !ImagePassRunning(api))
        return;
    for (u32 i = 0; i < count; i++) {
        if (bytes[i] == 0xFF)
            continue;
        char text[120];
        std::snprintf(text, sizeof text, "Image block %u page %u holds data where %s goes", static_cast<unsigned>(block),
                      static_cast<unsigned>(page), what);
        api->ExceptionRaise(ERR_IMAGE_SIZE, line, file, text);
    }
}

bool ImageContent::TableBlockPage(FlashProgAPI* api, u8** data, u32 pageBytes, u32 block, u32 page, u16 line,
                                  const char* file)
{
    OverwrittenBytesCheck(api, data[0], pageBytes, block, page,
                          page == 0 ? "the BB table page" : "the BB table block's erased pages", line, file);
    if (page == 0)
        return true;
    for (u32 d = 0; d < BadBlockMgr::BB_MAX_DUTS; d++)
        data[d] = nullptr;
    return false;
}

bool ImageContent::LeftOutCheck(u32 block, const char* why, u16 line)
{
    if (!InImage(block))
        return false;
    if (BlockHoldsData(block)) {
        char text[200];
        std::snprintf(text, sizeof text, "Image block %d holds data, but %s", static_cast<int>(block), why);
        m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, line, m_file_p, text);
    }
    m_leftOut++;
    return true;
}

void ImageContent::LeftOutPost(const char* why)
{
    if (m_leftOut == 0)
        return;
    char text[200];
    std::snprintf(text, sizeof text, "%d erased image blocks left out: %s", static_cast<int>(m_leftOut), why);
    m_api_p->EvtLogPost(text);
}

void ImageContent::BytesCopy(FlashProgAPI* api, u64 offset, u8* buf, u32 bytes, u16 line, const char* file)
{
    u32 got = 0;
    // The host's image offsets are 32 bits: past them lies no image this host can give.
    if (offset <= 0xFFFFFFFFu) {
        u8* got_p = buf;
        got = api->ImageBufGet(static_cast<u32>(offset), &got_p, bytes);
        if (got > bytes)
            got = bytes;
        if (got_p && got_p != buf)
            std::memmove(buf, got_p, got);
    }
    if (got == bytes)
        return;
    if (offset + got < ImageSizeGet(api)) {
        char text[100];
        std::snprintf(text, sizeof text, "Image bytes at %llu: the host gave %u of %u bytes",
                      static_cast<unsigned long long>(offset), static_cast<unsigned>(got), static_cast<unsigned>(bytes));
        api->ExceptionRaise(ERR_DATA, line, file, text);
    }
    std::memset(buf + got, 0xFF, bytes - got);
}
