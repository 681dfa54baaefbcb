// Scheme 153: settings-defined partitions whose blank image pages are not programmed.
#include "mpf/BBMgr_SkipMPF_MLC.h"

#include "support/SchemeSupport.h"

#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_SkipMPF_MLC.cpp";

// The host's operation (word 0 of OperationGet) that programs the image.
const int OPERATION_PROGRAM = 3;

const PARTITION_VARIANT kSkipMPF_MLC =
    PartitionSkipVariant("BBMgr_SkipMPF_MLC",
                         "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                         PARTITION_SHORT_DUT, kSrcFile, __LINE__);

const PARTITION_MARKS kSkipMPF_MLCMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_ENTRIES, 64, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

} // namespace

BadBlockMgr* BBMgr_SkipMPF_MLC::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_SkipMPF_MLC(BB_SCHEME_ARGS(p), 0);
}

BBMgr_SkipMPF_MLC::BBMgr_SkipMPF_MLC(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kSkipMPF_MLC, kSkipMPF_MLCMarks)
{
    m_BlankPage_p = nullptr;
}

BBMgr_SkipMPF_MLC::~BBMgr_SkipMPF_MLC()
{
    if (m_BlankPage_p)
        m_api_p->MemFree(m_BlankPage_p);
    m_BlankPage_p = nullptr;
}

void BBMgr_SkipMPF_MLC::Initialize()
{
    PartitionSkipMgr::Initialize();
    if (m_BlankPage_p)
        return;
    m_BlankPage_p = static_cast<u8*>(HostMemAlloc(m_api_p, m_page_sz_bytes, "m_BlankPage_p", __LINE__, kSrcFile));
    std::memset(m_BlankPage_p, 0xFF, m_page_sz_bytes);
}

void BBMgr_SkipMPF_MLC::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_GANG;
    const int* op = m_api_p->OperationGet();
    if (!op || op[0] != OPERATION_PROGRAM || !m_BlankPage_p || !data[0])
        return;
    // The base handed out a whole page inside the host's window.
    if (std::memcmp(data[0], m_BlankPage_p, m_page_sz_bytes) != 0)
        return;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        data[d] = nullptr;
    ose::dbgprintf("Page Skip on Blk = %d, Page = %d\n", static_cast<int>(block), static_cast<int>(page));
}

BB_SCHEME_REGISTER(153, "Multiple Parition Skip for MLC", BBMgr_SkipMPF_MLC, BBMgr_SkipMPF_MLC);
