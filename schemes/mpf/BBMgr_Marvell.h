// Scheme 105: the sixteen settings-defined partitions skipped per partition, with the older
// selection rule: a used sixteenth partition keeps the blocks after its image data selected,
// and the selection is never committed (the host applies it as it takes changes). Its mark
// pattern holds the first and the sixth spare unit.
#ifndef BBMGR_MARVELL_H
#define BBMGR_MARVELL_H

#include "support/PartitionSkip.h"

class BBMgr_Marvell : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Marvell(BB_SCHEME_CTOR_PARAMS);
};

#endif
