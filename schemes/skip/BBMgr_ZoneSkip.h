// Zone skips: the device is cut into zones of 1024 blocks, each holding a fixed share of 1000
// logical blocks of the image, so that a bad block moves data only inside its own zone and
// every zone starts at a fixed block. Inside a zone the skip rule places the blocks, counting
// bad blocks from the zone's first block.
//
// The two schemes are one class; a const record says how a scheme counts its zones and what it
// does with a zone of too many bad blocks.
#ifndef BBMGR_ZONE_SKIP_H
#define BBMGR_ZONE_SKIP_H

#include "BadBlockMgr.h"

struct ZONE_SKIP_VARIANT {
    const char* className;   // the destructor's debug line names it
    u32 firstZoneExtra;      // zone 0 holds 1000 + this many logical blocks
    u32 zoneBadLimit;        // a socket with more listed bad blocks in a zone fails
    bool limitOwnCheck;      // the limit is the project's: a failed socket is not reported again
    bool readsMarkOffset;    // "Bad Block Marker Offset" 1 moves the mark (construction)
};

class BBMgr_ZoneSkip : public BadBlockMgr {
public:
    enum { ZONE_BLOCKS = 1024, ZONE_LOGICAL_BLOCKS = 1000, ZONE_SPARE_BLOCKS = 24 };

    BBMgr_ZoneSkip(BB_SCHEME_CTOR_PARAMS, const ZONE_SKIP_VARIANT& variant);

    // The zone count tested; error 553 on a device smaller than one zone.
    void Initialize() override;
    // The skip inside the logical block's zone. A place past the device fails that socket
    // alone; error 40 only when no socket is left.
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    // The base's checks, then the zone limit.
    bool BadBlocksReadNotify() override;
    ~BBMgr_ZoneSkip() override;

    u16 m_NumZones;

private:
    const ZONE_SKIP_VARIANT& m_variant;
};

// "1000 Logical Block Skip": zone 0 holds logical blocks 0 to 1000, zone z the next 1000; a
// socket with more than 22 bad blocks in a zone fails.
class BBMgr_1000_Logical_Block_Skip : public BBMgr_ZoneSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_1000_Logical_Block_Skip(BB_SCHEME_CTOR_PARAMS);
};

// "1000 Logical Block Skip 2.0": zone z holds logical blocks 1000z to 1000z + 999.
class BBMgr_2_1000_LogBlock_Skip : public BBMgr_ZoneSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_2_1000_LogBlock_Skip(BB_SCHEME_CTOR_PARAMS);
};

#endif
