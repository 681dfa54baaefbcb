// A buffer that ends where the process's accessible memory ends: reading one byte past it
// faults, so a copy or compare that overruns its buffer is caught on every build.
#ifndef NANDTEST_GUARDED_BUFFER_H
#define NANDTEST_GUARDED_BUFFER_H

#include "platform/types.h"

#include <sys/mman.h>
#include <unistd.h>

namespace nandtest {

class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t n)
    {
        m_page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        m_len = ((n + m_page - 1) / m_page + 1) * m_page;
        void* p = mmap(nullptr, m_len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_base = p == MAP_FAILED ? nullptr : static_cast<u8*>(p);
        if (m_base)
            mprotect(m_base + m_len - m_page, m_page, PROT_NONE);
        m_data = m_base ? m_base + m_len - m_page - n : nullptr;
    }
    ~GuardedBuffer()
    {
        if (m_base)
            munmap(m_base, m_len);
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    u8* data() { return m_data; }

private:
    size_t m_page = 0, m_len = 0;
    u8* m_base = nullptr;
    u8* m_data = nullptr;
};

} // namespace nandtest

#endif
