// Scheme 182: the v2.1 partitions of scheme 115 for the L300 terminal. Partition 0 is written
// in place: its blocks do not move past bad ones, a bad one is left out, and it fails no
// socket. The other partitions skip their bad blocks, and while any of them is in use block 7
// must be good. On x16 devices the setting "BB Mark position" names a spare word.
#ifndef BBMGR_NC_L300_04_H
#define BBMGR_NC_L300_04_H

#include "BBMgr_QualcommMPF_21.h"

class BBMgr_NC_L300_04 : public BBMgr_QualcommMPF_21 {
public:
    enum { REQUIRED_GOOD_BLOCK = 7 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_NC_L300_04(BB_SCHEME_CTOR_PARAMS);

protected:
    virtual bool PartitionSkipped(u32 partition);
    virtual bool PartitionCheck(u32 dut, u32 partition, u32 bad);
    virtual u32 MarkPositionEntry(u32 position);
};

#endif
