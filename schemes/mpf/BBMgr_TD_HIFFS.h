// Scheme 214: devices for the HiFFS flash file system. The top of the device is a reserve
// area: its two lowest good blocks carry the bad-block map (a HiFFS map sector in their first
// page, one copy each), and each bad block below it is replaced by a good reserve block taken
// from the top down. Every other block of the image goes block for block.
#ifndef BBMGR_TD_HIFFS_H
#define BBMGR_TD_HIFFS_H

#include "BadBlockMgr.h"

class BBMgr_TD_HIFFS : public BadBlockMgr {
public:
    // A map sector holds 120 entries and the reserve area needs one per block: the two map
    // blocks and one for each bad block allowed.
    enum { BAD_BLOCKS_MAX = 118, MAP_BLOCKS = 2 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_TD_HIFFS(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();
    virtual void BlockNumTranslate(u32 logical, u32* phys);
    virtual u32 NumBlocksProgGet();
    virtual u32 NumBlocksReadGet();
    virtual void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
    virtual bool BadBlocksReadNotify();
    // The two map blocks are written ahead of the image, whatever range of it the host hands
    // over: the map has to be on the device wherever a bad block was replaced.
    virtual u32 GetNumBlocksPreProg();
    virtual u32 GetPreProgBlock(u32 index, u32* phys);
    virtual ~BBMgr_TD_HIFFS();

    u32 m_MapLogBlk_1;   // logical block of the map copy with copy byte 0
    u32 m_MapLogBlk_2;   // logical block of the map copy with copy byte 1
    u32 m_ReservedStart; // first block of the reserve area
    u32 m_Map_PhyBlk_1[BB_MAX_DUTS];
    u32 m_Map_PhyBlk_2[BB_MAX_DUTS];
    u8* m_MapSector0_p[BB_MAX_DUTS]; // first page of m_MapLogBlk_1, per DUT
    u8* m_MapSector1_p[BB_MAX_DUTS]; // first page of m_MapLogBlk_2, per DUT

private:
    // Whether the image's logical block has no place of its own: a map block, or a block
    // whose place lies in the reserve area where the replacements go.
    bool IsUnplaced(u32 logical);
    // The image data of the unplaced blocks may only be erased bytes: they are left out with
    // one line in the event log; data there ends the operation with error 41.
    void UnplacedImageCheck();
    // DUT d's map sector with copy byte 1 from its bad-block list.
    void MapSectorBuild(u32 d);

    bool m_bUnplacedChecked; // the unplaced blocks were looked at since the last power up
};

#endif
