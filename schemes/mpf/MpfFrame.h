// The relocating partition frame: sixteen settings-defined partitions skipped per partition,
// with, for the members that keep one, a table partition at the end of the device that holds
// the two signature bad-block table pages (BbtSignaturePage), its main table block moved down
// to the partition's last good block and programmed before every other block; and a search
// of the device's last four blocks at power up for a table left by an earlier run, whose bad
// blocks then take the place of the makers' marks. A debug level gates most of its event-log
// lines.
//
// Each member passes its partition record, its mark record (for when the pattern is offered)
// and whether it keeps tables, and adds only what its own rules change:
//   FrameSettingsRead   its own settings and build line, before everything else (required)
//   TableKept           whether the last used partition is the table partition
//   PartitionInPlace    which partitions keep their blocks in place (default: the table
//                       partition), InPlaceCheck their socket checks
//   TableCodeStore      the code its placement stores in a finished table page
//   TablePlacement      where its page puts the table bytes, signature and version
//   TablePageFitCheck   the geometry its table page needs
//   MappedBlockPrint    its line for a listed bad block and where it goes
//   PlaceRequired       which blocks without a place on a socket may go unlooked at
//
// The frame lays out no image data where it cannot go: a table page never goes to a block that
// is bad on its socket or that holds an image block (the socket fails instead), an image block
// that the table partition keeps on a bad block fails its socket when it holds data and is left
// out with a line when erased, and a table partition that does not end at the device's last
// block is refused.
#ifndef MPF_FRAME_H
#define MPF_FRAME_H

#include "mpf/BbtSignaturePage.h"
#include "support/PartitionSkip.h"

// The frame's partition record: "QMP Partition 1 Start" .. "QMP Partition 16 Length", the
// "Not enough blocks in partition %d on DUT%d \n" line (or the member's own), every error naming
// `file` at `line`.
constexpr PARTITION_VARIANT MpfFrameVariant(const char* className, const char* file, u16 line,
                                            const char* shortFormat = PARTITION_SHORT_DUT)
{
    return PARTITION_VARIANT{className, "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                             1, nullptr, false, nullptr, PARTITION_VARIANT::END_ON_DEVICE, false, true,
                             PARTITION_VARIANT::SELECT_EXACT, shortFormat, file, file,
                             PARTITION_LINES{0, 0, 0, 0, line, line, line, line, line, line, line, line}};
}

class MpfFrameMgr : public PartitionSkipMgr, protected PartitionHooks {
public:
    enum FRAME_TABLES_E {
        FRAME_NO_TABLES,     // no table search, no table pages, no pre-programmed block
        FRAME_TABLES,        // the search at power up; the table pages with the table partition
        FRAME_TABLES_WRITTEN // the table pages only, never read back
    };
    enum {
        TABLE_CANDIDATES = 4, // the device's last blocks searched for a main table
        NO_SLOT = 0xFFFFFFFF,
        MSG_BUF_BYTES = 100,
        MARK_ENTRIES = 64
    };

    MpfFrameMgr(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant, const PARTITION_MARKS& marks,
                FRAME_TABLES_E tables);
    ~MpfFrameMgr() override;

    void Initialize() override;
    using BBMgr_Skip::BlockNumTranslate;
    // The maps; a block past the device is error 552 "Wrong Block # Passed In".
    void BlockNumTranslate(u32 logical, u32* phys) override;
    // The image's page; page 0 of the last two blocks is each socket's table page while the
    // table partition is kept.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // The base's check, the maps, then the partition and mapped-block listings.
    bool BadBlocksReadNotify() override;
    // The partitions' maps, then the main table block moved down past the bad blocks at the
    // device's end, each socket whose table pages cannot go where they must failed.
    void MapBlocks() override;
    // The main table block, and the mirror's block when the table partition selects it, so
    // that both land whatever the image's length; none for a member that writes no tables
    // (or that builds them from the image's pages).
    u32 GetNumBlocksPreProg() override;
    // The main table block, logical m_dev_blocks - 1, with its place on each socket, then the
    // blocks below it, from the device's end down.
    u32 GetPreProgBlock(u32 index, u32* phys) override;
    int BB_QueryStyle() override;
    int BB_InitialHandleBBMark() override;
    bool BB_TableQueryPage(int index, int& block, int& page) override;
    bool BB_TableAnalyzeResult(int index, u16** pages) override;
    int BB_TableGetNumPages() override;
    bool BB_GetBadBlockInfo(u8* info) override;

