// Scheme 284 "MPF - Davinci": the relocating partition frame without a table, for DaVinci
// boot: the first two partitions hold the boot loaders and keep every block at its own address
// (a bad block there is left out on the socket that has it, so that the boot code finds the
// loaders where it looks); the others skip their bad blocks. Page 0 of image block 1 must carry
// the boot signature while block 1 lies below "Kernel Block #".
#ifndef BBMGR_MPF_DAVINCI_H
#define BBMGR_MPF_DAVINCI_H

#include "mpf/MpfFrame.h"

class BBMgr_MPF_DaVinci : public MpfFrameMgr {
public:
    enum { BOOT_PARTITIONS = 2, KERNEL_BLOCK_DEFAULT = 50 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MPF_DaVinci(BB_SCHEME_CTOR_PARAMS);

    // The image's page; the boot signature checked in block 1's first page, and a boot
    // block that is bad on a DUT not programmed there.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // The blank check asks for each block's first page: a boot block bad on a DUT is not
    // looked at there.
    bool BBMDisturbBlankCheck() override;

    u32 m_KernelBlock; // "Kernel Block #": the blocks below it form the boot area

protected:
    void FrameSettingsRead() override;
    bool PartitionInPlace(u32 slot) override;
    // A boot partition fails its socket only when every block of it is bad.
    bool InPlaceCheck(u32 dut, u32 slot, u32 bad) override;
    // The boot partitions leave their bad blocks out by design.
    bool PlaceRequired(u32 logical) override;
    // A block kept where it is, or out of the layout, is listed only from level 2.
    void MappedBlockPrint(u32 dut, u32 block, u32 place) override;

private:
    bool InBootPartition(u32 block);
};

#endif
