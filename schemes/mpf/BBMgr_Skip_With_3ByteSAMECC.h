// Scheme 295: the sixteen settings-defined partitions skipped per partition, with a mark
// pattern of one code per spare byte (main areas of 512, 2048 or 4096 bytes) that the mark
// settings fill. It computes no code of its own.
#ifndef BBMGR_SKIP_WITH_3_BYTE_SAMECC_H
#define BBMGR_SKIP_WITH_3_BYTE_SAMECC_H

#include "support/PartitionSkip.h"

class BBMgr_Skip_With_3ByteSAMECC : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_With_3ByteSAMECC(BB_SCHEME_CTOR_PARAMS);
};

#endif
