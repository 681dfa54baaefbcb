// The MM2012 partition-information page, written byte by byte.
#include "mpf/MM2012InfoPage.h"

#include "support/ByteOrder.h"

#include <cstring>

namespace {

void PutWords(u8* p, const u32* words, u32 count)
{
    for (u32 i = 0; i < count; i++)
        PutLe32(p + 4 * i, words[i]);
}

} // namespace

const u8 MM2012InfoPage::TRAILER[4] = {0x34, 0x12, 0x55, 0xAA};

void MM2012InfoPage::Clear(u8* page, u32 bytes)
{
    std::memset(page, 0xFF, bytes);
    std::memcpy(page + TRAILER_OFFSET, TRAILER, sizeof TRAILER);
}

void MM2012InfoPage::DspPut(u8* page, u32 j, u32 start, u32 pages, u32 size, u32 checksum)
{
    if (j >= DSP_MAX)
        return;
    const u32 w[] = {start, pages, size, checksum};
    PutWords(page + DSP_STRIDE * j, w, sizeof w / sizeof w[0]);
}

void MM2012InfoPage::DspAuxPut(u8* page, u32 j, u32 start, u32 pages, u32 size)
{
    if (j >= DSP_MAX)
        return;
    const u32 w[] = {start, 0, pages, size, 1, 1};
    PutWords(page + DSP_STRIDE * j + DSP_AUX_OFFSET, w, sizeof w / sizeof w[0]);
}

void MM2012InfoPage::WindowPut(u8* page, u32 rawFirst, u32 rawLast, u32 dspEnd, u32 lastBlock)
{
    const u32 w[] = {rawFirst, rawLast, dspEnd, lastBlock};
    PutWords(page + WINDOW_OFFSET, w, sizeof w / sizeof w[0]);
}

void MM2012InfoPage::RscCountPut(u8* page, u32 count)
{
    page[RSC_COUNT_OFFSET] = static_cast<u8>(count);
    page[RSC_COUNT_OFFSET + 1] = 0;
    page[RSC_COUNT_OFFSET + 2] = 0;
    page[RSC_COUNT_OFFSET + 3] = 0;
}

void MM2012InfoPage::RscPut(u8* page, u32 j, const RSC_RECORD& r)
{
    if (j >= RSC_MAX)
        return;
    const u32 w[] = {r.tag, r.auxStart, r.auxStartPage, r.auxSize, r.start, r.startPage, r.pages, r.size};
    PutWords(page + RSC_OFFSET + RSC_STRIDE * j, w, sizeof w / sizeof w[0]);
}
