// Scheme 217: the sixteen settings-defined partitions skipped per partition, with a mark
// pattern whose length follows the main area (16, 64 or 224 codes for 512, 2048 or 4096 bytes)
// and that the mark settings fill.
#ifndef BBMGR_SKIP_MPF_OMAP_H
#define BBMGR_SKIP_MPF_OMAP_H

#include "support/PartitionSkip.h"

class BBMgr_Skip_MPF_OMAP : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_MPF_OMAP(BB_SCHEME_CTOR_PARAMS);
};

#endif
