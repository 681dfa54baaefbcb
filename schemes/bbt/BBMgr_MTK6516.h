// Scheme "MTK Android Nand Writer 6516": the image is placed with the whole-device skip rule,
// and one block follows it, the re-mark block, which always goes to the device's last block:
// its marker pages announce the re-mark bad block mechanism, and its last page lists the
// socket's bad blocks.
#ifndef BBMGR_MTK6516_H
#define BBMGR_MTK6516_H

#include "BBMgr_Skip.h"

class BBMgr_MTK6516 : public BBMgr_Skip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MTK6516(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    // Erase goes block by block through the translation, so that it reaches the re-mark block.
    bool NeedBBMStyleErase() override { return true; }
    ~BBMgr_MTK6516() override;
    void BlockNumTranslate(u32 logical, u32* phys, u32 start) override;

    // Exchanges the two bytes of each 16-bit pair i, i + 1 for i = 0, 2, 4, .. below count.
    virtual void SwapBuff(u8* buffer, u32 count);

    u16 m_wRemarkBlock;            // logical block of the re-mark block
    bool m_bSetBBTable;            // this power-up's bad blocks are known: the list page may be built
    u32 m_dwMarkPos;               // "BB: mark position"
    u8* m_pListPage[BB_MAX_DUTS];  // per socket, the list page

protected:
    u8* m_pMarkPage;   // the marker page, one for all sockets
    u8* m_pErasedPage; // the block's other pages
};

#endif
