// Scheme 316: the v2.1 partitions of scheme 115, each with a bad-block maximum of its own
// ("QMP Partition %d Attribute"): a socket with more bad blocks in a partition than its
// maximum, or too few good blocks for its Length, is failed. Only the active sockets are
// mapped.
#ifndef BBMGR_QUALCOMM_MPF_21_MAXBB_H
#define BBMGR_QUALCOMM_MPF_21_MAXBB_H

#include "BBMgr_QualcommMPF_21.h"

class BBMgr_QualcommMPF_21_MaxBB : public BBMgr_QualcommMPF_21 {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_QualcommMPF_21_MaxBB(BB_SCHEME_CTOR_PARAMS);

    virtual ~BBMgr_QualcommMPF_21_MaxBB();

protected:
    virtual void PartitionTablesAlloc(u32 n);
    virtual void PartitionSettingsRead(u32 partition, int number);
    virtual bool PartitionDutMapped(u32 dut);
    virtual bool PartitionCheck(u32 dut, u32 partition, u32 bad);

    u32* m_PartitionAttribute_p; // per partition: the most bad blocks it may hold
};

#endif
