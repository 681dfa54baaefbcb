// Scheme 136: the sixteen partitions of the settings "IMP Partition 1 Start" .. "IMP Partition
// 16 Length", skipped per partition, with a fixed mark pattern at spare units 0, 52 and 53
// (x8) or 0, 26 and 27 (x16), offered for main areas above 512 words only.
#ifndef BBMGR_INFINION_MPF_H
#define BBMGR_INFINION_MPF_H

#include "support/PartitionSkip.h"

class BBMgr_InfinionMPF : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_InfinionMPF(BB_SCHEME_CTOR_PARAMS);
};

#endif
