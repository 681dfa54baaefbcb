// Scheme 183: the image placed in pairs of blocks, a pair holding a bad block left out whole.
// Logical blocks 0 to T - 1 are mapped but not programmed; the table partition, T to the
// free region, is programmed, its first eight blocks table blocks whose every page records,
// for its socket, where the pairs went (each 512-byte sector with fields in it carrying a
// 13-byte BCH code in the spare area); the free region at the device's top is never
// programmed, but its blocks are mapped onto the good pairs left over and the table lists
// them. The table page's layout needs a main area of at least 4096 bytes with 16 spare bytes
// per sector, and its settings' defaults a device of 4096 blocks.
#ifndef BBMGR_SKIP_PARTITION_TABLE_H
#define BBMGR_SKIP_PARTITION_TABLE_H

#include "BadBlockMgr.h"

class BBMgr_Skip_Partition_Table : public BadBlockMgr {
public:
    enum {
        TABLE_BLOCKS = 8,       // logical blocks T to T + 7
        SECTOR_BYTES = 512,
        SECTOR_SPARE = 16,
        TABLE_SECTORS = 8,      // the sectors the table page's fields and codes take
        ECC_MESSAGE = 515,      // a sector and its first three spare bytes
        ECC_BYTES = 13,
        ECC_AT = 3,             // the code's place in a sector's spare bytes
        FIXED_PAIRS_FIRST = 64, // the entries at offset 12: the pairs of blocks 64 to 111
        FIXED_ENTRIES = 24,
        DATA_ENTRIES = 8,       // per page, at 1208 (even) and 16 (odd)
        FREE_LIMIT_BASE = 236   // pages of blocks T + 6 and T + 7 rebuilt: (page >> 1) below this
                                // less 3 x (pages per block / 2)
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_Partition_Table(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    // A table page is each socket's own; reading takes the base's page data (the image
    // position, no field put in), as every scheme's read does by default.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_Skip_Partition_Table() override;

    // Every DUT's map: partition 0, the table partition and the free region, in pairs.
    void MapBlocks();
    // The 13-byte code of a sector and its three spare bytes (`length` 515): each 16-bit pair
    // of the first 512 bytes exchanged and the last three reversed, then BCH over GF(2^13)
    // with x^13 + x^4 + x^3 + x + 1, t = 8, bits least significant first, output byte i bit
    // j the coefficient of x^(8i + j) of the remainder.
    static void Ecc_13B_BCH(const u8* data, u8* ecc, u32 length);
    // One table entry: the block number's low byte, its second byte, two zero bytes.
    static void UpdateInfo(u8* entry, u32 value);
    static void Swap2BEdian(u8* buf, u32 length);
    static void Swap3BEdian(u8* buf, u32 length);

protected:
    // The partitions' and the free region's defaults, which the settings replace.
    void SettingsDefault();
    // Whether logical page (block, page) is a table page, and whether it is the free-list page.
    bool IsTablePage(u32 block, u32 page, bool* freeList) const;
    // DUT d's table page from the image page.
    void TablePageBuild(u32 d, const u8* image, u32 block, u32 page, bool freeList);
    u32 MapEntry(u32 d, u32 logical) const;

    u32* m_BlockMap_p[BB_MAX_DUTS];
    u8* m_PageBuf_p[BB_MAX_DUTS];
    u32 m_dwDevPartitionSt[2];
    u32 m_dwDevPartitionLen[2];
    u32 m_dwDataPartitionSt;
    u32 m_dwFreeBlockNum;
    u32 m_dwUsableBlocks[BB_MAX_DUTS];
    u32 m_dwPairLossBlocks[BB_MAX_DUTS];
    u32 m_dwFreePairCount[BB_MAX_DUTS];
    bool m_bMapReportRefused; // the last map failed a socket and no socket was left
};

#endif
