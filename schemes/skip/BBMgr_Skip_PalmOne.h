// Scheme "Skip PalmOne": the image skips bad blocks over the whole device, and page 15 of its
// first block carries a record of the socket's bad blocks between two magic words, with a
// CRC-32 of the record in the page's spare area. A socket with more than two bad blocks among
// blocks 0-3 is rejected.
#ifndef BBMGR_SKIP_PALMONE_H
#define BBMGR_SKIP_PALMONE_H

#include "BadBlockMgr.h"

class BBMgr_Skip_PalmOne : public BadBlockMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_PalmOne(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_Skip_PalmOne() override;

    // The early-block rule and each DUT's record entries; true when the host refused a
    // failure report.
    bool MapBlocks();
    // The record's CRC: CRC-32/BZIP2 of the first len - 4 bytes, XORed with the last four read
    // big-endian (the register starts from the first four bytes, complemented).
    static u32 calc_crc(const u8* buf, int len);
    // The CRC's table is built once, on first use.
    static void crc32_init();

    static const u32 RECORD_PAGE = 15; // the page of the image's first block the record takes

    u8* m_blk_hi_p[BB_MAX_DUTS];   // high byte of each recorded block
    u8* m_blk_lo_p[BB_MAX_DUTS];   // low byte of each recorded block
    u32* m_rec_list_p[BB_MAX_DUTS]; // the recorded blocks
    u32 m_rec_magic_head;          // bytes CE FA AD BA
    u32 m_rec_magic_tail;          // bytes AF DE FE CA
    u8* m_rec_page_p[BB_MAX_DUTS]; // the record page with its spare area
    u32 m_rec_count[BB_MAX_DUTS];  // entries in the DUT's record

private:
    void RecordPageBuild(u32 d);
};

#endif
