// Scheme 283: the sixteen partitions of the settings "MMP Partition 1 Start" .. "MMP Partition
// 16 Length", skipped per partition, with a fixed mark pattern at spare units 0 and 90 (x8) or
// 0 and 45 (x16).
#ifndef BBMGR_MARVELL_MPF_H
#define BBMGR_MARVELL_MPF_H

#include "support/PartitionSkip.h"

class MarvellMPF : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    MarvellMPF(BB_SCHEME_CTOR_PARAMS);
};

#endif
