// The controller-ECC table writers: the relocating partition frame with its table partition,
// for systems whose NAND controller keeps the signature bad-block table and protects each
// 512-byte sector with a code of its own. With "BBT Enabled" 0 (or absent) page 0 of the
// device's last block carries each socket's main table ("Bbt0"), page 0 of the block before
// its mirror ("1tbB"), the table bytes contiguous from page byte 0, the signature and version
// where the controller looks for them and the member's sector codes in the spare bytes; any
// other value leaves those pages to the image. The two table blocks are programmed and
// verified ahead of the image, whatever its length (but for a member whose table pages are the
// image's own). The tables are never read back: bad blocks come from the makers' marks.
//
// A member gives its placement and the geometry it needs (GMPF_ECC_BBT_LAYOUT), and stores
// its code through TableCodeStore.
#ifndef GMPF_ECC_BBT_H
#define GMPF_ECC_BBT_H

#include "mpf/MpfFrame.h"

struct GMPF_ECC_BBT_LAYOUT {
    BBT_PLACEMENT placement;
    u32 mainBytes;      // the main-area bytes the layout is told for; 0: any from minPageBytes on
    u32 minPageBytes;   // the page bytes (main and spare) the fields need
    u32 maxBlocks;      // the blocks whose table bytes the page holds where they belong
    const char* tooSmall; // the refusal of a device the layout does not fit
    u16 line;             // the member's source line the refusal names
};

class GmpfEccBbtMgr : public MpfFrameMgr {
public:
    GmpfEccBbtMgr(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant, const GMPF_ECC_BBT_LAYOUT& layout);

    // The frame's page, and the line for the table pages the image keeps.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;

    u32 m_BBTEnabled; // "BBT Enabled": 0 the table partition is kept, 1 not

protected:
    void FrameSettingsRead() override;
    bool TableKept() override;
    const BBT_PLACEMENT& TablePlacement() override;
    void TablePageFitCheck() override;
    // A block left where it is, or out of the layout, is "Not used".
    void MappedBlockPrint(u32 dut, u32 block, u32 place) override;
    // The three-byte code of every sector (at most `sectors`; 0: all the page holds) of a
    // finished page at codeAt + stride * sector, each posted from level 1.
    void SectorCodesStore(u8* page, void (*code)(const u8*, u8*, int), u32 codeAt, u32 stride, u32 sectors);

    const GMPF_ECC_BBT_LAYOUT* m_layout_p;
};

// The family's partition record and mark pattern.
constexpr PARTITION_VARIANT GmpfEccBbtVariant(const char* className, const char* file, u16 line)
{
    return MpfFrameVariant(className, file, line);
}

#endif
