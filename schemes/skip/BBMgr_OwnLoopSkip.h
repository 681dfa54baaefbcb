// The own-loop skip shape: schemes that place the image exactly as the plain skip scheme does
// (each logical block past the bad blocks of its socket, counted from block 0, each socket on
// its own) without being that scheme, each adding one small rule of its own: pages of the
// image's first block left empty for MLC parts, blocks that must be good, a private area at
// the device's start, or a bad-block mark of its own in the spare area.
//
// The shape is one class; a member is a const record of what it adds as data (its name, the
// pages it leaves empty, whether it has a mark pattern) and overrides only what its rule
// changes. Each member has its own source file in this folder.
#ifndef BBMGR_OWN_LOOP_SKIP_H
#define BBMGR_OWN_LOOP_SKIP_H

#include "BadBlockMgr.h"

// Pages of logical block 0 that an MLC layout leaves unprogrammed (and unverified).
struct MLC_EMPTY_PAGES {
    u32 count;
    u32 pages[8];
};

// What a member of the shape adds as data.
struct OWN_LOOP_SKIP_VARIANT {
    const char* className;              // the destructor's debug line names it
    const MLC_EMPTY_PAGES* emptyPages;  // null: every page of the image is programmed
    bool specialMark;                   // the member builds a bad-block mark pattern of its own
};

class BBMgr_OwnLoopSkip : public BadBlockMgr {
public:
    BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_PARAMS, const OWN_LOOP_SKIP_VARIANT& variant);

    // The skip from block 0, through the object's own three-argument form.
    void BlockNumTranslate(u32 logical, u32* phys) override;
    // The image's blocks, at most the device's less the bad blocks a device may have.
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    // The image's page, gang; an MLC member's empty pages of logical block 0 are no page.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    void NewDevicesNotify() override;
    bool HasSpecialBBmark() override;
    u16* GetSpecialBBmark() override;
    ~BBMgr_OwnLoopSkip() override;

    // The skip rule counted from startBlock. A place past the device fails that socket alone
    // (an inactive one sits the block out); error 40 only when no socket is left.
    virtual void BlockNumTranslate(u32 logical, u32* phys, u32 startBlock);

    u16* m_SpecialBBmark_p; // host memory; built by the members with a mark of their own

protected:
    // Error 553 "Only Large page devices supportted by this BBM now" unless a page has 64
    // spare words.
    void LargePageCheck(u16 line, const char* file);

    const OWN_LOOP_SKIP_VARIANT& m_variant;

private:
    // Image data on a page left empty would be lost: error 41 unless the page is erased.
    void EmptyPagesImageCheck();

    bool m_emptyPagesChecked; // since the last power up
};

// The MLC2 layout's empty pages, shared by the MLC4 and MLC5 schemes.
extern const MLC_EMPTY_PAGES MLC2_EMPTY_PAGES;

// --- The members ------------------------------------------------------------------------

// "Skip With Monahans ECC": the shape alone; the pages are the image's bytes unchanged.
class BBMgr_Skip_Monahans_ECC : public BBMgr_OwnLoopSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_Monahans_ECC(BB_SCHEME_CTOR_PARAMS);
};

// "Thales Navigation Skip": the shape alone.
class BBMgr_Thales_Nav_Skip : public BBMgr_OwnLoopSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Thales_Nav_Skip(BB_SCHEME_CTOR_PARAMS);
};

// "Skip Bad Blocks for MLC": pages 2 to 5, 126 and 127 of logical block 0 stay empty.
class BBMgr_Skip_MLC : public BBMgr_OwnLoopSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_MLC(BB_SCHEME_CTOR_PARAMS);
};

// "Skip bad blocks MLC2", "MLC4" and "MLC5": pages 4 to 9, 126 and 127 of logical block 0
// stay empty.
class BBMgr_Skip_MLC2 : public BBMgr_OwnLoopSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_MLC2(BB_SCHEME_CTOR_PARAMS);
};

class BBMgr_Skip_MLC4 : public BBMgr_OwnLoopSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_MLC4(BB_SCHEME_CTOR_PARAMS);
};

class BBMgr_Skip_MLC5 : public BBMgr_OwnLoopSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_MLC5(BB_SCHEME_CTOR_PARAMS);
};

// "Skip bad blocks MLC3": while programming, a page whose image bytes are all erased is not
// programmed.
class BBMgr_Skip_MLC3 : public BBMgr_OwnLoopSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_MLC3(BB_SCHEME_CTOR_PARAMS);
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    ~BBMgr_Skip_MLC3() override;

    u8* m_BlankPage_p; // one page, main and spare bytes, all 0xFF
};

// "Skip_Inventec": blocks 0 to 9 must be good; a bad block there fails its socket as it is
// reported. The algorithm marks every page of the bad blocks before programming.
class BBMgr_Skip_Inventec : public BBMgr_OwnLoopSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_Inventec(BB_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    int ReportBadBlock(u16 dutMask, u32 block) override;

    u32 m_ReqGoodBlkStart; // first block that must be good
    u32 m_ReqGoodBlkCount; // blocks that must be good

protected:
    BBMgr_Skip_Inventec(BB_SCHEME_CTOR_PARAMS, const OWN_LOOP_SKIP_VARIANT& variant);
};

// "Skip with Required Good Blocks": as Skip_Inventec, with the blocks that must be good taken
// from two required settings.
class BBMgr_Skip_RGB : public BBMgr_Skip_Inventec {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_RGB(BB_SCHEME_CTOR_PARAMS);
    void Initialize() override;
};

// "Skip Bad Blocks within PrivateArea": the image covers at most the first "Blocks of Private
// Area" logical blocks.
class BBMgr_Skip_PRA : public BBMgr_OwnLoopSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_PRA(BB_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    u32 NumBlocksProgGet() override;

    u32 m_PrivateAreaBlocks;
};

// "Skip with Specail Bad Block Mark": a block is bad when spare bytes 0, 5 and the one at
// "Bad Block Marker Offset" all carry a mark.
class BBMgr_Skip_BBMark : public BBMgr_OwnLoopSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Skip_BBMark(BB_SCHEME_CTOR_PARAMS);
    void Initialize() override;
};

// "Magellan Navigation large blocks": a block is bad when spare byte 5 carries a mark.
class BBMgr_Magellan_Nav_Skip : public BBMgr_OwnLoopSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_Magellan_Nav_Skip(BB_SCHEME_CTOR_PARAMS);
    void Initialize() override;
};

// "EMP File System for SDKR2A": a block is bad when spare bytes 0, 1 and 5 carry a mark, and
// blocks 0 (MBBS) and 1 (IFBS) must be good.
class BBMgr_EMP_SDKR2A : public BBMgr_OwnLoopSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    BBMgr_EMP_SDKR2A(BB_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    bool BadBlocksReadNotify() override;
};

#endif
