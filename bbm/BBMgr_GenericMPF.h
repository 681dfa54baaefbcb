// Scheme 116: the 16 settings-defined partitions of scheme 26 with the same per-partition
// skip, but the whole device is deselected first and then exactly each used partition's image
// blocks are selected, so the partitions may come in any order. Its short mark pattern is
// offered only for small pages.
//
// A variant of the sixteen-partition base: its records say how it selects, what its "Not
// enough blocks" line reads, which lines and files its errors name and what its mark pattern
// holds; the class adds only its build-stamp line.
#ifndef BBMGR_GENERIC_MPF_H
#define BBMGR_GENERIC_MPF_H

#include "support/PartitionSkip.h"

class BBMgr_GenericMPF : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_GenericMPF(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;

protected:
    // A scheme on these rules with a mark pattern of its own.
    BBMgr_GenericMPF(BB_SCHEME_CTOR_PARAMS, const PARTITION_MARKS& marks);
};

#endif
