/*
 * Reads the bad-block schemes out of the module's own table of query functions. RegisteredSchemes
 * builds and sorts the list anew on each call, and SchemeName searches that list, so neither keeps
 * any state.
 */
#include "Schemes.h"

#include "BadBlockMgr.h"

#include <algorithm>
#include <cstdint>

namespace nandprog {

const char* const kSchemeSetting = "Bad block handling type";

std::vector<std::pair<long, std::string>> RegisteredSchemes()
{
    std::vector<std::pair<long, std::string>> schemes;
    for (int i = 0; i < BadBlockMgr::iNumBBQEntries; ++i) {
        BadBlockMgr::BBQueryFunc query = BadBlockMgr::BBQ_Ptrs[i];
        void* id = nullptr;
        void* name = nullptr;
        // A null entry, or one that does not answer both queries, is left out of the list.
        if (!query || !query(BadBlockMgr::BB_QUERY_ID, &id) || !query(BadBlockMgr::BB_QUERY_NAME, &name))
            continue;
        // The ID comes back as the pointer's own value, so it is converted and not dereferenced.
        schemes.emplace_back(static_cast<long>(reinterpret_cast<std::intptr_t>(id)),
                             name ? static_cast<const char*>(name) : "");
    }
    std::sort(schemes.begin(), schemes.end());
    return schemes;
}

std::string SchemeName(long id)
{
    for (const auto& s : RegisteredSchemes())
        if (s.first == id)
            return s.second;
    return std::string();
}

} // namespace nandprog
