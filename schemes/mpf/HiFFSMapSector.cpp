// The HiFFS map sector, built byte by byte so that the controller and this machine write the
// same bytes.
#include "mpf/HiFFSMapSector.h"

#include "support/ByteOrder.h"

#include <cstring>

const u8 HiFFSMapSector::SIGNATURE[4] = {0x0E, 0xC7, 0xB3, 0x5D};

u32 HiFFSMapSector::Checksum(const u8* data, u32 bytes)
{
    u32 sum = 0;
    u32 i = 0;
    for (; i + 4 <= bytes; i += 4)
        sum += GetLe32(data + i);
    for (u32 shift = 0; i < bytes; i++, shift += 8)
        sum += static_cast<u32>(data[i]) << shift;
    return sum;
}

void HiFFSMapSector::Write(u8* sector, u32 word1, u32 word2, const u32* entries, u32 count)
{
    std::memcpy(sector, SIGNATURE, sizeof SIGNATURE);
    PutLe32(sector + 4, word1);
    PutLe32(sector + 8, word2);
    if (count > ENTRIES)
        count = ENTRIES;
    for (u32 k = 0; k < ENTRIES; k++)
        PutLe32(sector + ENTRIES_OFFSET + 4 * k, k < count ? entries[k] : ENTRY_NONE);
    std::memset(sector + ENTRIES_OFFSET + 4 * ENTRIES, 0, CHECKSUM_OFFSET - (ENTRIES_OFFSET + 4 * ENTRIES));
    PutLe32(sector + CHECKSUM_OFFSET, Checksum(sector, CHECKSUM_OFFSET));
}

u32 HiFFSMapSector::EntryGet(const u8* sector, u32 k)
{
    return k < ENTRIES ? GetLe32(sector + ENTRIES_OFFSET + 4 * k) : ENTRY_NONE;
}
