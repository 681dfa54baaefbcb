// Scheme 311: the sixteen settings-defined partitions skipped per partition, without a
// special mark pattern: the algorithm reads the makers' marks as usual. It computes no code of
// its own.
#ifndef BBMGR_SKIP_BCH4_H
#define BBMGR_SKIP_BCH4_H

#include "support/PartitionSkip.h"

class BBMgr_Skip_BCH4 : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_BCH4(BB_SCHEME_CTOR_PARAMS);
};

#endif
