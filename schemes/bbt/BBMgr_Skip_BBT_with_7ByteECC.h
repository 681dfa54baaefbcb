// Scheme 305: the image skips the bad blocks from block 0. Per socket a few spare bytes of the
// image's boot blocks (logical 0 and 1) name where logical blocks 1, 2 and 3 lie, and page 0
// of each table block (logical 2 and 3) lists the socket's bad blocks; every area rewritten
// gets a seven-byte BCH code. A device programmed before gives its bad blocks from its table
// ("bad block detection" on): the table style of detection.
#ifndef BBMGR_SKIP_BBT_WITH_7BYTE_ECC_H
#define BBMGR_SKIP_BBT_WITH_7BYTE_ECC_H

#include "BBMgr_Skip.h"

class BBMgr_SkipWithBBT7ByteECC : public BBMgr_Skip {
public:
    enum {
        BOOT_SIGNATURE_AT = 512,  // 0xC9 in a boot page
        BOOT_BLOCK1_AT = 514,     // pages 0..7: physical block of logical 1 x 64, 24 bits little-endian
        BOOT_TABLE_AT = 517,      // low byte of the physical block of logical 2
        BOOT_BLOCK3_AT = 518,     // low byte of the physical block of logical 3
        CODE_AT = 520,            // the code of bytes 0 .. 519
        TABLE_SIGNATURE_AT = 512, // 0xBB 0xFF in a table page
        TABLE_OTHER_AT = 514,     // the other table block, 16 bits little-endian
        ENTRIES_MAX = 512,        // 256 at bytes 0 .. 511, 256 at 528 .. 1039
        ENTRIES_FIRST_HALF = 256,
        SECOND_HALF_AT = 528,
        SECOND_CODE_AT = 1041, // the code of bytes 528 .. 1039
        TABLE_PAGES = 5        // the boot page of block 0 and each DUT's table page
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_SkipWithBBT7ByteECC(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    int BB_QueryStyle() override;
    int BB_InitialHandleBBMark() override;
    bool BB_TableQueryPage(int index, int& block, int& page) override;
    bool BB_TableAnalyzeResult(int index, u16** pages) override;
    int BB_TableGetNumPages() override;
    bool BB_GetBadBlockInfo(u8* info) override;
    ~BBMgr_SkipWithBBT7ByteECC() override;
    using BBMgr_Skip::BlockNumTranslate;

    bool CreateBootPage(u32 block, u32 page, u8** data);
    bool CreateBBTablePage(u32 block, u32 page, u8** data);
    bool BBT_PageAnalyzeResult(u16** pages);
    // The seven-byte code of len bytes; -1 (nothing written) for more than 520.
    int ecc_caculator(const u8* data, int len, u8* code);

    u8* m_out_page_p[BB_MAX_DUTS];   // the page built for programming, per DUT
    u16* m_read_page_p[BB_MAX_DUTS]; // the table page read back, one u16 per byte
    u8* m_bb_info_p;                 // per block, bit d: DUT d's table lists it
    u8 m_table_dut_mask;             // DUTs whose table page carried the signature
    u16 m_table_blk[BB_MAX_DUTS];    // the table block each DUT's boot page names
};

#endif
