// Boot-area reserve pools without a stored map: the image's blocks keep their own numbers in a
// boot storage area at the device's start, and each bad block of the area's user part is
// replaced by a good block of a reserve pool at the top of the area, by a rule that follows
// from the socket's bad-block list alone. Nothing but the image's own bytes is written.
//
// The two schemes are one class; a const record says which socket limit a scheme applies.
#ifndef BBMGR_BOOT_AREA_POOL_H
#define BBMGR_BOOT_AREA_POOL_H

#include "BadBlockMgr.h"

struct BOOT_AREA_POOL_VARIANT {
    const char* className;  // the destructor's debug line names it
    bool configurable;      // the limit counts bad blocks inside the area, against the setting
                            // "# of Allowable Bad Blocks in Boot Area"; else all listed ones
                            // against the reserve
    const char* limitLine;  // the event-log line of a socket over its limit: socket, count
};

class BBMgr_BootAreaPool : public BadBlockMgr {
public:
    BBMgr_BootAreaPool(BB_SCHEME_CTOR_PARAMS, const BOOT_AREA_POOL_VARIANT& variant);

    // The reserve and everything above it out of the job; the maps.
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    // The area's user part, at most the image.
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    // Image data the area cannot hold is refused before anything is programmed.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // The base's checks, the socket limit and each socket's map.
    bool BadBlocksReadNotify() override;
    ~BBMgr_BootAreaPool() override;

    u32 m_BootAreaBlocks;   // A: the boot storage area, blocks 0 to A - 1
    u32 m_ReserveBlocks;    // R: its top R blocks replace the bad ones below them
    u32 m_AllowedBadBlocks; // the configurable limit
    u32* m_BlockMap_p[BB_MAX_DUTS];

private:
    // Socket d's map; false when its reserve runs out (the map is then "no block").
    bool MapBuild(u32 d);
    void ImageBeyondAreaCheck();

    const BOOT_AREA_POOL_VARIANT& m_variant;
    bool m_imageChecked; // since the last power up
};

// "PAN No Map style": a socket with more listed bad blocks than reserve blocks fails.
class BBMgrPAN_No_Map : public BBMgr_BootAreaPool {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgrPAN_No_Map(BB_SCHEME_CTOR_PARAMS);
};

// "PAN No Map Config style": a socket with more bad blocks inside the boot area than "# of
// Allowable Bad Blocks in Boot Area" (by default the reserve's size) fails.
class BBMgrPAN_No_Map_Config : public BBMgr_BootAreaPool {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgrPAN_No_Map_Config(BB_SCHEME_CTOR_PARAMS);
};

#endif
