// The STM table blocks.
#include "bbt/StmBbtBlock.h"

#include "bbt/Bch1kPageLayout.h"
#include "bbt/SgBbtPage.h"

#include <cstring>

namespace {

const u8 kPrimary[] = {'B', 'b', 't', '0'};
const u8 kMirror[] = {'1', 't', 'b', 'B'};
const char kTool[] = "    STM NAND Tools (0.6.0)";

void SignatureWrite(u8* page, const u8* mark)
{
    std::memcpy(page, mark, StmBbtBlock::SIGNATURE_BYTES);
    page[4] = 0x01;
    std::memset(page + 5, 0x00, 3);
    std::memset(page + 8, 0x10, 8);
    std::memcpy(page + 16, kTool, sizeof kTool - 1);
    std::memset(page + 42, 0x00, 42);
}

} // namespace

void StmBbtBlock::Build(u8* primary, u8* mirror, u32 pageBytes, u32 pages, u32 mainBytes,
                        const BadBlockMgr::BB_TABLE_ENTRY* list, u32 listed)
{
    const u32 blockBytes = pageBytes * pages;
    std::memset(primary, 0xFF, blockBytes);
    for (u32 k = 0; list && k < listed; k++)
        if (list[k].bad_blk / 4 < mainBytes)
            SgBbtPage::BadBlockMark(primary, list[k].bad_blk);
    u8* last = primary + (pages - 1) * pageBytes;
    SignatureWrite(last, kPrimary);
    std::memcpy(mirror, primary, blockBytes);
    std::memcpy(mirror + (pages - 1) * pageBytes, kMirror, SIGNATURE_BYTES);
    u8* const copies[] = {primary, mirror};
    for (u8* copy : copies) {
        Bch1kPageLayout::Build(copy);
        Bch1kPageLayout::Build(copy + (pages - 1) * pageBytes);
    }
}

bool StmBbtBlock::SignatureFound(const u16* words, COPY_E copy)
{
    const u8* mark = copy == COPY_PRIMARY ? kPrimary : kMirror;
    for (u32 i = 0; i < SIGNATURE_BYTES; i++)
        if (words[i] != mark[i])
            return false;
    return true;
}
