// Scheme 213: up to 32 partitions given in bytes - where each starts in the device and how
// much data it holds. The image holds the partitions' data back to back; each partition's
// data is placed from its start on, past every bad block counted from block 0 of the device,
// so that bad blocks of lower partitions shift the higher ones too.
#ifndef BBMGR_MTK_MTD_MP_H
#define BBMGR_MTK_MTD_MP_H

#include "BadBlockMgr.h"

class BBMgr_MTK_MTD_MP : public BadBlockMgr {
public:
    enum { MAX_PARTITIONS = 32 };
    static constexpr u32 PARTITION_UNUSED = 0xFFFFFFFF;

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MTK_MTD_MP(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    ~BBMgr_MTK_MTD_MP() override;

    bool IsPartitionUsed(u32 i) const { return m_PhyStartBlock[i] != PARTITION_UNUSED; }

    u32 m_PhyStartBlock[MAX_PARTITIONS];
    u32 m_DataBlocks[MAX_PARTITIONS];
    u32 m_DataStartBlock[MAX_PARTITIONS];

private:
    // The first used partition whose data holds the logical block; MAX_PARTITIONS for none.
    u32 PartitionOf(u32 logical) const;
    void LayoutCheck(u32 i);
};

#endif
