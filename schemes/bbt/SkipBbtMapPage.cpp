// The pages of the "Skip BBT" block map.
#include "SkipBbtMapPage.h"

#include <cstring>

u32 SkipBbtMapPage::LastPage(u32 entries, u32 perPage)
{
    if (perPage == 0)
        return 0;
    const u64 next = static_cast<u64>(entries) + 1;
    const u32 e = static_cast<u32>(next / perPage);
    return next % perPage == 0 ? e - 1 : e;
}

void SkipBbtMapPage::Build(u8* buf, u32 pageBytes, u32 mainBytes, const u16* map, u32 entries, u32 listed,
                           u32 page)
{
    std::memset(buf, 0xFF, pageBytes);
    const u32 perPage = EntriesPerPage(mainBytes < pageBytes ? mainBytes : pageBytes);
    if (perPage == 0)
        return;
    const u32 last = LastPage(entries, perPage);
    u32 count;
    if (page < last)
        count = perPage;
    else if (page == last)
        count = entries % perPage > listed ? entries % perPage - listed : 0;
    else
        count = 0;
    const u64 first = static_cast<u64>(page) * perPage;
    for (u32 i = 0; i < count && first + i < entries; i++) {
        const u16 v = map[first + i];
        buf[2 * i] = static_cast<u8>(v >> 8);
        buf[2 * i + 1] = static_cast<u8>(v);
    }
}
