// Scheme 259: the sixteen settings-defined partitions skipped per partition, where the blocks
// from the second partition's start on are written with the device's on-chip ECC. It builds
// the mark pattern of one code per spare byte but offers none: the algorithm reads the makers'
// marks as usual.
#ifndef BBMGR_SKIP_MIXED_ECC_H
#define BBMGR_SKIP_MIXED_ECC_H

#include "support/PartitionSkip.h"

class BBMgr_Skip_MixedECC : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_MixedECC(BB_SCHEME_CTOR_PARAMS);

    // No on-chip ECC below "QMP Partition 2 Start", on every DUT from it on.
    int QueryExpOnChipECCState(int block) override;
};

#endif