    void PrintPartitionTable(u32 dut, u32 slot);
    // Each of DUT `dut`'s listed bad blocks with where its logical block goes.
    void PrintMappedBlocks(u32 dut);
    // Exchanges the two bytes of every 16-bit word of buffer[0 .. bytes).
    void SwapEndianBuff(u8* buffer, u32 bytes);
    // BBTable_Flexmemcpy with this frame's error: a width other than 0, 8 or 16 is 553
    // "Flexmemcpy Error\n".
    void Flexmemcpy(u8* dst, u8* src, u32 count, u8 width);

    // The table partition's slot: the last used one while the table is kept; NO_SLOT otherwise.
    u32 TableSlot();

    u8* m_TablePage_p[BB_MAX_DUTS]; // per DUT: the table page built, or the candidate read back
    s32 m_TableIndexFound;          // the last candidate a table was found in this detection; -1 none
    u8* m_BBInfo_p;                 // this detection's bad blocks, one byte per block, bit d: DUT d
    u32 m_TableBlock[BB_MAX_DUTS];  // per DUT: the block its main table was found in; 0 none
    u32 m_dwUsedPartitions;         // 1 + the last used slot; 0 when none
    u32 m_DebugLevel;               // "Debug Messages in Eventlog"
    char m_MsgBuf[MSG_BUF_BYTES];   // every event-log line of the frame

protected:
    // The member's own settings and its build line: the first step of Initialize.
    virtual void FrameSettingsRead() = 0;
    virtual bool TableKept() { return false; }
    virtual bool PartitionInPlace(u32 slot);
    // The socket checks of in-place slot `slot` on DUT `dut` with `bad` listed bad blocks in
    // it; false when a rejection found no socket left. Default: the table partition's.
    virtual bool InPlaceCheck(u32 dut, u32 slot, u32 bad);
    // The line of PrintMappedBlocks for DUT `dut`'s bad block `block`, whose logical block goes
    // to `place` (BB_NO_BLOCK: nowhere).
    virtual void MappedBlockPrint(u32 dut, u32 block, u32 place);
    // The member's code, stored into DUT `dut`'s finished table page. Default: none.
    virtual void TableCodeStore(u32 /*dut*/, u8* /*page*/) {}
    // Default: the table bytes in 528-byte sectors, "Bbt0" at 512, the version at 516, 517
    // erased.
    virtual const BBT_PLACEMENT& TablePlacement();
    // A kept table page this device's pages and blocks cannot hold is refused here. Default:
    // nothing refused.
    virtual void TablePageFitCheck() {}
    // DUT `dut`'s table page before its bad blocks are marked, from the image's page `image`
    // (null when there is none). Default: erased bytes with the copy's signature and version.
    virtual void TablePageStart(u32 dut, u8* page, const u8* image, BbtSignaturePage::COPY_E copy);
    // After every map building: the partition and mapped-block listings. A member may list
    // nothing.
    virtual void MapsList();
    // Whether the table partition's image blocks stand at its end, selected from the End down.
    // Default: yes; otherwise its Length from the Start up, as the other partitions.
    virtual bool TableImageAtEnd() { return true; }
    // Whether the block before the main table holds the mirror table page. Default: yes.
    virtual bool MirrorKept() { return true; }
    // Whether the kept table pages can be built without the image's own pages, and so go ahead
    // of the image whatever its length. Default: yes.
    virtual bool TablesAhead() { return true; }
    // Blocks outside the partitions that the member selects as well (its table blocks), before
    // the selection is committed. Default: none.
    virtual void ReservedBlocksSelect() {}
    // The blocks of the table partition selected from its End down. Default: its Length.
    virtual u32 TableSelectCount(u32 slot);
    // The text of a Length above its partition's size.
    virtual const char* LengthExceedsText();
    // The special mark pattern, built once. Default: the frame's from the mark settings.
    virtual void FrameMarksBuild();
    // The pattern's 64 codes from host memory, every one "not examined" but the end.
    u16* FrameMarksGet();
    // The name the search's lines start with. Default: the class's.
    virtual const char* SearchName();
    // A main table found on DUT `dut` in block `block` (candidate `index`) marks that block
    // itself bad, in the table byte at chunk offset `offset`. Default: the block is taken as
    // good, and erased and programmed.
    virtual void OwnTableBlockMarked(u32 dut, u32 block, int index, u32 offset);
    // Whether an image block below logical `below` goes to DUT d's table block `block`; when
    // one does, the socket fails (socketsLeft false when that found no socket left).
    bool TableBlockShared(u32 dut, u32 block, u32 below, bool& socketsLeft);
    // DUT d's candidate page as read back (one 16-bit value per page byte) into its table
    // buffer, in byte order; null when there is no buffer.
    u8* CandidateRead(u32 dut, u16* page);
    // Whether DUT d's candidate page `page`, read from block `block` (candidate `index`), is
    // the copy `copy`; when it is, the line of a table found (from debug level `foundLevel`),
    // its bad blocks into m_BBInfo_p and the block recorded as DUT d's table.
    bool CandidateTake(u32 dut, const u8* page, u32 block, int index, BbtSignaturePage::COPY_E copy, u32 foundLevel);
    // "Debug Messages in Eventlog", 1 when absent.
    void DebugLevelRead();
    // One event-log line, posted when the debug level is at least `level` (0: always), cut
    // after its commas where it is longer than the event log takes.
    void Post(u32 level, const char* format, ...);
    // Host memory of `bytes`; 553 "Malloc is not successful." without.
    void* FrameMemGet(u32 bytes, u16 line);

