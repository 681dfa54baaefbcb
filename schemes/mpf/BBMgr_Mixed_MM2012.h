// Scheme 287: typed partitions for 2048-byte-page devices that boot from NAND. Up to 256
// partitions are declared by settings, and the top byte of each attribute gives its type:
// bootloaders in blocks 1-3, each with a boot header in its first page; a persistence window
// of three blocks that moves past its bad blocks; skip windows of 25 blocks (with companion
// records) and ARM DSP windows of 80 blocks (with companions) in which bad blocks are skipped;
// everything else block for block. A partition-information page telling where each partition
// landed on the socket goes into the last page of block 0 and the first page of the
// persistence window. The last blocks of the device are a reserved pool that is not written.
#ifndef BBMGR_MIXED_MM2012_H
#define BBMGR_MIXED_MM2012_H

#include "BadBlockMgr.h"

class ImageContent;

class BBMgr_Mixed_MM2012 : public BadBlockMgr {
public:
    enum {
        PARTITIONS_MAX = 256,
        BOOT_COPIES = 3,     // bootloader blocks 1-3, one header buffer each
        DSP_MAX = 2,         // DSP instances the information page has room for
        RSC_AUX_RECORDS = 50,
        RSC_WINDOW = 25,
        DSP_WINDOW = 80,
        RAW_WINDOW = 3
    };

    // What the top byte of a partition's attribute makes of it.
    enum PART_TYPE_E {
        PART_NONE,    // no type: the partition is placed block for block
        PART_BOOT,    // 0x20-0x2F
        PART_RAW,     // 0x30, the persistence window
        PART_RSC,     // 0x40-0x6F, skip windows of 25 blocks
        PART_RSC_AUX, // 0x70-0x9F, their companion records
        PART_DSP,     // 0xA0-0xAF, ARM DSP instances
        PART_DSP_AUX, // 0xB0-0xBF, their companions
        PART_TYPES
    };

    // One companion record of a skip window (16 bytes).
    struct RSC_AUX_RECORD {
        u32 start;
        u32 startPage;
        u32 size;
        u32 unused;
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
    // The type and the index within its type (top byte less the type's first value).
    static PART_TYPE_E PartitionType(u32 attribute, u32* index);

    BBMgr_Mixed_MM2012(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();
    virtual void BlockNumTranslate(u32 logical, u32* phys);
    virtual u32 NumBlocksProgGet();
    virtual u32 NumBlocksReadGet();
    virtual void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
    virtual bool BadBlocksReadNotify();
    virtual bool BBMDisturbBlankCheck() { return true; }
    virtual ~BBMgr_Mixed_MM2012();

    // Maps every DUT's blocks; false when a socket failure left no socket.
    bool MapBlocks();

    // Partitions of each type.
    u32 m_BootCount, m_RawCount, m_RscCount, m_RscAuxCount, m_DspCount, m_DspAuxCount;
    u32* m_BootStart;
    u32* m_BootStartPage;
    u32* m_BootSize;
    u32* m_BootPages;
    u32 m_RawStart;
    u32* m_RscStart;
    u32* m_RscStartPage;
    u32* m_RscSize;
    u32* m_RscPages;
    u32* m_RscEnd;
    u32* m_RscTag;
    RSC_AUX_RECORD* m_RscAux_p;
    u32* m_DspStart;
    u32* m_DspStartPage;
    u32* m_DspSize;
    u32* m_DspPages;
    u32* m_DspEnd;
    u32* m_DspAuxStart;
    u32* m_DspAuxStartPage;
    u32* m_DspAuxSize;
    u32* m_DspAuxPages;
    u32* m_DspAuxEnd;

    u32 m_ReservedBlocks;     // the pool at the device's end; also the most bad blocks a DUT may have
    u32 m_NextReservedBlock;
    u8 m_UpdateEcc;
    u8 m_EccByteSwap;
    u8 m_ForceFillFF;
    u32 m_BootHeaderVersion;
    u32 m_StartBootAddr;
    u32* m_ArmDspChecksum;    // one per DSP instance
    u32 m_RscWindow;
    u32 m_DspWindow;
    u32 m_HeaderWords;

    u32* m_dwBlockMap[BB_MAX_DUTS];
    u32 m_RawFirst[BB_MAX_DUTS];
    u32 m_RawLast[BB_MAX_DUTS];
    u32 m_DspLastEnd[BB_MAX_DUTS]; // the last DSP instance's start + 80
    u32 m_LastBlock[BB_MAX_DUTS];  // the device's last block
    u8* m_InfoPage_p[BB_MAX_DUTS];
    u32* m_BootHeader_p[BOOT_COPIES];
    u8* m_BootHeaderPage_p[BOOT_COPIES];

private:
    // How PageDataGet fills a page; the same rule decides which image pages are not written.
    enum PAGE_SOURCE_E {
        SOURCE_IMAGE,       // the image's page
        SOURCE_NONE,        // not programmed
        SOURCE_INFO,        // each DUT's information page
        SOURCE_BOOT         // page 0 the boot header, page p the image's page p - 1
    };
    PAGE_SOURCE_E PageSource(u32 block, u32 page);
    // Blocks of the first skip window and of the DSP windows (both ends included).
    bool InImageWindow(u32 block);

    void MemoryRelease();
    void Release(void** p); // host memory back, the pointer null
    // count elements of size bytes from the host (one at least); error 553 when it has none.
    void* Alloc(u32 count, u32 size);
    // Partition n's attribute (a required setting) and its name; false at the list's end.
    bool AttributeGet(u32 partition, u32* attribute, char* name, u32 size);
    void PartitionValuesRead(u32 partition, u32 attribute, u64* seen);
    // The window's blocks mapped past the bad blocks from its start; a DUT on which the
    // partition's end block leaves the window fails (refused is set when no socket is left).
    void WindowMap(u32 start, u32 size, u32 end, u32 instance, bool dsp, bool* refused);
    // After the windows are mapped: no bad block is written as good and no two image blocks
    // share a block on DUT d. False when a failure report left no socket.
    bool MapConflictsResolve(u32 d, ImageContent& image);
    bool HoldsData(u32 logical, ImageContent& image);
    void InfoPageBuild(u32 d);
    u32 PlaceOf(u32 d, u32 logical);
    // Image data on pages that the layout does not write ends the operation with error 41.
    void DroppedImageCheck();

    u32* m_Owner_p;         // per device block: the logical block placed there (host memory)
    bool m_bDroppedChecked; // the pages the layout does not write were looked at
};

#endif
