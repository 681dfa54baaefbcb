// Scheme 221: the sixteen settings-defined partitions skipped per partition, where the
// partitions from the fifth on hold a number of pages of data given by a setting each: the
// pages of a partition's last image block past that count are neither programmed nor
// verified.
#ifndef BBMGR_HARMAN_MPF_V2_H
#define BBMGR_HARMAN_MPF_V2_H

#include "support/PartitionSkip.h"

class BBMgr_HarmanMPF_V2 : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_HarmanMPF_V2(BB_SCHEME_CTOR_PARAMS);

    // The page-count rule, otherwise the image data of the logical page.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;

protected:
    // The partitions' settings, then the used partitions' count and the page counts of the
    // partitions from the fifth on.
    void PartitionSettingsRead() override;

    u32 m_dwPartitionValidPageCnt[MPF_MAX_PARTITIONS]; // entries 4 .. n - 1 only
    u32 m_dwUsedPartitions;                            // n: the used partitions from the first
};

#endif
