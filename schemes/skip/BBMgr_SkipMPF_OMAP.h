// Scheme 120: the boot-partition layout of scheme 149, with the boot loader, image block 0,
// copied into every selected block of the boot partition: the partition holds as many copies
// as it has good blocks, less one.
#ifndef BBMGR_SKIPMPF_OMAP_H
#define BBMGR_SKIPMPF_OMAP_H

#include "skip/BBMgr_SkipMPF_No_OMAP.h"

class BBMgr_SkipMPF_OMAP : public BBMgr_SkipMPF_No_OMAP {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_SkipMPF_OMAP(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;

protected:
    // Blocks Start to End - 1 of the boot partition selected, its End deselected.
    void BootPartitionSelect();
    // Image block 0, spare areas included, into the host's work space.
    void BootBlockCopy();

    u8* m_BootBlock_p; // the host's work space holding image block 0; null until Initialize
};

#endif
