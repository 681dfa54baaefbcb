// Scheme "Skip With Block0 BBT": the image's block 0 on block 0 of every socket, its first
// pages carrying that socket's table of one status byte per device block (0xA5 bad, 0xFF
// good) after its bad-block count; blocks 1 to 4 left out, the image's blocks from 1 on
// skipped from block 5. The table pages are in the raw layout of 12 metadata bytes and four
// 512-byte chunks, each followed by its 13-byte BCH-8 code (chunk 0's covering the metadata
// too):
//   0 .. 11            metadata
//   12 + 525 c         chunk c's 512 data bytes
//   524 + 525 c        chunk c's code
// Offsets in the table count in the data area: the chunks' data bytes in order.
#ifndef BBMGR_SKIP_WITH_BLOCK0_BBT_H
#define BBMGR_SKIP_WITH_BLOCK0_BBT_H

#include "BBMgr_Skip.h"

class BBMgr_Skip_With_Block0_BBT : public BBMgr_Skip {
public:
    enum {
        META_BYTES = 12,
        CHUNK_BYTES = 512,
        CODE_BYTES = 13,
        CHUNK_STRIDE = CHUNK_BYTES + CODE_BYTES,
        COUNT_OFFSET = 24,  // the bad-block count in page 0's data area
        STATUS_OFFSET = 28, // the first status byte
        SKIPPED_FIRST = 1,  // blocks 1 .. 4 carry no image data
        SKIPPED_LAST = 4,
        STATUS_BAD = 0xA5,
        STATUS_GOOD = 0xFF
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_With_Block0_BBT(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_Skip_With_Block0_BBT() override;
    using BBMgr_Skip::BlockNumTranslate;

    // The codes of every chunk of a page in the raw layout.
    void GenECC4WholePage(u8* page);
    static void CalcBCH8m3ECC(FlashProgAPI* api, int t, int n, int mode, const u8* data, u8* ecc);

    u8* m_bbt_status_p[BB_MAX_DUTS];
    u8* m_bbt_pages_p[BB_MAX_DUTS];
    u32 m_BBTPages;
    u8 m_ecc_on;

private:
    u32 m_dwChunks; // 512-byte chunks of the main area
};

#endif
