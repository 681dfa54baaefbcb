// Scheme 298: the v2.1 partitions of scheme 115 with up to sixteen bad-block limit areas.
// While partition j is in use, a socket with more bad blocks in limit area j + 1 than the area
// allows is failed, as one short of good blocks in a partition is.
#ifndef BBMGR_QMP_V21_EN_WITH_BB_LIMITATION_H
#define BBMGR_QMP_V21_EN_WITH_BB_LIMITATION_H

#include "BBMgr_QualcommMPF_21.h"

class BBMgr_QMP_v21_En_with_BB_Limitation : public BBMgr_QualcommMPF_21 {
public:
    enum { BBL_AREAS = 16 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_QMP_v21_En_with_BB_Limitation(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();

protected:
    void LimitAreasRead();
    virtual bool PartitionDutMapped(u32 dut);
    virtual bool PartitionCheck(u32 dut, u32 partition, u32 bad);

    // Limit area i carries the number i + 1 in its settings; "no block": not given.
    u32 m_BBLStart[BBL_AREAS];
    u32 m_BBLEnd[BBL_AREAS]; // inclusive
    u32 m_BBLMaxBB[BBL_AREAS];
    u32 m_BBLSize[BBL_AREAS];
    u32 m_BBLBadBlocks[BB_MAX_DUTS][BBL_AREAS];
};

#endif
