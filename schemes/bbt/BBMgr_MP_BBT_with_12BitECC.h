// Scheme 302, for x8 devices with 2048 + 128-byte pages and at most 4096 blocks. Partitions
// from settings: the low logical blocks (partitions 1 to 3) skip the bad blocks, with logical
// blocks 7/8, 9/10, 11/12 and 13/14 each on two adjacent good blocks; partition 4 goes block
// for block, each bad block replaced from a reserve of the top 5 % of the device. Page 0 of
// blocks 1 and 2 carries each socket's table of replaced and free reserve blocks, in four
// 538-byte chunks with a BCH-12 code each. A device that carries the table is scanned for the
// scheme's own bad-block mark (page byte 512 reading 0x00) instead of the makers' marks.
#ifndef BBMGR_MP_BBT_WITH_12BIT_ECC_H
#define BBMGR_MP_BBT_WITH_12BIT_ECC_H

#include "BBMgr_Skip.h"

class ImageContent;

class BBMgr_MP_BBT_with_12BitECC : public BBMgr_Skip {
public:
    // A partition record as the settings give it; End is exclusive. Start 0xFFFFFFFF: absent.
    struct PARTITION_RECORD {
        u32 Start;
        u32 End;
        u32 Length;
        u32 Attribute;
    };

    enum {
        CHUNK_BYTES = 538, // 512 table bytes, 6 metadata bytes, 20 code bytes
        CHUNK_DATA_BYTES = 512,
        CHUNK_CODE_AT = 518, // within the chunk: the code of its first 518 bytes
        SIGNATURE_AT = 512,  // page bytes 512 and 513: 0xBB 0xBB
        MARK_AT = 512,       // the word the mark scan compares
        ENTRY_BYTES = 8,
        PARTITIONS_MIN = 4, // records 2 and 3 (partitions 3 and 4) drive the maps
        DEVICE_BLOCKS_MAX = 4096
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MP_BBT_with_12BitECC(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    int BB_QueryStyle() override;
    int BB_InitialHandleBBMark() override;
    bool BB_MarkQueryPage(int j, int block, int& page, u16* data, u16* mask) override;
    u16 BB_MarkAnalyzePageResult(int j, int block, u16* result) override;
    int BB_MarkGetNumPages(int block) override;
    bool BB_GetBadBlockInfo(u8* info) override;
    ~BBMgr_MP_BBT_with_12BitECC() override;
    using BBMgr_Skip::BlockNumTranslate;

    // False when a failed socket was the last one.
    bool MakeBRTable();
    // False when a failed socket was the last one.
    bool MapBlock();
    u32 GenBBTPage();

    u8* m_bBBMarkInfo;                // per block, bit d: DUT d's mark scan found it bad
    u8 m_bMarkInfoValid;              // 0 once a DUT lacks the table signature
    u32* m_dwBlockMap[BB_MAX_DUTS];   // per DUT: logical -> physical block
    u8* m_bBBTPageBuff[BB_MAX_DUTS];  // per DUT: the table page
    u32* m_BB_RP_Table[BB_MAX_DUTS];  // per DUT: the reserve blocks, highest first
    bool m_RPTableBuilt[BB_MAX_DUTS]; // the DUT's reserve had room for its bad blocks
    u32 m_dwPartitionCount;
    PARTITION_RECORD* m_part_p;
    u32 m_dwReserveBlocks;

private:
    bool Listed(u32 dut, u32 block) { return ListedBadBlocksCount(dut, block, block) != 0; }
    const PARTITION_RECORD& P3() const { return m_part_p[2]; }
    const PARTITION_RECORD& P4() const { return m_part_p[3]; }
    // The logical blocks the skip map covers (partitions 1 to 3) and the replacement map's.
    u32 SkipEnd() const;
    u32 ReplaceStart() const;
    u32 ReplaceEnd() const;
    void PartitionsCheck();
    // DUT d's skip map with the pair rule; false when it runs out of blocks.
    bool SkipMapBuild(u32 d);
    // Image data where the scheme writes nothing, or its own table page, is refused unless
    // erased.
    void DroppedImageCheck();

    bool m_bDroppedChecked;
};

#endif
