// Scheme 261: the sixteen settings-defined partitions skipped per partition, with a boot page
// of its own on every socket: page 0 of logical block 0 carries, in bytes 8 to 39, the low
// bytes of the blocks that socket's logical blocks 1 to 32 lie in, and in its spare area the
// SmartMedia code of each 256 bytes of its main area. Defined for x8 devices with 2048-byte
// main areas.
#ifndef BBMGR_SKIP_ECC_BL_H
#define BBMGR_SKIP_ECC_BL_H

#include "support/PartitionSkip.h"

class BBMgr_Skip_ECC_BL : public PartitionSkipMgr {
public:
    enum {
        BLOCK_MAP_BYTES = 34, // the excerpt of logical blocks 1 to 33 kept per socket
        BOOT_MAP_FIRST = 8,   // the boot page's bytes that name logical blocks 1 to 32
        BOOT_MAP_BYTES = 32,
        ECC_SECTOR_BYTES = 256
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_ECC_BL(BB_SCHEME_CTOR_PARAMS);

    // The device's geometry, then the partitions' steps and the per-socket buffers.
    void Initialize() override;
    // The maps, then each socket's excerpt of them.
    bool BadBlocksReadNotify() override;
    // Page 0 of logical block 0 rebuilt for each socket; every other page is the image's.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    ~BBMgr_Skip_ECC_BL() override;

protected:
    u8* m_BlockMapBytes_p[BB_MAX_DUTS]; // per DUT: low bytes of the blocks of logical blocks 1 .. 33
    u8* m_BootPageBuf_p[BB_MAX_DUTS];   // per DUT: its boot page
};

#endif
