// Scheme 156: up to 16 partitions given by settings, each with a style of its own for its bad
// blocks:
//   0 "None"         block for block from the partition's start; a bad block is left
//                    unprogrammed on the socket that has it
//   1 "skip bb"      skipped forward from the partition's start
//   2 "BB map skip"  the partition's top blocks, skipped downward from its end; map pages
//   3 "BB map none"  block for block, bad blocks left unprogrammed; map pages
// In every programmed block of a map partition (style 2 or 3) the first page carries, per
// socket, that socket's bad blocks at two bits per block ("Bbt0" in the device's last block,
// "1tbB" elsewhere) with Reed-Solomon parity per 528-byte section. A device that already holds
// the map gives its bad blocks from the map ("bad block detection" on): the table style of
// detection.
#ifndef BBMGR_MIXED_STYLE_MPF_H
#define BBMGR_MIXED_STYLE_MPF_H

#include "BadBlockMgr.h"
#include "codes/ReedSolomon.h"

class BBMgr_MixedStyleMPF : public BadBlockMgr {
public:
    enum {
        PARTITIONS_MAX = 16,
        NO_PARTITION = 16 // FindPartition: the block lies in no partition
    };
    enum PARTITION_STYLE_E { STYLE_NONE = 0, STYLE_SKIP = 1, STYLE_MAP_SKIP = 2, STYLE_MAP_NONE = 3 };
    // The map page: sections of 512 data bytes (four entries of two bits a byte, 11 good, 00
    // bad) and 16 spare bytes, the signature in section 0, 0x01 at the first spare byte of
    // section 1, the parity at the last ten spare bytes of each section.
    enum {
        SECTION_BYTES = 528,
        SECTION_DATA_BYTES = 512,
        SECTION_ENTRIES = 2048,
        SIGNATURE_AT = 514,
        SIGNATURE_BYTES = 4,
        PARITY_AT = 518,
        PARITY_BYTES = 10,
        SECTION1_MARK_AT = SECTION_BYTES + SECTION_DATA_BYTES // 1040
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MixedStyleMPF(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();
    virtual void BlockNumTranslate(u32 logical, u32* phys);
    virtual u32 NumBlocksProgGet();
    virtual u32 NumBlocksReadGet();
    virtual void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
    virtual void PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info);
    virtual bool BadBlocksReadNotify();
    virtual bool BBMDisturbBlankCheck();
    virtual int BB_QueryStyle();
    virtual int BB_InitialHandleBBMark();
    virtual bool BB_TableQueryPage(int index, int& block, int& page);
    virtual bool BB_TableAnalyzeResult(int index, u16** pages);
    virtual int BB_TableGetNumPages();
    virtual bool BB_GetBadBlockInfo(u8* info);
    virtual ~BBMgr_MixedStyleMPF();
    // The mirror of the forward skip: for each DUT the block moves down past the DUT's bad
    // blocks between it and `end`. A result off the device fails that DUT alone.
    virtual void Skip_Rev(u32 block, u32* phys, u32 end);

    // The first used partition that holds logical block `block` of the image; NO_PARTITION
    // when none does.
    u32 FindPartition(u32 block);
    bool IsPartitionUsed(u32 index);
    // The device block of logical block `block` of partition p, before any skip.
    u32 DeviceBlockOf(u32 p, u32 block);
    // Whether byte i of a page (device byte order) is one the map page writes.
    bool IsMapPageByte(u32 i);

    u32 m_PartitionStart[PARTITIONS_MAX];      // first device block; BB_NO_BLOCK: not given
    u32 m_PartitionEnd[PARTITIONS_MAX];        // last device block, inclusive; BB_NO_BLOCK: not given
    u32 m_PartitionLength[PARTITIONS_MAX];     // blocks of image data
    u32 m_PartitionStyle[PARTITIONS_MAX];      // PARTITION_STYLE_E; other values are not supported
    u32 m_PartitionMaxBB[PARTITIONS_MAX];      // bad blocks allowed; BB_NO_BLOCK: no limit
    u32 m_PartitionDataStart[PARTITIONS_MAX];  // first logical block of the partition in the image
    bool m_PartitionNoPadding[PARTITIONS_MAX]; // the image holds only the partition's Length blocks

    u8* m_PageBuf_p[BB_MAX_DUTS];      // per DUT: the map page built, or the one read back
    u8* m_SwapPageBuf_p;               // the image page of the exchanged block
    u8* m_BadBlockInfo_p;              // one byte per device block, bit d: the map of DUT d marks it bad
    u32 m_BBTablepagesPerBlock;        // pages of one map copy
    u32 m_BBTablepages;                // pages read back: all copies of the first map partition
    int m_TablePageValid[BB_MAX_DUTS]; // highest P with pages 0..P of a copy read valid; -1 none
    u64 m_TablePagesSeen[BB_MAX_DUTS]; // bit P: page P of some copy was read valid
    u32 m_BBMapBlock;                  // the highest logical block of a map partition; BB_NO_BLOCK: none
    u16 m_bbmarkmask;
    int m_bbmarkLocation;
    ReedSolomonECC m_ReedSolomon;

private:
    void SettingsRead();
    void PartitionsCheck();
    void NoPaddingApply();
    void PartitionsLog();
    void BlocksSelect();
    void MapGeometryCheck();
    // The first used partition of style 2 or 3; NO_PARTITION when there is none.
    u32 FirstMapPartition();
    // Whether the program pass exchanges logical block 0 and the map block (see the .cpp).
    bool ExchangeApplies(u32 block);
    // A DUT whose translation left the partition [start, end] sits the block out.
    void PartitionBoundsCheck(u32 logical, u32* phys, u32 start, u32 end);
    void MapPageBuild(u32 dut, u32 deviceBlock, u32 page, const u8* image);
    // A map page read back: signature and parity of every section that holds entries.
    bool MapPageValid(const u8* page, u32 pageInCopy);
    // Image data where the map pages go is refused unless erased.
    void MapPagesImageCheck();

    bool m_bImageChecked; // the map pages' image data was looked at since the last power up
};

#endif
