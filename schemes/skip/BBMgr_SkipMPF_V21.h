// Scheme 215: the SMP partitions of scheme 66 with a special range of device blocks. In a
// partition that holds the whole range, the range is filled two blocks at a time: a pair of
// blocks with a bad block in it is left out whole, so that data in the range always lies on
// two neighbouring good blocks.
#ifndef BBMGR_SKIPMPF_V21_H
#define BBMGR_SKIPMPF_V21_H

#include "skip/BBMgr_SkipMPF.h"

class BBMgr_SkipMPF_V21 : public BBMgr_SkipMPF {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_SkipMPF_V21(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;

protected:
    // The special range, in a partition that holds all of it.
    const PARTITION_PAIRS* PartitionPairs(u32 partition) override;

    u32 m_SpecialRangeStart;
    u32 m_SpecialRangeEnd;
    PARTITION_PAIRS m_SpecialPairs; // the range as the maps walk it
};

#endif