    // The partition rules' hooks: the frame's checks of each slot's settings, the in-place
    // slots, the checks of a skipped and of an in-place slot.
    void PartitionSettingsRead() override;
    void PartitionSettingsRead(u32 partition, int number) override;
    bool PartitionSkipped(u32 partition) override;
    bool PartitionCheck(u32 dut, u32 partition, u32 bad) override;
    bool PartitionInPlaceCheck(u32 dut, u32 partition, u32 bad) override;

    FRAME_TABLES_E m_tables;
    bool m_mirrorAhead;  // the mirror's block is programmed ahead of the image
    bool m_linesToDebug; // Post writes to the platform's debug print, not to the event log

    // A table partition without room for its tables (the partition's bad blocks as the
    // address), and a fresh device among devices that carry a table.
    static const SOCKET_REJECT REJECT_TABLE_ROOM;
    static const SOCKET_REJECT REJECT_FRESH;

private:
    void TableBuffersGet();
    void TableLayoutCheck();
    void FrameSelect();
    // Whether the mirror's block goes ahead of the image: kept, built without the image and
    // selected by the table partition (a block the image never writes gets no mirror either).
    bool MirrorAheadGet();
    void FrameMapsGet();
    // DUT d's main table block moved down from the table partition's End past the bad blocks
    // listed at the device's end, and the checks that it and the mirror land on good blocks
    // of their own; false when a rejection found no socket left.
    bool TableRelocate(u32 dut);
    // The table pages of block `block` (the last or the one before) into data[] per socket.
    void TablePagesBuild(u32 block, u32 page, DATA_MODE_E& mode, u8** data);
    // An image block with data on a block the table partition keeps bad fails the socket.
    void UnplacedDataReject(u32 logical, u32* phys) override;
};

#endif
