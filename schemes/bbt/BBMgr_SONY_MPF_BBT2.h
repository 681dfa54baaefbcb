// Scheme 308: the sixteen settings-defined partitions skipped per partition, and on every
// socket a bad-block table written twice, as page 0 of the image's last two logical blocks: the
// main page ("Bbt0") in the socket's highest good block, the mirror ("1tbB") in the next good
// block below it. The table holds two bits per block in chunks of 540 bytes (512 table bytes,
// their ten-byte Reed-Solomon code, the version, the signature and the fixed bytes' own code),
// one chunk per 2048 blocks. The other pages of the two table blocks are not programmed. The
// two table blocks are programmed and verified ahead of the image, main first, so that they
// land whether or not the image's range reaches the last two logical blocks.
//
// A table block never shares a block with an image block: a socket whose image blocks reach
// its table locations fails, and a layout whose partitions hold the last two logical blocks as
// image blocks is refused. The table covers at most 6144 blocks and needs 540 bytes of page per
// chunk: other devices are refused at Initialize.
#ifndef BBMGR_SONY_MPF_BBT2_H
#define BBMGR_SONY_MPF_BBT2_H

#include "bbt/RsTenByteCode.h"
#include "mpf/BbtSignaturePage.h"
#include "support/PartitionSkip.h"

class BBMgr_SONY_MPF_BBT2 : public PartitionSkipMgr, protected RsTenByteCode {
public:
    enum {
        TABLE_MAX_BLOCKS = 6144, // the blocks the table's three chunks hold
        FIXED_AT = 522,          // the version, the signature, three 0xFF and their code
        FIXED_BYTES = 18
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_SONY_MPF_BBT2(BB_SCHEME_CTOR_PARAMS);
    ~BBMgr_SONY_MPF_BBT2() override;

    void Initialize() override;
    using BBMgr_Skip::BlockNumTranslate;
    // The two table blocks go to each socket's table locations, every other block by the maps.
    void BlockNumTranslate(u32 logical, u32* phys) override;
    // Page 0 of the table blocks is each socket's table page; their other pages are skipped.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // The two table blocks, main then mirror, with each socket's table locations.
    u32 GetNumBlocksPreProg() override { return 2; }
    u32 GetPreProgBlock(u32 index, u32* phys) override { return LastBlocksPreProg(index, 2, phys); }
    bool BadBlocksReadNotify() override;
    // The table pages, the partitions' maps and the table locations of every socket.
    void MapBlocks() override;

    // The codes of a finished table page (RsTenByteCode::MakeSpare for this device).
    void MakeSpare(u8* page);
    // Exchanges the two bytes of every 16-bit pair of buffer[0 .. bytes).
    void SwapEndianBuff(u8* buffer, u32 bytes);

    u8* m_mirror_bbt_page[BB_MAX_DUTS]; // per DUT, the mirror table page ("1tbB")
    u8* m_main_bbt_page[BB_MAX_DUTS];   // per DUT, the main table page ("Bbt0")
    u32 m_location_mirror[BB_MAX_DUTS]; // per DUT, the mirror table's block
    u32 m_location_main[BB_MAX_DUTS];   // per DUT, the main table's block
    u32 m_mirror_bbt_block;             // logical block of the mirror table: m_dev_blocks - 2
    u32 m_main_bbt_block;               // logical block of the main table: m_dev_blocks - 1

private:
    // Bytes 522 .. 539 of a copy: the version, the signature, three 0xFF, and the code of these
    // eight bytes as the end of a block of 504 erased bytes.
    void FixedBytesMake(BbtSignaturePage::COPY_E copy, u8* fixed);
    // Both pages of DUT d erased but for their fixed bytes.
    void TablePagesReset(u32 d);
    // DUT d's table locations: its highest good block and the next good block below it; false
    // when a rejection found no socket left.
    bool TableLocationsFind(u32 d);
    // Whether an image block of DUT d's maps lands on one of its table locations; false when a
    // rejection found no socket left.
    bool TableCollisionCheck(u32 d);
    // A used partition whose image blocks hold a table block is refused.
    void TableBlocksOutsideImageCheck();

    u8 m_fixed_mirror[FIXED_BYTES]; // bytes 522 .. 539 of each copy
    u8 m_fixed_main[FIXED_BYTES];
};

#endif
