// Scheme 184 "Multiple Partition Uboot": the sixteen partitions of scheme 116, and a bad-block
// table for a U-Boot boot loader in the device's last two blocks, each socket's own: page 0 of
// the last block the main table ("Bbt0"), page 0 of the one before the mirror ("1tbB"), their
// other pages erased bytes. A table page is built as main and spare area, then coded and laid
// out in the controller's four 528-byte chunks:
//
//   before interleaving   main bytes 0 .. blocks / 4 - 1: two bits a block (00 bad)
//                         spare 0..4: "Bbt0" or "1tbB" and 0x00; spare 5, 6 and 16i .. 16i + 6: FF
//                         spare 16i + 7 .. 16i + 15: the Reed-Solomon parity of sub-page i
//   as programmed         chunk i = main 512i .. 512i + 511, then spare 16i .. 16i + 15
//
// The two table blocks are programmed and verified ahead of the image, main first, so that they
// land whether or not the image's range reaches the device's end. The scheme finds the factory
// bad blocks itself: a block is bad on a socket whose page 0 differs from 0xFF at bytes 512,
// 517 and 2048 alike. A socket with a bad block among the last four blocks is rejected. Only
// 2048 + 64-byte pages on an 8-bit bus are served.
#ifndef BBMGR_MPF_UBOOT_H
#define BBMGR_MPF_UBOOT_H

#include "BBMgr_GenericMPF.h"

class BBMgr_MPF_Uboot : public BBMgr_GenericMPF {
public:
    enum {
        MAIN_BYTES = 2048,
        SPARE_BYTES = 64,
        PAGE_BYTES = MAIN_BYTES + SPARE_BYTES,
        SUB_PAGES = 4,
        TABLE_BLOCKS = 2,     // the last blocks, which hold the tables
        TABLE_AREA_BLOCKS = 4 // the last blocks that must be good
    };
    enum TABLE_TYPE_E { TABLE_NONE = 0, TABLE_MAIN = 1, TABLE_MIRROR = 2 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MPF_Uboot(BB_SCHEME_CTOR_PARAMS);
    ~BBMgr_MPF_Uboot() override;

    void Initialize() override;
    using BBMgr_GenericMPF::BlockNumTranslate;
    // The partitions' maps; the last two blocks map to themselves on every socket.
    void BlockNumTranslate(u32 logical, u32* phys) override;
    // Image data below the table blocks; page 0 of the table blocks the table pages, their
    // other pages the blank page.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // The partitions' check; then each socket with a bad block among the last four blocks, or
    // an image block mapped onto a table block, is rejected.
    bool BadBlocksReadNotify() override;
    // The two table blocks, main then mirror.
    u32 GetNumBlocksPreProg() override { return TABLE_BLOCKS; }
    u32 GetPreProgBlock(u32 index, u32* phys) override { return LastBlocksPreProg(index, TABLE_BLOCKS, phys); }
    int BB_QueryStyle() override;
    int BB_InitialHandleBBMark() override;
    bool BB_MarkQueryPage(int j, int block, int& page, u16* compareData, u16* compareMask) override;
    u16 BB_MarkAnalyzePageResult(int j, int block, u16* result) override;
    int BB_MarkGetNumPages(int block) override;
    bool BB_GetBadBlockInfo(u8* info) override;

    virtual void GetBlankPage(DATA_MODE_E& mode, u8** data);
    virtual void GetBBTable(u32 type, DATA_MODE_E& mode, u8** data);
    virtual void GenerateBBTable(u32 type, u8* page, const BB_TABLE_ENTRY* list, u32 count);
    virtual void InsertECCInPage(u8* page);
    virtual void PopulateSubPageBuffer(u32 i, const u8* page, u8* work);
    virtual void CopyECCToPageBuffer(u32 i, u8* page, const u8* ecc);
    virtual void RearrangePageBuffer(u8* page);

    u8* m_blank_page_p;
    u8* m_table_page_p[BB_MAX_DUTS];
    u16* m_mark_data_p;
    u16* m_mark_mask_p;
    u8* m_bb_info_p;
};

#endif
