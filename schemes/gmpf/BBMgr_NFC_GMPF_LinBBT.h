// Scheme 160 "Multi-Partition w NFC an BBT": the sixteen settings-defined partitions, each
// partition's image blocks (the first Length from its Start, the partitions in any order)
// placed on the socket's good blocks from its Start on. When more than one partition is used,
// page 0 of every image block of the last used one (in slot order) carries the socket's
// bad-block table page instead of the image's:
//
//   bytes 0..511    two bits per device block (block b in byte b / 4, bits 2 (b mod 4) and
//                   2 (b mod 4) + 1): 00 bad, 11 good
//         512..518  "Bbt0", version 0x01, FF FF (x16: 62 42 30 74 FF 01 FF, the tag and the
//                   version exchanged in 16-bit pairs)
//         519..527  the Reed-Solomon parity of bytes 0..518 (mpf/NfcRsEcc.h)
//   every other byte 0xFF
// A read of such a page gives the image's data back, not the table.
#ifndef BBMGR_NFC_GMPF_LINBBT_H
#define BBMGR_NFC_GMPF_LINBBT_H

#include "support/PartitionSkip.h"

class BBMgr_NFC_GMPF_LinBBT : public PartitionSkipMgr {
public:
    enum {
        TABLE_BYTES = 512,
        TABLE_BLOCKS_MAX = 4 * TABLE_BYTES,
        TABLE_PAGE_BYTES_MIN = 528 // the table, the tag and the parity
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_NFC_GMPF_LinBBT(BB_SCHEME_CTOR_PARAMS);
    ~BBMgr_NFC_GMPF_LinBBT() override;

    void Initialize() override;
    // The image's page; page 0 of the last used partition's image blocks is the socket's
    // table page.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // The image's page, never the table.
    void PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) override;
    // The base's check, each socket's table page, then the maps.
    bool BadBlocksReadNotify() override;
    int FillBadBlocksWithZeros() override { return 1; }

    // First block whose page 0 carries the table: the last used partition's Start, or
    // m_dev_blocks when no table is written.
    u32 m_bbt_first_blk;
    u8* m_bbt_page_p[BB_MAX_DUTS]; // per socket, its table page

private:
    void TablePageBuild(u32 dut);
    u32 m_bbt_last_slot; // the last used partition's slot
};

#endif
