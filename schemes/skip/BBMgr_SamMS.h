// Scheme "Samsung Windows CE style": every good block of the image keeps its own number and
// each bad block is replaced by a block taken downward from the top of the device. The
// replacements are kept per socket in a bad-block replacement table (BBFI) in pages 1 to 63
// of the table block, the highest good block; page 0 of the table block takes the image's
// first page, and every other image page moves one page down.
#ifndef BBMGR_SAMMS_H
#define BBMGR_SAMMS_H

#include "BadBlockMgr.h"

class BBMgr_SamMS : public BadBlockMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_SamMS(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_SamMS() override;

    // Where the 16-bit entry of `block` stands in a BBFI of m_bbfi_bytes; null past it.
    u8* GetPointerToBlockInBBFI(u8* bbfi, u32 block);
    // The logical number of the table block.
    u32 TableBlockGet() const { return m_dev_blocks - m_blk_bad_max - 1; }

    struct BBFI_REC {
        u32 tbl_blk;   // the physical table block
        u32 count;     // the BBFI's count
        u32 next_repl; // the first replacement candidate
        u8* bbfi_p;    // the BBFI, m_bbfi_bytes long
    };

    BBFI_REC m_bbfi_rec[BB_MAX_DUTS];
    u8* m_img_page0_p;  // the image's first page with its spare area
    u8* m_next_page_p;  // the image page that follows an image range
    u8* m_spare_copy_p; // the spare bytes of the image's first page
    u32 m_bbfi_bytes;   // pages 1 to 63 of the table block, with their spare areas
    u32 m_spare_bytes;

private:
    // DUT d's table block, count and entries from its list; false when the host refused a
    // failure report.
    bool BbfiBuild(u32 d);
    // The BBFI word of block b: P main words and S spare words a page.
    u64 EntryWord(u32 b) const;
    // The image's first page and the copy of its spare bytes.
    void FirstPageLoad();
    // Before the first page of an image pass: the image pages under the BBFI.
    void TableBlockImageCheck();

    bool m_table_block_checked;
};

#endif
