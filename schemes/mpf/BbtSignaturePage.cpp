// The signature bad-block table page: writer and reader.
#include "mpf/BbtSignaturePage.h"

#include <cstring>

const u8 BbtSignaturePage::SIGNATURE_MAIN[SIGNATURE_BYTES] = {'B', 'b', 't', '0'};
const u8 BbtSignaturePage::SIGNATURE_MIRROR[SIGNATURE_BYTES] = {'1', 't', 'b', 'B'};

namespace {

const u8 kFieldMask = 0x03;

} // namespace

u32 BbtSignaturePage::TableByteAt(const BBT_PLACEMENT& p, u32 t, u32 pageBytes)
{
    const u64 at = p.sectorBytes ? static_cast<u64>(t) + static_cast<u64>(p.sectorGap) * (t / p.sectorBytes) : t;
    return at < pageBytes ? static_cast<u32>(at) : NO_BYTE;
}

void BbtSignaturePage::SignatureWrite(const BBT_PLACEMENT& p, u8* page, u32 pageBytes, COPY_E copy)
{
    const u8* signature = copy == COPY_MAIN ? SIGNATURE_MAIN : SIGNATURE_MIRROR;
    for (u32 i = 0; i < SIGNATURE_BYTES; i++)
        if (p.signatureAt + i < pageBytes)
            page[p.signatureAt + i] = signature[i];
    if (p.versionAt < pageBytes)
        page[p.versionAt] = VERSION;
}

u32 BbtSignaturePage::BadBlockMark(const BBT_PLACEMENT& p, u8* page, u32 pageBytes, u32 block)
{
    const u32 at = TableByteAt(p, block / 4, pageBytes);
    if (at != NO_BYTE)
        page[at] = static_cast<u8>(page[at] & ~(kFieldMask << (2 * (block % 4))));
    return at;
}

void BbtSignaturePage::Build(const BBT_PLACEMENT& p, u8* page, u32 pageBytes, COPY_E copy,
                             const BadBlockMgr::BB_TABLE_ENTRY* list, u32 listed)
{
    std::memset(page, 0xFF, pageBytes);
    SignatureWrite(p, page, pageBytes, copy);
    for (u32 i = 0; list && i < listed; i++)
        BadBlockMark(p, page, pageBytes, list[i].bad_blk);
}

bool BbtSignaturePage::IsMain(const BBT_PLACEMENT& p, const u8* page, u32 pageBytes)
{
    return IsCopy(p, page, pageBytes, COPY_MAIN);
}

bool BbtSignaturePage::IsCopy(const BBT_PLACEMENT& p, const u8* page, u32 pageBytes, COPY_E copy)
{
    if (static_cast<u64>(p.signatureAt) + SIGNATURE_BYTES > pageBytes || p.versionAt >= pageBytes ||
        static_cast<u64>(p.versionAt) + 1 + p.erasedChecked > pageBytes)
        return false;
    const u8* signature = copy == COPY_MAIN ? SIGNATURE_MAIN : SIGNATURE_MIRROR;
    if (std::memcmp(page + p.signatureAt, signature, SIGNATURE_BYTES) != 0 || page[p.versionAt] != VERSION)
        return false;
    for (u32 i = 0; i < p.erasedChecked; i++)
        if (page[p.versionAt + 1 + i] != 0xFF)
            return false;
    return true;
}

bool BbtSignaturePage::NextBadBlock(const BBT_PLACEMENT& p, const u8* page, u32 pageBytes, u32 blocks, u32* block)
{
    for (u64 b = *block; b < blocks;) {
        const u32 at = TableByteAt(p, static_cast<u32>(b / 4), pageBytes);
        if (at == NO_BYTE)
            return false;
        if (page[at] == 0xFF) {
            b = (b / 4 + 1) * 4; // four good blocks
            continue;
        }
        if (((page[at] >> (2 * (b % 4))) & kFieldMask) == 0) {
            *block = static_cast<u32>(b);
            return true;
        }
        b++;
    }
    return false;
}
