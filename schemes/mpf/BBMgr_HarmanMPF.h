// Scheme 190: the sixteen settings-defined partitions skipped per partition, with a mark
// pattern of 64 codes that the mark settings fill.
#ifndef BBMGR_HARMAN_MPF_H
#define BBMGR_HARMAN_MPF_H

#include "support/PartitionSkip.h"

class BBMgr_HarmanMPF : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_HarmanMPF(BB_SCHEME_CTOR_PARAMS);
};

#endif
