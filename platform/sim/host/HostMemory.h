// The host's memory service as the module sees it: MemAlloc and MemFree with accounting.
// New blocks are filled with a poison byte (the host promises nothing about their contents),
// failures can be injected, and every block still alive can be listed as a leak.
#ifndef SIM_HOST_MEMORY_H
#define SIM_HOST_MEMORY_H

#include "platform/types.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sim {

class HostMemory {
public:
    enum FREE_RESULT_E {
        FREE_OK,
        FREE_NULL,    // MemFree(null): nothing to do
        FREE_DOUBLE,  // the block was freed before
        FREE_FOREIGN, // never handed out by this host (or a pointer into a block)
    };

    struct Block {
        const void* address;
        u32 size;
        u64 serial; // 1 for the first allocation of the host's life
        std::string tag;
    };

    explicit HostMemory(u8 poison = 0xA5) : m_poison(poison) {}
    HostMemory(const HostMemory&) = delete;
    HostMemory& operator=(const HostMemory&) = delete;

    // A request the module makes: counted, and subject to the injected failures.
    void* Alloc(u32 size);
    // A block the host itself hands out (a setting's copy): never failed by injection and,
    // when exempt, not a leak if the module keeps it.
    void* AllocForHost(u32 size, const char* tag, bool exemptFromLeaks);
    FREE_RESULT_E Free(void* p);

    // Failure injection. The n-th request from now fails (1: the next one); requests above a
    // size fail; requests that would take the live total past a budget fail.
    void FailAtCall(u64 n);
    void FailEveryCallFrom(u64 n); // the n-th request from now and every later one fail
    void FailAbove(u32 size);
    void Budget(u64 bytes);
    void ClearFaults();

    u8 Poison() const { return m_poison; }
    u64 Calls() const { return m_calls; }
    u64 FailedCalls() const { return m_failedCalls; }
    u64 LiveBytes() const { return m_liveBytes; }
    u64 PeakBytes() const { return m_peakBytes; }
    size_t LiveCount() const { return m_live.size(); }
    u64 DoubleFrees() const { return m_doubleFrees; }
    u64 ForeignFrees() const { return m_foreignFrees; }
    u64 NullFrees() const { return m_nullFrees; }

    // The block holding [p, p + length), or null.
    const Block* Find(const void* p, u32 length = 1) const;
    // Live blocks not exempt, oldest first.
    std::vector<Block> Leaks() const;
    std::string LeakReport() const;
    // Frees every live block (the host's job memory ends with the job).
    void ReleaseAll();

private:
    struct Entry {
        std::unique_ptr<u8[]> bytes;
        Block info;
        bool exempt;
    };
    void* Make(u32 size, const char* tag, bool exempt);
    bool InjectedFailure(u32 size);

    u8 m_poison;
    std::map<const u8*, Entry> m_live;
    std::set<const void*> m_freed;
    u64 m_serial = 0;
    u64 m_calls = 0;
    u64 m_failedCalls = 0;
    u64 m_liveBytes = 0;
    u64 m_peakBytes = 0;
    u64 m_doubleFrees = 0;
    u64 m_foreignFrees = 0;
    u64 m_nullFrees = 0;
    u64 m_failAt = 0;    // absolute call number, 0 = none
    bool m_failFrom = false;
    u64 m_failAbove = 0; // 0 = no limit
    bool m_hasFailAbove = false;
    u64 m_budget = 0;
    bool m_hasBudget = false;
};

} // namespace sim

#endif
