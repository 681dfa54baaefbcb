// Scheme 306: the v2.1 partitions of scheme 115 whose Lengths may carry a flag in bit 31,
// which the layout ignores; the count, the data offset and each Length read are posted to the
// event log.
#ifndef BBMGR_QUALCOMM_MULTI_FORMAT_21_H
#define BBMGR_QUALCOMM_MULTI_FORMAT_21_H

#include "BBMgr_QualcommMPF_21.h"

class BBMgr_QualcommMultiFormat_21 : public BBMgr_QualcommMPF_21 {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_QualcommMultiFormat_21(BB_SCHEME_CTOR_PARAMS);

protected:
    virtual void PartitionCountRead(u32 count);
    virtual void PartitionDataOffsetRead(u32 words);
    virtual void PartitionSettingsRead(u32 partition, int number);
};

#endif
