// Schemes "Techsonic Mode4 style" and "Techsonic Mode5 style": the image skips bad blocks one
// good block further on than the plain skip, and the first good block of every socket keeps a
// table page that lists that socket's bad blocks for the target. With "device blocks offset"
// the image moves further up the device and no table is written. The two styles differ in
// the table's signature and the width of its count, and Mode5 selects the table block with
// the host.
#ifndef BBMGR_MODE4_H
#define BBMGR_MODE4_H

#include "BBMgr_Skip.h"

// What tells one table style from the other.
struct MODE_TABLE_STYLE {
    const char* className;        // in the destructor's line and the refusals
    const char* signature;        // 13 ASCII characters, no terminator on the page
    u32 countBytes;               // the count field's width: 1 or 2 bytes, low byte first
    bool selectsTableBlock;       // Initialize selects the table block in both host lists
    const char* const* offsetSetting; // the class's m_spec_func_offset
    u16 rangeLine;                // the line of error 40 for a page outside the scheme
    const char* srcFile;
};

class BBMgr_MODE4 : public BBMgr_Skip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MODE4(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    using BBMgr_Skip::BlockNumTranslate;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_MODE4() override;

    // The table page as DUT d's list gives it, into buf (pageBytes, main and spare area).
    static void TablePageBuild(const MODE_TABLE_STYLE& style, u8* buf, u32 pageBytes, const BB_TABLE_ENTRY* list,
                               u32 listed);
    // Where a table's first entry stands.
    static u32 ListStart(const MODE_TABLE_STYLE& style) { return 16 + style.countBytes + 2; }

    static const char* m_spec_func_offset;

    u8* m_table_page_p[BB_MAX_DUTS]; // one table page per DUT, main and spare area
    u32 m_dev_blocks_offset;         // "device blocks offset"; 0: the table is written

protected:
    BBMgr_MODE4(BB_SCHEME_CTOR_PARAMS, const MODE_TABLE_STYLE& style);

private:
    // Image blocks placed: what a socket with the most bad blocks allowed has room for once
    // the table block (or the offset's blocks and the one above them) is kept.
    u32 ImageBlocksPlaced();
    // Before the first page of an image pass: the image block whose number the table takes.
    void TableBlockImageCheck();

    const MODE_TABLE_STYLE& m_style;
    bool m_table_block_checked;
};

#endif
