// Scheme "BBM_Reserve_BBT": the image is placed block for block, and a block that is bad on a
// socket is written instead into a good block of a reserved area of R blocks at the top of
// the device. Each socket's relocation table, listing its bad blocks with their replacements,
// is the last page of block 0; optionally that page carries the six-byte code of each of its
// sectors in its spare area, and the 23 pages before it stay erased. The reserved area is
// taken out of the host's block selection. Only pages with 64 spare bytes are served.
#ifndef BBMGR_RESERVE_BBT_H
#define BBMGR_RESERVE_BBT_H

#include "BadBlockMgr.h"

class BBMgr_Reserve_BBT : public BadBlockMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Reserve_BBT(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    void PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_Reserve_BBT() override;

    // The translation through the socket's relocation table; start is not used.
    virtual void BlockNumTranslate(u32 logical, u32* phys, u32 start);

    // The six-byte sector code of the table page's spare area.
    void ECC_Monahans_6BYTE_2(const u8* data, u8* ecc, u8 type);

    u32 m_reserved_blocks;      // R: "MON: Number of Reserved blocks"
    u32 m_next_reserved_block;  // the block just above the reserved area
    bool m_update_ecc;          // "Spare area" non-zero: codes in the table page's spare area
    bool m_force_ff_tables;     // the pages before the table page stay erased
    u32* m_repl_blocks[BB_MAX_DUTS]; // per DUT, the replacement of each listed bad block
    u8* m_table_page[BB_MAX_DUTS];   // per DUT, the relocation table page

protected:
    // The table page's bytes past the table, from the image, and its codes.
    void TablePageFinish(u8* table, const u8* image);
    // The bad blocks of DUT d that an image block would need and the table cannot relocate.
    bool HasUnplacedBadBlock(int d, u32* block);
    void BuffersFree();
    // Image blocks inside a reserved area below the device's top are not placed: they must
    // hold nothing but erased bytes.
    void AreaImageCheck();

    u8 m_tables_built;  // DUTs whose table the last bad-block report built
    bool m_area_checked; // AreaImageCheck ran since the last power up
};

#endif
