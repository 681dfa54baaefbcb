// Scheme 86: the sixteen settings-defined partitions of scheme 26 for an image laid out in a
// remapped block order. The image's blocks, the partition settings and the host's selection
// count blocks in that order; the device is addressed physically. A byte address in the
// remapped order and a physical one differ by an exclusive-or with 0x1FC00000 and a start
// offset that depends on the device size, so on a device of 1024 blocks of 128 KiB a block's
// remapped number is the block XOR 0x3E0 (its 32 groups of 32 blocks in reverse order).
//
// After every power up each DUT's bad blocks are converted into the remapped order and sorted,
// skipped per partition there, and every mapped block is converted back to its physical
// number. No special mark pattern.
#ifndef BBMGR_BH200_BROADCOM_H
#define BBMGR_BH200_BROADCOM_H

#include "support/PartitionSkip.h"

class BBMgr_BH200_Broadcom : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_BH200_Broadcom(BB_SCHEME_CTOR_PARAMS);
    ~BBMgr_BH200_Broadcom() override;

    void Initialize() override;
    bool BadBlocksReadNotify() override;

    // The remapped number of physical block p, and the physical number of remapped block r.
    u32 Remapped(u32 p) const;
    u32 Physical(u32 r) const;

protected:
    // The byte offset taken off after the exclusive-or, by the device size.
    u32 StartOffsetFor() const;

    // Per DUT, its bad blocks in remapped numbers, ascending, in the first word of each entry
    // (the shared skip walk reads lists of this form).
    BB_TABLE_ENTRY* m_RemapBadBlocks_p[BB_MAX_DUTS];
    u32 m_RemapEntries; // entries of each list
    u32 m_dwStartOffset;
};

#endif
