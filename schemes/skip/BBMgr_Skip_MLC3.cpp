// Scheme "Skip bad blocks MLC3": the own-loop skip; while programming, a page whose image bytes
// are all erased is not programmed at all, so that an MLC part's erased pages stay erased. A
// verify, a read, or a program with verify takes every page as it is.
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/SchemeSupport.h"

#include <cstring>
#include <new>

namespace {
const char kSrcFile[] = "BBMgr_Skip_MLC3.cpp";
const int OPERATION_PROGRAM = 3; // word 0 of the host's OperationGet
const OWN_LOOP_SKIP_VARIANT kVariant = {"BBMgr_Skip_MLC3", nullptr, false};
} // namespace

BadBlockMgr* BBMgr_Skip_MLC3::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_MLC3(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_MLC3::BBMgr_Skip_MLC3(BB_SCHEME_CTOR_PARAMS) : BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_ARGS, kVariant)
{
    m_BlankPage_p = new (std::nothrow) u8[m_page_sz_bytes];
    if (!m_BlankPage_p)
        MemoryRefuse(m_api_p, "the blank page", __LINE__, kSrcFile);
    std::memset(m_BlankPage_p, 0xFF, m_page_sz_bytes);
}

BBMgr_Skip_MLC3::~BBMgr_Skip_MLC3()
{
    delete[] m_BlankPage_p;
    m_BlankPage_p = nullptr;
}

void BBMgr_Skip_MLC3::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info); // gang
    const int* operation = m_api_p->OperationGet();
    if (!operation || operation[0] != OPERATION_PROGRAM)
        return;
    if (std::memcmp(data[0], m_BlankPage_p, m_page_sz_bytes) != 0)
        return;
    for (int d = 0; d < BB_MAX_DUTS; d++)
        data[d] = nullptr;
    ose::dbgprintf("Page Skip on Blk = %d, Page = %d\n", static_cast<int>(block), static_cast<int>(page));
}

BB_SCHEME_REGISTER(139, "Skip bad blocks MLC3", BBMgr_Skip_MLC3, BBMgr_Skip_MLC3);
