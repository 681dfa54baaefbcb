// Scheme 154: the sixteen settings-defined partitions skipped per partition, with a mark
// pattern of one code per spare byte (main areas of 512, 2048 or 4096 bytes) that the mark
// settings fill.
#ifndef BBMGR_HUMAX_HDRMPF_H
#define BBMGR_HUMAX_HDRMPF_H

#include "support/PartitionSkip.h"

class BBMgr_HumaxHDRMPF : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_HumaxHDRMPF(BB_SCHEME_CTOR_PARAMS);
};

#endif
