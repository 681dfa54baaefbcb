// Scheme 76: the block layout of the FlashFX Pro 3.0 flash manager. The image's blocks go one
// for one into a user block area (UBA) at the bottom of the device; a reserved block area
// (RBA) of D x 24 / 1024 blocks sits at the top, counted from the device's last block down.
// Every bad user block is replaced by a free RBA block, and two adjacent good RBA blocks take
// the two copies of the socket's block-map page, which lists how each RBA block is used. The
// block-map blocks are the two logical blocks after the user blocks. Base of the FlashFX 4.1
// schemes, which add spare bytes to the block-map pages.
#ifndef BBMGR_DATALIGHT_V3_H
#define BBMGR_DATALIGHT_V3_H

#include "BadBlockMgr.h"
#include "ffx-mtk/DatalightV3BmpPage.h"

class BBMgrDatalight_v3 : public BadBlockMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgrDatalight_v3(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();
    virtual void BlockNumTranslate(u32 logical, u32* phys);
    virtual u32 NumBlocksProgGet();
    virtual u32 NumBlocksReadGet();
    virtual u32 NumWordsProgPerPageGet(u32 block, u32 page);
    virtual u32 NumWordsReadPerPageGet(u32 block, u32 page);
    virtual void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
    virtual bool BadBlocksReadNotify();
    virtual void NewImageDataNotify() {}
    virtual bool HasSpecialBBmark();
    virtual u16* GetSpecialBBmark();
    virtual ~BBMgrDatalight_v3();

    // Builds the block maps and both block-map pages of all four DUTs, rejecting the sockets
    // whose bad blocks do not fit; true when a rejection left no socket.
    virtual bool BMPBufferGenerate();
    // Fills one DUT's map (MapEntries entries), marks its bad RBA blocks, takes the first free
    // pair of RBA blocks for the copies and gives each bad user block the next free RBA block
    // from the top (from_top) or from below the pair. Returns the upper block of the pair,
    // the device's last block when there is no pair.
    virtual u32 BlockMapGenerate(int dut, u32* map, bool from_top);

protected:
    enum { RBA_PER_1024 = 24 }; // reserved blocks per 1024 device blocks

    // The logical user blocks: the image's blocks less the RBA.
    u32 UserBlocksGet() const;
    bool IsBlockMapBlock(u32 block) const { return block - m_uba_blocks < DatalightV3BmpPage::COPIES; }

    u32 m_rba_start;
    u32 m_rba_size;
    u32 m_uba_start;
    u32 m_uba_blocks;
    u32 m_page_bytes; // main and spare bytes of a page
    u8* m_bmp_buf_p[BB_MAX_DUTS][DatalightV3BmpPage::COPIES];
    u8* m_ff_page_p;
    u16* m_special_bbmark_p;
    u32 m_last_block;
    u32 m_bmp_block[BB_MAX_DUTS]; // copy 0's block; no block on a rejected socket

private:
    void LayoutCheck();
    void PageBuffersAlloc();
    // The image's own page where a block-map page goes: erased, it is left out with one line
    // per block-map block; holding data, it ends the operation with error 41.
    void ReplacedImageCheck(u32 block, u32 page);

    u8 m_replaced_logged; // bit j: the erased image block under copy j has been reported
};

#endif
