#include "host/HostMemory.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace sim {

bool HostMemory::InjectedFailure(u32 size)
{
    if (m_failAt != 0 && (m_calls == m_failAt || (m_failFrom && m_calls > m_failAt)))
        return true;
    if (m_hasFailAbove && size > m_failAbove)
        return true;
    if (m_hasBudget && m_liveBytes + size > m_budget)
        return true;
    return false;
}

void* HostMemory::Alloc(u32 size)
{
    ++m_calls;
    if (InjectedFailure(size)) {
        ++m_failedCalls;
        return nullptr;
    }
    return Make(size, "MemAlloc", false);
}

void* HostMemory::AllocForHost(u32 size, const char* tag, bool exemptFromLeaks)
{
    return Make(size, tag ? tag : "host", exemptFromLeaks);
}

void* HostMemory::Make(u32 size, const char* tag, bool exempt)
{
    // A zero-byte request still gets an address of its own, so that it can be freed.
    const size_t storage = size ? size : 1;
    std::unique_ptr<u8[]> bytes(new u8[storage]);
    std::memset(bytes.get(), m_poison, storage);
    u8* p = bytes.get();
    Entry e{std::move(bytes), Block{p, size, ++m_serial, tag}, exempt};
    m_live.emplace(p, std::move(e));
    m_freed.erase(p);
    m_liveBytes += size;
    if (m_liveBytes > m_peakBytes)
        m_peakBytes = m_liveBytes;
    return p;
}

HostMemory::FREE_RESULT_E HostMemory::Free(void* p)
{
    if (!p) {
        ++m_nullFrees;
        return FREE_NULL;
    }
    auto it = m_live.find(static_cast<const u8*>(p));
    if (it == m_live.end()) {
        if (m_freed.count(p)) {
            ++m_doubleFrees;
            return FREE_DOUBLE;
        }
        ++m_foreignFrees;
        return FREE_FOREIGN;
    }
    m_liveBytes -= it->second.info.size;
    m_live.erase(it);
    m_freed.insert(p);
    return FREE_OK;
}

void HostMemory::FailAtCall(u64 n)
{
    m_failAt = n ? m_calls + n : 0;
    m_failFrom = false;
}

void HostMemory::FailEveryCallFrom(u64 n)
{
    m_failAt = n ? m_calls + n : 0;
    m_failFrom = n != 0;
}

void HostMemory::FailAbove(u32 size)
{
    m_failAbove = size;
    m_hasFailAbove = true;
}

void HostMemory::Budget(u64 bytes)
{
    m_budget = bytes;
    m_hasBudget = true;
}

void HostMemory::ClearFaults()
{
    m_failAt = 0;
    m_failFrom = false;
    m_hasFailAbove = false;
    m_hasBudget = false;
}

const HostMemory::Block* HostMemory::Find(const void* p, u32 length) const
{
    const u8* b = static_cast<const u8*>(p);
    auto it = m_live.upper_bound(b);
    if (it == m_live.begin())
        return nullptr;
    --it;
    const u8* start = it->first;
    const u64 size = it->second.info.size;
    if (b < start || static_cast<u64>(b - start) + length > (size ? size : 1))
        return nullptr;
    return &it->second.info;
}

std::vector<HostMemory::Block> HostMemory::Leaks() const
{
    std::vector<Block> out;
    for (const auto& kv : m_live)
        if (!kv.second.exempt)
            out.push_back(kv.second.info);
    std::sort(out.begin(), out.end(), [](const Block& a, const Block& b) { return a.serial < b.serial; });
    return out;
}

std::string HostMemory::LeakReport() const
{
    std::ostringstream os;
    const std::vector<Block> leaks = Leaks();
    u64 bytes = 0;
    for (const Block& b : leaks)
        bytes += b.size;
    os << leaks.size() << " host block(s) not freed, " << bytes << " bytes\n";
    for (const Block& b : leaks)
        os << "  #" << b.serial << " " << b.size << " bytes (" << b.tag << ")\n";
    return os.str();
}

void HostMemory::ReleaseAll()
{
    for (auto& kv : m_live)
        m_freed.insert(kv.first);
    m_live.clear();
    m_liveBytes = 0;
}

} // namespace sim
