// Scheme 276: the 256 partitions of scheme 265 for images whose upper partitions hold UBI
// volumes. Every partition from the block "MTD1 Start block" on is a UBI area: a socket with
// more bad blocks there than the partition's reserve is not failed for it, and the image
// blocks its good blocks cannot hold are left out on that socket (UBI gets by without a
// volume's last, erased blocks). Such a block that holds data fails that socket. Without the
// setting no partition is a UBI area. In every partition a logical block has a place only
// inside its own partition. The mark pattern is scheme 26's (one code per spare byte, main
// areas of 512 to 8192 bytes); "MTD2 Start block" .. "MTD4 Start block" are read and kept.
#ifndef BBMGR_VISTEON_UBI_H
#define BBMGR_VISTEON_UBI_H

#include "mpf/BBMgr_Visteon.h"

class BBMgr_Visteon_UBI : public BBMgr_Visteon, protected PartitionHooks {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Visteon_UBI(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    // The image page, left out (a null pointer) on each socket where the block has no place.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    void MapBlocks() override;

protected:
    void SelectionSet() override;
    // Only a partition below the UBI area fails a socket short of good blocks.
    bool PartitionCheck(u32 dut, u32 partition, u32 bad) override;

    u32 m_MTD1_StartBLK; // the UBI area's first block; "no block": none
    u32 m_MTD2_StartBLK;
    u32 m_MTD3_StartBLK;
    u32 m_MTD4_StartBLK;
};

#endif
