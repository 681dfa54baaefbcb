// Scheme 221: settings-defined partitions with a page count for the partitions from the
// fifth on.
#include "mpf/BBMgr_HarmanMPF_V2.h"

#include "support/SchemeSupport.h"

#include <cstdio>

namespace {

const char kSrcFile[] = "BBMgr_HarmanMPF_V2.cpp";

// The partitions up to the fourth always keep every page of their data.
const u32 FIRST_COUNTED_PARTITION = 5;

const PARTITION_VARIANT kHarmanMPF_V2 =
    PartitionSkipVariant("BBMgr_HarmanMPF_V2",
                         "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                         PARTITION_SHORT_DUT, kSrcFile, __LINE__);

const PARTITION_MARKS kHarmanMPF_V2Marks =
    MarksFromSettings(PARTITION_MARKS::MARKS_ENTRIES, 64, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

} // namespace

BadBlockMgr* BBMgr_HarmanMPF_V2::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_HarmanMPF_V2(BB_SCHEME_ARGS(p), 0);
}

BBMgr_HarmanMPF_V2::BBMgr_HarmanMPF_V2(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kHarmanMPF_V2, kHarmanMPF_V2Marks)
{
    m_dwUsedPartitions = 0;
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++)
        m_dwPartitionValidPageCnt[i] = 0;
}

void BBMgr_HarmanMPF_V2::PartitionSettingsRead()
{
    PartitionSkipMgr::PartitionSettingsRead();
    u32 n = 0;
    while (n < MPF_MAX_PARTITIONS && IsPartitionUsed(n))
        n++;
    m_dwUsedPartitions = n;
    for (u32 number = FIRST_COUNTED_PARTITION; number <= n; number++) {
        char name[48];
        std::snprintf(name, sizeof name, "QMP Partition %d validpagecnt", static_cast<int>(number));
        SFValueGetPrivate(name, &m_dwPartitionValidPageCnt[number - 1], __LINE__, kSrcFile);
    }
}

void BBMgr_HarmanMPF_V2::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    for (u32 i = FIRST_COUNTED_PARTITION - 1; i < m_dwUsedPartitions; i++) {
        // A partition without image blocks has no last one.
        if (m_dwPartitionLength[i] == 0 || block != m_dwPartitionStart[i] + m_dwPartitionLength[i] - 1)
            continue;
        // The pages of data in the last block less one, counted in 32 bits: a count below the
        // blocks before it wraps, and the whole block is programmed.
        const u32 last = m_dwPartitionValidPageCnt[i] - (m_dwPartitionLength[i] - 1) * m_pages_per_blk;
        if (last < page && page < m_pages_per_blk) {
            mode = DATA_MODE_GANG;
            for (u32 d = 0; d < BB_MAX_DUTS; d++)
                data[d] = nullptr;
            return;
        }
    }
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
}

BB_SCHEME_REGISTER(221, "Harman Multiple Partition V2 style", BBMgr_HarmanMPF_V2, BBMgr_HarmanMPF_V2);
