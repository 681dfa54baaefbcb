// Scheme 249: the ALG_MBBS partitions in two groups - a boot group kept in place and taken in
// groups of blocks of which each needs a good one, and a group skipped inside each partition -
// with a two-bit bad-block table in two copies at the end of the logical space (MbbsBbtPage),
// each 512 table bytes protected by a BCH-4 code, and a version byte that goes up each time a
// device is programmed again. The table is read back at power up; a socket whose table was read
// is placed, and its table written again, with the table's and the detected bad blocks together.
#ifndef BBMGR_MBBS_MPF_BCH4_H
#define BBMGR_MBBS_MPF_BCH4_H

#include "mpf/BBMgr_MBBS_MPF.h"
#include "mpf/BbtSignaturePage.h"

// The page of the table as the scheme builds it (logical form) and as it stands on the device
// (physical form). Logical: bytes 0 .. 2047 two bits per device block (block b in byte b / 4,
// bits 2 (b % 4) and 2 (b % 4) + 1; 11 good, 00 bad, 01 and 10 read as good), the code of table
// bytes 512 c .. 512 c + 511 at 2048 + 8 c (c = 0 .. 3), "Bbt0" (copy of the last logical block)
// or "1tbB" (copy of the one before) at 2104, the version at 2108, every other byte 0xFF.
// Physical: four runs of 520 bytes, each 512 table bytes followed by their 8 code bytes, then
// logical bytes 2080 .. 2111 where they are.
class MbbsBbtPage {
public:
    enum {
        MAIN_BYTES = 2048,
        PAGE_BYTES = 2112,
        SECTORS = 4,
        SECTOR_BYTES = 512,
        CODE_BYTES = 8,
        SIGNATURE_AT = 2104,
        VERSION_AT = 2108
    };
    // The table's fields, signature and version as the signature table page places them.
    static const BBT_PLACEMENT& Placement();

    // The code of each quarter of the table bytes into its place in the logical page.
    static void CodeStore(u8* logical);
    // Whether the logical page carries either copy's signature. The code is not checked.
    static bool HasSignature(const u8* logical);
};

class BBMgr_MBBS_MPF_BCH4 : public BBMgr_MBBS_MPF {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MBBS_MPF_BCH4(BB_SCHEME_CTOR_PARAMS);
    ~BBMgr_MBBS_MPF_BCH4() override;

    void Initialize() override;
    // The image's page; page 0 of the two table blocks is each socket's table page, their
    // other pages are not programmed.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // The table's bad blocks joined to the detected ones, the base's check, the must-be-good
    // blocks, the maps and the tables.
    bool BadBlocksReadNotify() override;
    // The two table blocks, programmed and verified ahead of the image, so that the tables land
    // whatever the image's size.
    u32 GetNumBlocksPreProg() override { return 2; }
    u32 GetPreProgBlock(u32 index, u32* phys) override;
    bool HasSpecialBBmark() override { return false; }
    u16* GetSpecialBBmark() override { return nullptr; }
    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_InitialHandleBBMark() override;
    bool BB_TableQueryPage(int index, int& block, int& page) override;
    bool BB_TableAnalyzeResult(int index, u16** pages) override;
    int BB_TableGetNumPages() override;
    bool BB_GetBadBlockInfo(u8* info) override;

    // The boot group in its groups, the skip group, then the table copies' blocks.
    void MapBlocks() override;
    // Each DUT's logical table page: the one read, with the bad blocks listed now, or a new
    // one; its version raised by one, or set to the init version.
    void CreateBBT();

    // Buffer `src` of one logical page into the physical order in `dst`, and back.
    void ConvertLogicPageToPhysicalPage(const u8* src, u8* dst);
    void ConvertPhysicalPageToLogicPage(const u8* src, u8* dst);

    u32 m_UbootGroup;      // blocks per group of the boot group
    u32 m_BBTInitVersion;  // the version written when m_BBTResetVersion is set
    u8 m_BBTResetVersion;  // 1: every table gets m_BBTInitVersion
    u32 m_BBTLocation;     // the highest block a table copy may lie in
    u32 m_BBTReserved;     // the blocks from m_BBTLocation down that may hold the copies
    u8* m_MustBeGood_p;    // one byte per device block: 1 = named by "Good Block %d number"
    u32 m_BBTExist;        // bit d: DUT d's table found, or DUT d not active; bits 4-7 set
    u8* m_BBTLogicPage_p[BB_MAX_DUTS];
    u8* m_BBTPhysPage_p[BB_MAX_DUTS];
    u8* m_BadBlockFlags_p[BB_MAX_DUTS]; // one byte per device block: 1 = listed bad

protected:
    void PartitionSettingsRead() override;

private:
    void TableSettingsRead();
    void TableBlocksSelect();
    void BuffersGet();
    void MustBeGoodRead();
    // The lists of the DUTs whose table was read, joined with the table's bad blocks.
    void TableBadBlocksJoin();
    // DUT d's table copies on the first two good blocks from m_BBTLocation down; false when a
    // rejection found no socket left.
    bool TableBlocksMap(u32 dut, bool socketsLeft);
    // Image data a partition selects in the table's logical blocks, looked at once per power up.
    void TableBlocksImageCheckOnce();
    void TablePagesBuild(u32 block, DATA_MODE_E& mode, u8** data);
    void* MemGet(u32 bytes, const char* what, u16 line);

    u8 m_TableOverImage; // bit j: a partition had selected logical block m_dev_blocks - 1 - j
    bool m_bTableImageChecked;
};

#endif
