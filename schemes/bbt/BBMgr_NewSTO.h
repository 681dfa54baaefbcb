// Scheme 313: the sixteen settings-defined partitions skipped per partition, where a partition
// with an attribute holds its image data at the end of its blocks and is placed from its End
// down; and on every socket a bad-block table page (two bits a block, a bad block's lower bit
// cleared, a three-byte code per 512-byte sector in the spare area, "Bbt0" or "1tbB" and the
// "Version Number"), programmed before the image as page 0 of the image's last two logical
// blocks. A job on chips that carry such tables takes the bad blocks from them; a socket
// without one among sockets with one fails.
//
// The table blocks go where the partitions' maps put them: a layout whose partitions do not hold
// them is refused, and a socket whose table block has no good block, or shares one with an image
// block, fails. x8 devices only; the table must fit the main area (four blocks a byte) and the
// codes the spare area.
#ifndef BBMGR_NEWSTO_H
#define BBMGR_NEWSTO_H

#include "support/PartitionSkip.h"

class BBMgr_NewSTO : public PartitionSkipMgr, protected PartitionHooks {
public:
    enum {
        NO_ATTRIBUTE = 0xFFFFFFFF, // image data at the partition's start
        SIGNATURE_AT = 8,          // spare bytes of the signature, then the version
        VERSION_AT = 12,
        CODE_AT = 2,               // spare bytes 2 .. 4 of each 16, one code per sector
        SECTOR_SPARE = 16
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_NewSTO(BB_SCHEME_CTOR_PARAMS);
    ~BBMgr_NewSTO() override;

    void Initialize() override;
    // The table blocks' pages: page 0 each socket's table page, the others not programmed.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    void PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) override;
    // The base's check, the maps, the table pages and the table blocks' checks.
    bool BadBlocksReadNotify() override;
    // The pattern is built but not offered.
    u16* GetSpecialBBmark() override;
    u32 GetNumBlocksPreProg() override;
    // The main table block (index 0), then the mirror, with their places.
    u32 GetPreProgBlock(u32 index, u32* phys) override;
    int BB_QueryStyle() override;
    int BB_InitialHandleBBMark() override;
    bool BB_TableQueryPage(int index, int& block, int& page) override;
    bool BB_TableAnalyzeResult(int index, u16** pages) override;
    int BB_TableGetNumPages() override;
    bool BB_GetBadBlockInfo(u8* info) override;

    void MapBlocks() override;
    // Each socket's table page from its bad-block list, without signature and codes.
    void CreateBBT();

    u32 m_dwPartitionAttribute[MPF_MAX_PARTITIONS]; // NO_ATTRIBUTE: data at the start; else at the end
    u32 m_dwVersionNumber;                          // "Version Number"
    u8* m_BbtPage_p[BB_MAX_DUTS];                   // per DUT, the table page
    u8* m_BbtReadPage_p[BB_MAX_DUTS];               // per DUT, a table page read back
    u8* m_BadBlockInfo_p;                           // the tables' bad blocks, bit d: DUT d
    bool m_BbtFound;                                // a table was found in this detection

protected:
    static const SOCKET_REJECT REJECT_FRESH;

    void PartitionSettingsRead() override;
    void PartitionSettingsRead(u32 partition, int number) override;
    bool PartitionCheck(u32 dut, u32 partition, u32 bad) override;

private:
    u32 DataStart(u32 slot) const;
    void GeometryCheck();
    void TableBlocksMappedCheck();
    void Deselect();
    // DUT d's blocks Start .. End of slot j placed from End down past its bad blocks.
    void EndAlignedMap(u32 d, u32 j);
    // DUT d's table blocks each on a good block of their own; false when a rejection found no
    // socket left.
    bool TableBlocksCheck(u32 d);
    // The signature, the version and the sector codes of DUT d's table page for `block`.
    void TablePageFinish(u32 d, u32 block);
    void WidthRefuse(u16 line);

    u8 m_TableDuts;       // the DUTs a table was found on in this detection
    s32 m_TableIndexLast; // the last table page index a table was found at; -1 none
};

#endif
