// Scheme "File System style": the image keeps its own block numbers, each bad block is
// replaced by a block of the reserved block area (RBA) at the top of the device, and page 0 of
// block 0 carries the map of bad blocks and their replacements after the image's first 8
// bytes, for the target's file system to read.
#ifndef BBMGR_FS_H
#define BBMGR_FS_H

#include "BadBlockMgr.h"

class BBMgrFS : public BadBlockMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgrFS(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    ~BBMgrFS() override;

    // Replacements and map pages of every DUT; true when the host refused a failure report.
    bool BMPBufferGenerate();

    // Bytes of page 0 that the map's header keeps from the image.
    static const u32 MAP_HEADER_BYTES = 8;

    u32 m_usRBAStartNo;              // first block of the RBA
    u32 m_usRBABlkAmount;            // blocks in the RBA: the most bad blocks allowed
    u32 m_map_page_bytes;            // a page with its spare area, in bytes
    u8* m_map_page_p[BB_MAX_DUTS];   // per DUT, the map as built
    u8* m_page0_p[BB_MAX_DUTS];      // per DUT, the page written to block 0 page 0
};

#endif
