// The Voicemate2 region layout that schemes 51 and 65 share: the device cut into fixed regions
// of logical blocks, some skipping bad blocks inside their bounds, some placed on the first run
// of two, three or four good blocks, and a row of language groups of 398 blocks above them.
// Per socket a management page (magic "Voicemate2") records where the regions landed and which
// blocks are bad, and the address tables of some image blocks are rewritten per socket to the
// blocks where their targets landed, each rewritten address with its parity code.
//
// Block addresses on the pages and in the tables are byte addresses of the main areas (block x
// E, E = main bytes x pages a block), big-endian.
#ifndef VOICEMATE2_LAYOUT_H
#define VOICEMATE2_LAYOUT_H

#include "BBMgr_Skip.h"

class BBMgr_Voicemate2Layout : public BBMgr_Skip {
public:
    // What tells one layout from the other.
    struct LAYOUT_STYLE {
        const char* className;
        const char* srcFile;
    };

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    using BBMgr_Skip::BlockNumTranslate;
    u32 NumBlocksProgGet() override { return m_dev_blocks; }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    void NewDevicesNotify() override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_Voicemate2Layout() override;

    // Block x E at the entry's place in DUT d's management page.
    void Store_Address_Into_Managment_Block(u32 dut, u32 entry, u32 block);
    // The parity code at bytes 124-127 (which 0) or 252-255 (which 1).
    void Store_ECC_Into_Managment_Block(u32 dut, u32 which, u32 ecc);
    // The 24-bit line and column parity code of 128 or 4 bytes: 0 0 CP5..CP0 | 0 0 LP13..LP8 |
    // LP7..LP0, not complemented.
    static u32 tools_calculate_ecc(const u8* data, u8 length);
    // The first block at or after `block` that DUT d does not list as bad.
    u32 Search_Valid_Block(u32 dut, u32 block);
    // The first start of `count` consecutive good blocks at or after `block` on DUT d.
    u32 Assign_Dynamic_Region(u32 dut, u32 block, u32 count);

    // The byte offset of management-page entry k.
    static u32 EntryAt(u32 k);
    // The first block of language group g.
    virtual u32 GroupBase(u32 g) const = 0;
    virtual u32 GroupCount() const = 0;

    static const u32 GROUP_BLOCKS = 398;
    static const u32 GROUP_COPIES[6]; // a group's blocks that the work space keeps
    static const u32 MGMT_BLOCKS[2]; // page 0 of logical blocks 0 and 65 carries the page

    u8* m_mgmt_page_p[BB_MAX_DUTS];     // per DUT, the management page with its spare area
    u32 m_region_start[BB_MAX_DUTS][10]; // per DUT, the fixed regions' first blocks
    u32 m_group_start[BB_MAX_DUTS][6][2]; // per DUT and group, regions A and B
    u8* m_workspace_p;                  // the host's work space: the copied image blocks
    u32 m_main_bytes;
    u32 m_spare_bytes;
    u32 m_page_bytes;

protected:
    // A copied image block: its pristine copy and the copy of DUT i at dut + stride x i, in
    // work-space blocks.
    struct COPY_SLOT {
        u32 block;
        u32 pristine;
        u32 dut;
        u32 stride;
    };

    BBMgr_Voicemate2Layout(BB_SCHEME_CTOR_PARAMS, const LAYOUT_STYLE& style);

    // The layout's own settings, read before the work space (Initialize).
    virtual void SettingsRead() {}
    // The fewest device blocks the layout fits.
    virtual u32 MinimumBlocks() const = 0;
    // The copied image blocks, in the order Initialize reads them.
    virtual void SlotsBuild() = 0;
    // The entries NewDevicesNotify writes, and those of the fixed regions after the power up's
    // reports (with m_region_start), up to the page's first code.
    virtual void FixedEntriesStore(u32 dut) = 0;
    virtual void RegionEntriesStore(u32 dut) = 0;
    // The region tables of the layout's own, rewritten after the group tables.
    virtual void RegionTablesRewrite() = 0;
    // The layout's translation of a block outside the language groups.
    virtual void RegionTranslate(u32 logical, u32* phys) = 0;
    // Logical blocks that the layout places on another's block on every socket (its fixed
    // many-to-one area): they have no place of their own.
    virtual bool SharesABlock(u32 logical) const = 0;

    void SlotAdd(u32 block, u32 pristine, u32 dut, u32 stride);
    // DUT d's copy (d 4: the pristine one) of image block `block`; null when none is kept.
    u8* CopyOf(u32 block, u32 d);
    // Skip from `start` for every DUT; a place above `clamp` has no room in its region: no
    // block (its image block is checked before the pass).
    void SkipClamped(u32 logical, u32* phys, u32 start, u32 clamp);
    // The address table in `table` rewritten per DUT towards the DUT's place of each address's
    // block, the codes into the copies of image block `codes`.
    void AddressTableRewrite(u32 table, u32 codes);
    // Each address of `table` moved, per DUT, into block `target[d]` (same offset), the codes
    // into the copies of image block `codes`; a null target: each address's own block's place.
    void AddressTableRetarget(u32 table, u32 codes, const u32* target);

    static const u32 MAX_SLOTS = 40;
    COPY_SLOT m_slots[MAX_SLOTS];
    u32 m_slot_count;
    u32 m_block_bytes; // B: a block's bytes with the spare areas
    u32 m_addr_unit;   // E: a block's main-area bytes, the unit of an address

private:
    void GroupTranslate(u32 logical, u32* phys);
    void GroupEntriesStore(u32 dut);
    // Before the first page of an image pass: image blocks that find no block of their own.
    void UnplacedImageCheck();
    void AddressWrite(u32 table, u32 codes, u32 d, u32 offset, u32 address);

    const LAYOUT_STYLE& m_style;
    bool m_unplaced_checked;
};

#endif
