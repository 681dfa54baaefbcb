// Scheme 250 ("HUMAX UBI Style") and the base of the other UBI-aware partition schemes (253,
// 260 and 282). The image carries its own partition table in its first block, the partition
// header: a count, fifteen entries of image and device blocks and a UBI flag per partition.
// Each partition's image blocks go onto its device blocks from its first one on, past the
// socket's bad blocks. A UBI partition's image blocks whose first page is erased, and its spare
// blocks behind its image blocks (the blank blocks, logical blocks after the image's), get only
// a UBI erase-counter page in page 0; the rest of such a block stays erased, and UBI finds it a
// clean block of that image. The schemes read no settings.
//
// A variant passes its UBI_VARIANT record to the protected constructor: where its
// erase-counter pages come from, how it selects, what its blank handling looks at and its
// debug lines; its class adds what else it writes (a block-0 record, a block for a blank range
// that ran out of logical blocks).
#ifndef BBMGR_HUMAXUBI_H
#define BBMGR_HUMAXUBI_H

#include "BBMgr_Qualcomm.h"

class BBMgr_HUMAXUBI : public BBMgr_Qualcomm {
public:
    enum {
        UBI_MAX_PARTITIONS = 15,
        UBI_HEADER_COUNT = 4,     // image byte of the partition count (little-endian)
        UBI_HEADER_ENTRIES = 512, // of the entries, four little-endian words each
        UBI_HEADER_FLAGS = 752,   // of the flags, one byte per partition
        UBI_FLAG = 1,             // the flag of a UBI partition; anything else is a plain one
        UBI_NONE = 0xFFFFFFFF     // no partition
    };

    // An entry of the header. The partition's data is at logical blocks LStart + 1 ..
    // LStart + LSize (block 0 is the header's) and goes onto device blocks PStart ..
    // PStart + PSize - 1.
    struct UBI_PARTITION {
        u32 LStart, LSize, PStart, PSize;
    };
    // A UBI partition's blank logical blocks [start, end).
    struct BLANK_RANGE {
        u32 start, end;
    };

    // Where a variant's erase-counter page comes from.
    enum EC_PAGE_E {
        EC_PAGE_WORDS_SWAPPED, // made here, every 4-byte group reversed, with the BCH-4 spare codes
        EC_PAGE_BIG_ENDIAN,    // made here as UBI defines it, with the variant's spare codes
        EC_PAGE_COPIED         // copied from the image's first block, one page per partition
    };
    // Which translations the debug output shows.
    enum TRANSLATE_PRINT_E { PRINT_LAST_TEN, PRINT_BLOCKS_1_TO_29, PRINT_NONE };

    struct UBI_VARIANT {
        const char* className;       // in the debug lines
        const char* dtorLine;        // the destructor's debug line
        EC_PAGE_E ecPage;
        u32 ecCopyStride;            // EC_PAGE_COPIED: image bytes from one partition's page to the next
                                     // (0: a page), the first one after the first page
        u32 headerBlocksDeselected;  // logical blocks from 0 deselected before the UBI windows are selected
        bool block0Selected;         // logical block 0 selected again after the windows
        bool tailDeselected;         // the logical blocks from m_tot_img_blks on deselected
        bool blankTests;             // image pages compared with the blank page, with the page-state words
        bool cutAtImageBlocks;       // a blank range past m_img_blocks is cut there (logical block 0 then
                                     // holds its last block); otherwise such a range fails an assertion
        TRANSLATE_PRINT_E translatePrint;
        const char* flagFormat;      // debug print of each flag: the index, the flag
        const char* loadedLine;      // debug line once the erase-counter pages are there
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_HUMAXUBI(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();
    using BBMgr_Skip::BlockNumTranslate;
    virtual void BlockNumTranslate(u32 logical, u32* phys);
    virtual u32 NumBlocksProgGet();
    virtual void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
    virtual bool BadBlocksReadNotify();
    virtual ~BBMgr_HUMAXUBI();

    // The spare codes of a generated page: the BCH-4 code of each 512-byte sector of the main
    // area at spare bytes 16 s + 9 .. 16 s + 15.
    virtual void CalculateSpareData(const u8* main, u8* spare);

    // Each DUT's map from its bad-block list: the partitions' image blocks, then the UBI
    // partitions' blank blocks. False when a socket's rejection found no socket left.
    bool MapBlocks();
    // A used UBI partition: flagged, and with image blocks.
    bool IsUbi(u32 partition) const;

    u32 m_num_partitions;
    UBI_PARTITION m_Partition[UBI_MAX_PARTITIONS];
    u8 m_IsUBIFS[UBI_MAX_PARTITIONS];
    u32 m_HeaderBlocks;       // image blocks before the partitions' data: 1
    u32 m_tot_img_blks;       // logical blocks used: header, image blocks and blank blocks
    u32 m_tot_real_img_blks;  // header and image blocks: the first blank logical block
    BLANK_RANGE m_Blank_info[UBI_MAX_PARTITIONS];
    u32* m_dwBlockMap[BB_MAX_DUTS];
    u8* m_ECPage_p[UBI_MAX_PARTITIONS]; // per UBI partition, its erase-counter page (main and spare)
    u8* m_BlankPage_p;                  // a page of 0xFF (main and spare), for comparisons
    u32 blankdatacheck;                 // the block being served had an erased page 0 (1)
    u32 currentblocknum;                // and which block that is
    u32 m_blank_cut;                    // the partition whose blank range was cut, or UBI_NONE

protected:
    BBMgr_HUMAXUBI(BB_SCHEME_CTOR_PARAMS, const UBI_VARIANT& variant);

    // The spare bytes a page needs for the codes CalculateSpareData writes.
    virtual u32 SpareCodeBytes();
    // The variant's own checks of the header's partitions, after the common ones.
    virtual void LayoutCheck() {}
    // Whether the image page handed out is a page of 0xFF.
    bool PageBlank(const u8* page) const;
    // The partition whose blank range holds the logical block, or UBI_NONE.
    u32 BlankPartitionOf(u32 block) const;
    // At the first page of an image pass since the last power up, the image data this layout
    // does not write: erased it is left out with a line, data ends the pass with error 41.
    void ImageCheckOnce();

    const UBI_VARIANT* m_variant_p;
    bool m_bImageChecked; // the image's blocks were looked at since the last power up

private:
    void HeaderRead();
    // Every entry's count, the header's checks and the totals.
    void PartitionsCount();
    void SelectionSet();
    void EcPagesBuild();
    void UnplacedImageCheck();
    // Whether the UBI partition's image blocks hold the logical block.
    bool InImageBlocks(u32 partition, u32 block) const;
};

#endif
