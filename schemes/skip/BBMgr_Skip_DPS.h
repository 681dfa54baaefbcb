// Scheme "Skip with DPS": the image's blocks skip bad blocks over the whole device but for its
// last four, which go to the device's four highest good blocks. Page 0 of each of those four
// is a DPS page, a descriptor whose block numbers are counted past each socket's bad blocks,
// with the Hamming code of each of its sectors made again. The scheme's factory bad-block
// mark is in spare bytes 0 and 53 together.
#ifndef BBMGR_SKIP_DPS_H
#define BBMGR_SKIP_DPS_H

#include "BadBlockMgr.h"

class BBMgr_Skip_DPS : public BadBlockMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_DPS(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    // The DPS blocks are never read back.
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool HasSpecialBBmark() override { return true; }
    u16* GetSpecialBBmark() override { return m_SpecialBBmark_p; }
    ~BBMgr_Skip_DPS() override;

    // Below the DPS blocks the skip rule from startBlock (a place past the device fails that
    // socket alone); the DPS blocks on the highest good blocks, in ascending order.
    virtual void BlockNumTranslate(u32 logical, u32* phys, u32 startBlock);

    // The 24-bit code of one 512-byte sector read as 256 words (word m: bytes 2m, 2m + 1).
    static u32 make_ecc_256word(const u16* words);

    static const u32 DPS_BLOCKS = 4;
    static const u32 SECTOR_BYTES = 528; // 512 data and 16 spare bytes
    static const u32 SECTORS = 4;

    u8* m_dps_page_p[BB_MAX_DUTS]; // per DUT, the DPS page with its spare area
    u16* m_SpecialBBmark_p;        // the mark pattern, from host memory

private:
    // DUT d's DPS page from the image's page.
    void DpsPageBuild(u32 d, const u8* image);
};

#endif
