// Scheme "ST Skip Bad Blocks": the image skipped over the whole device from block 0, and on
// each socket a main and a mirror bad-block table in its highest and next-highest good
// blocks: page 0 the two-bit table (11 good, 00 bad), the last page a fixed signature page
// ("Bbt0" main, "1tbB" mirror), both in the two-sector 1 KB BCH layout. A device programmed
// before gives its bad blocks from its main table; a batch that mixes such devices with new
// ones fails the re-programmed sockets.
#ifndef BBMGR_ST_SKIP_BBT_H
#define BBMGR_ST_SKIP_BBT_H

#include "BBMgr_Skip.h"

class BBMgr_ST_SKIP_BBT : public BBMgr_Skip {
public:
    enum {
        TABLE_AREA = 4,        // the device's last blocks that must hold both tables
        TABLE_AREA_BAD_MAX = 2,
        TABLE_PAGES_READ = 8,  // page 0 and the last page of the last four blocks
        PAGE_BYTES = 2112,     // the layout serves 2048 + 64-byte x8 pages
        MAIN_BYTES = 2048
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_ST_SKIP_BBT(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    u32 GetNumBlocksPreProg() override;
    u32 GetPreProgBlock(u32 index, u32* phys) override;
    int BB_QueryStyle() override;
    int BB_InitialHandleBBMark() override;
    bool BB_TableQueryPage(int index, int& block, int& page) override;
    bool BB_TableAnalyzeResult(int index, u16** pages) override;
    int BB_TableGetNumPages() override;
    bool BB_GetBadBlockInfo(u8* info) override;
    ~BBMgr_ST_SKIP_BBT() override;
    using BBMgr_Skip::BlockNumTranslate;
    void BlockNumTranslate(u32 logical, u32* phys, u32 startBlock) override;

    // The fixed signature page of the main (or mirror) table, PAGE_BYTES bytes.
    static void SignaturePageBuild(u8* page, bool main);

    u8* m_BbtReadPage_p[BB_MAX_DUTS];
    u8* m_TableBBInfo_p;
    bool m_FoundTableInDevice[BB_MAX_DUTS];
    u8* m_bBBT_mirror_sig;
    u8* m_bBBT_main_sig;
    u8* m_BbtPage_p[BB_MAX_DUTS];
    u32 m_location_mirror[BB_MAX_DUTS];
    u32 m_location_main[BB_MAX_DUTS];
    u32 m_mirror_bbt_block;
    u32 m_main_bbt_block;
    u32* m_BlockMap_p[BB_MAX_DUTS]; // per socket, the image blocks' places

private:
    void MapBlocks();
    void MakeSpare(u32 dut);
    // Host memory; error 553 "Malloc is not successful." without.
    u8* HostBytes(u32 bytes, u16 line);
};

#endif
