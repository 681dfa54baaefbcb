// The SG table schemes as one base: the image laid around each socket's bad blocks over the
// whole device or in the sixteen "QMP Partition" slots, logical blocks m_dev_blocks - 1 and
// m_dev_blocks - 2 on the socket's highest and next-highest good blocks, and there, for the
// schemes that keep one, the socket's bad-block table (the SG pages, SgBbtPage, or the STM
// table blocks, StmBbtBlock), written before the image. The schemes that read their table back
// take the bad blocks of a programmed device from its table instead of the makers' marks.
//
// Each scheme is one SG_SCHEME record:
//   layout        whole-device skip, or partitions (with the partition rules' record)
//   table         none, SG first or second generation, or STM blocks
//   tablePages    the pages of each table block that the table takes (the rest is image data)
//   tableBlocks   whether the two last logical blocks go to the highest good blocks
//   tableSelected whether those two are selected for programming
//   geometry      2048-word pages only (and the makers' mark at spare byte 48)
//   readBack      the table search at power up
//   workSpaceMin  the host work space the scheme needs (0: none)
//   hardwareEcc   the "Hardware ECC" setting is read (first generation)
//
// Where the layout would put an image block on a table block, that socket fails with a line;
// a table page is checked against its BCH parity before its bad blocks are taken over.
#ifndef BBT_SG_BBT_MGR_H
#define BBT_SG_BBT_MGR_H

#include "support/PartitionSkip.h"

struct SG_SCHEME {
    enum LAYOUT_E { SG_WHOLE_DEVICE, SG_PARTITIONS };
    enum TABLE_E { SG_TABLE_NONE, SG_TABLE_GEN1, SG_TABLE_GEN2, SG_TABLE_STM };

    const PARTITION_VARIANT* variant; // names the class and file; partition rules of SG_PARTITIONS
    LAYOUT_E layout;
    TABLE_E table;
    u32 tablePages;
    bool tableBlocks;
    bool tableSelected;
    bool geometry;
    bool readBack;
    u32 workSpaceMin;
    bool hardwareEcc;
};

// The partition record of the SG schemes: "QMP Partition %d Start" .. "Length" from 1, End at
// the device's block count left to the map's assertion, the used partitions from partition 1 in
// ascending order, the "Not enough blocks in partition %d on DUT%d \n" line.
constexpr PARTITION_VARIANT SgBbtVariant(const char* className, PARTITION_VARIANT::SELECT_STYLE_E select,
                                         const char* file, u16 line)
{
    return PARTITION_VARIANT{className, "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                             1, nullptr, false, nullptr, PARTITION_VARIANT::END_NOT_PAST_DEVICE, false, true, select,
                             PARTITION_SHORT_DUT, file, file,
                             PARTITION_LINES{0, 0, 0, 0, line, line, line, line, line, line, line, line}};
}

class SgBbtMgr : public PartitionSkipMgr, protected PartitionHooks {
public:
    enum {
        MSG_BYTES = 100,
        MARK_OFFSET = 48,       // the makers' mark where the SG layouts keep it
        TABLE_BLOCKS = 2,
        GEOMETRY_PAGE_WORDS = 2048,
        STM_WORK_SPACE = 0x110000,
        STM_TABLE_AREA = 4,     // the device's last blocks the STM table area check counts
        STM_BAD_IN_AREA_MAX = 2,
        BOOT_RUN = 6            // good blocks in a row partition 1 needs for the bootloader
    };

    SgBbtMgr(BB_SCHEME_CTOR_PARAMS, const SG_SCHEME& scheme);
    ~SgBbtMgr() override;

    void Initialize() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    void NewDevicesNotify() override;
    bool BadBlocksReadNotify() override;
    u32 GetNumBlocksPreProg() override;
    u32 GetPreProgBlock(u32 index, u32* phys) override;
    int BB_QueryStyle() override;
    int BB_InitialHandleBBMark() override;
    bool BB_TableQueryPage(int index, int& block, int& page) override;
    bool BB_TableAnalyzeResult(int index, u16** pages) override;
    int BB_TableGetNumPages() override;
    bool BB_GetBadBlockInfo(u8* info) override;

    // Socket d's area of the work space: its four SG pages, or its two STM block images.
    u8* SocketArea(u32 d) const;
    // Whether the scheme writes a table into the two table blocks.
    bool TableWritten() const { return m_scheme_p->table != SG_SCHEME::SG_TABLE_NONE; }

    u32 m_dwMainBytes;
    u32 m_dwSpareBytes;
    u32 m_dwPageBytes;
    u32 m_dwBlockBytes;
    u8 m_bHdrFoundBBT0[BB_MAX_DUTS];
    u8 m_bHdrFoundBBT1[BB_MAX_DUTS];
    u8* m_pBBInfo;
    s32 m_iLastTablePage;
    u32 m_dwTableBlock[BB_MAX_DUTS];
    char m_szMsg[MSG_BYTES];
    u32 m_dwPartitionAttribute[MPF_MAX_PARTITIONS];
    u8* m_pWorkSpace;
    u32 m_dwHwEcc;

protected:
    static const SOCKET_REJECT REJECT_FRESH;

    void PartitionSettingsRead() override;
    void PartitionSettingsRead(u32 partition, int number) override;
    bool PartitionCheck(u32 dut, u32 partition, u32 bad) override;

private:
    void GeometryCheck();
    void MapsAlloc();
    void WorkSpaceTake();
    void WholeDeviceMap();
    // Logical m_dev_blocks - 1 and - 2 on each socket's highest good blocks, and each socket
    // whose image blocks would share one of them failed. False when no socket was left.
    bool TableBlocksMap();
    void TablesBuild();
    // 319: partition 1 holds six good blocks in a row; the last four blocks hold at most two
    // bad ones.
    bool BootAreaCheck(u32 dut);
    bool TableAreaCheck(u32 dut);
    // The page read back for DUT d as bytes (one per 16-bit word) into the read buffer.
    const u8* ReadPageBytes(const u16* words);
    void TableTakeOver(u32 dut, int index, const u8* table, bool ownBlockIgnored);

    const SG_SCHEME* m_scheme_p;
    u8* m_pReadPage;     // a table page read back, as bytes
    u32 m_dwWorkSpaceBytes;
    bool m_bGeometryFault; // the constructor met a page size the layout does not take
};

#endif
