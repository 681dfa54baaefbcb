// Scheme 116: the 16 settings-defined partitions of scheme 26 with the same per-partition
// skip, but the whole device is deselected first and then exactly each used partition's image
// blocks are selected, so the partitions may come in any order. Its short mark pattern is
// offered only for small pages.
//
// A variant of scheme 26's partitions: its record says how it selects, what its "Not enough
// blocks" line reads and which lines and files its errors name; the class adds only its
// build-stamp line and its mark pattern.
#ifndef BBMGR_GENERIC_MPF_H
#define BBMGR_GENERIC_MPF_H

#include "BBMgr_QualcommMPF.h"

class BBMgr_GenericMPF : public BBMgr_QualcommMPF {
public:
    enum { GMPF_MARK_ENTRIES = 9 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_GenericMPF(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();
    virtual bool HasSpecialBBmark();

protected:
    // Marks in the first and the sixth spare unit.
    void SpecialBBmarkBuild();
};

#endif
