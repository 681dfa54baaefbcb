// Scheme 183: the pair skip with its table blocks.
#include "skip/BBMgr_Skip_Partition_Table.h"

#include "codes/Bch.h"
#include "support/ByteOrder.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_Skip_Partition_Table.cpp";

const char kTableStartName[] = "SPWT:Table Partition Start Block";
const char kTableLengthName[] = "SPWT:Table Partition Block Number";
const char kDataStartName[] = "SPWT:Data Partition Start Block";
const char kFreeName[] = "SPWT:Free Block Numer";

const u32 DEFAULT_TABLE_START = 64;
const u32 DEFAULT_TABLE_LENGTH = 3776;
const u32 DEFAULT_DATA_START = 112;
const u32 DEFAULT_FREE = 208;

// The table page's fields: byte offsets of even and odd pages.
const u32 EVEN_FIXED_AT = 12;
const u32 EVEN_DATA_AT = 1208;
const u32 EVEN_OWN_PAIR_AT = 1804;
const u32 FREE_COUNT_AT = 2256;
const u32 FREE_LIST_AT = 2260;
const u32 USABLE_AT = 3284;
const u32 LOSS_AT = 3288;
const u32 ODD_DATA_AT = 16;
const u32 ENTRY_BYTES = 4;
// The sectors of an even page that hold fields, and so get a code.
const u32 kEvenSectors[] = {0, 2, 3, 6};

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;

// GF(2^13) with x^13 + x^4 + x^3 + x + 1, t = 8, least significant bit first throughout.
const BchCode_T kTableCode = {{13, 0x201B}, 8, BCH_LSB_FIRST, BCH_LOW_FIRST, BCH_LSB_FIRST};

const BchEncoder& TableBch()
{
    static u64 table[BchTableWords(13 * 8)];
    static const BchEncoder encoder(kTableCode, table, sizeof table);
    return encoder;
}

} // namespace

BadBlockMgr* BBMgr_Skip_Partition_Table::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_Partition_Table(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_Partition_Table::BBMgr_Skip_Partition_Table(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_BlockMap_p[d] = nullptr;
        m_PageBuf_p[d] = nullptr;
        m_dwUsableBlocks[d] = 0;
        m_dwPairLossBlocks[d] = 0;
        m_dwFreePairCount[d] = 0;
    }
    SettingsDefault();
    m_bMapReportRefused = false;
}

void BBMgr_Skip_Partition_Table::SettingsDefault()
{
    m_dwDevPartitionSt[0] = 0;
    m_dwDevPartitionSt[1] = DEFAULT_TABLE_START;
    m_dwDevPartitionLen[0] = 0;
    m_dwDevPartitionLen[1] = DEFAULT_TABLE_LENGTH;
    m_dwDataPartitionSt = DEFAULT_DATA_START;
    m_dwFreeBlockNum = DEFAULT_FREE;
}

BBMgr_Skip_Partition_Table::~BBMgr_Skip_Partition_Table()
{
    ose::dbgprintf("BBMgr_Skip_Partition_Table: dtor\n");
    BlockMapsFree(m_BlockMap_p);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_PageBuf_p[d])
            m_api_p->MemFree(m_PageBuf_p[d]);
        m_PageBuf_p[d] = nullptr;
    }
}

void BBMgr_Skip_Partition_Table::Initialize()
{
    // The table page's fields and codes take eight sectors of 512 main and 16 spare bytes, and
    // its fixed entries the pairs up to block 111.
    const u32 fixedEnd = FIXED_PAIRS_FIRST + 2 * FIXED_ENTRIES;
    if (m_mainarea_sz_bytes < TABLE_SECTORS * SECTOR_BYTES || m_spare_sz_bytes < TABLE_SECTORS * SECTOR_SPARE ||
        m_dev_blocks < fixedEnd) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Skip in Partitions with Table needs pages of at least 4096 main and 128 spare bytes and %u "
                      "blocks, not %u + %u bytes and %u blocks",
                      static_cast<unsigned>(fixedEnd), static_cast<unsigned>(m_mainarea_sz_bytes),
                      static_cast<unsigned>(m_spare_sz_bytes), static_cast<unsigned>(m_dev_blocks));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }

    SettingsDefault();
    m_api_p->SFValueGet(kTableStartName, &m_dwDevPartitionSt[1]);
    m_api_p->SFValueGet(kTableLengthName, &m_dwDevPartitionLen[1]);
    m_api_p->SFValueGet(kDataStartName, &m_dwDataPartitionSt);
    m_api_p->SFValueGet(kFreeName, &m_dwFreeBlockNum);

    // Every block the table names lies on the device: the free region below its top, the
    // table blocks below the free region, the table partition's last block, the data
    // partition's entries of the four table pairs, and the free list in the page.
    const u64 devBlocks = m_dev_blocks;
    const u64 start = m_dwDevPartitionSt[1], freeBlocks = m_dwFreeBlockNum;
    // The page pairs the table pages record: all of blocks T to T + 5, those of the last
    // table pair below its limit; each records 16 data blocks.
    const s64 halfPages = m_pages_per_blk / 2;
    const s64 limit = static_cast<s64>(FREE_LIMIT_BASE) - 3 * halfPages;
    const u64 groups = static_cast<u64>(3 * halfPages + (limit < 0 ? 0 : limit < halfPages ? limit : halfPages));
    if (freeBlocks >= devBlocks ||
        FREE_LIST_AT + ENTRY_BYTES * ((freeBlocks + 1) / 2) > m_mainarea_sz_bytes)
        SettingRefuse(m_api_p, kFreeName, __LINE__, kSrcFile);
    if (start + TABLE_BLOCKS > devBlocks - freeBlocks)
        SettingRefuse(m_api_p, kTableStartName, __LINE__, kSrcFile);
    if (start + m_dwDevPartitionLen[1] > devBlocks)
        SettingRefuse(m_api_p, kTableLengthName, __LINE__, kSrcFile);
    if (m_dwDataPartitionSt + 16 * groups > devBlocks)
        SettingRefuse(m_api_p, kDataStartName, __LINE__, kSrcFile);

    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_PageBuf_p[d])
            continue;
        m_PageBuf_p[d] =
            static_cast<u8*>(HostMemAlloc(m_api_p, m_total_page_sz_bytes, "the table page", __LINE__, kSrcFile));
        std::memset(m_PageBuf_p[d], 0xFF, m_total_page_sz_bytes);
    }
    BlockMapsAlloc(m_BlockMap_p, __LINE__, kSrcFile);

    for (u32 i = 0; i < 2; i++) {
        char text[140];
        std::snprintf(text, sizeof text,
                      "Partition %d nStart Block = 0x%x, Length = 0x%x, Free Block Num = 0x%X, Data Start block = 0x%X\n",
                      static_cast<int>(i), static_cast<unsigned>(m_dwDevPartitionSt[i]),
                      static_cast<unsigned>(m_dwDevPartitionLen[i]), static_cast<unsigned>(m_dwFreeBlockNum),
                      static_cast<unsigned>(m_dwDataPartitionSt));
        m_api_p->EvtLogPost(text);
    }
    // Partition 0 is mapped but never programmed.
    BlockRangeDeselect(m_dwDevPartitionSt[0] + m_dwDevPartitionLen[0], m_dwDevPartitionSt[1]);
    m_api_p->SectorSelectCommit();

    BadBlockMgr::Initialize();
}

void BBMgr_Skip_Partition_Table::MapBlocks()
{
    const u32 devBlocks = m_dev_blocks;
    const u32 tableStart = m_dwDevPartitionSt[1];
    const u32 freeStart = devBlocks - m_dwFreeBlockNum;
    const u32 lengthEnd = tableStart + m_dwDevPartitionLen[1]; // on the device, as Initialize checked
    m_bMapReportRefused = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u32* map = m_BlockMap_p[d];
        m_dwFreePairCount[d] = 0;
        if (!map)
            continue;
        BlockMapClear(map);
        // Each walk goes a pair at a time, so it ends on the pair its last block is in.
        const PARTITION_PAIRS all = {0, devBlocks};
        if (tableStart > 0)
            SkipWalk(d, 0, (tableStart - 1) | 1u, 0, map, &all);
        const u32 tableLast = tableStart + ((freeStart - tableStart + 1) & ~1u) - 1;
        SkipWalk(d, tableStart, tableLast, tableStart, map, &all);

        const bool fits = m_dwDevPartitionLen[1] == 0 || map[lengthEnd - 1] != kNoBlock;
        if (!fits) {
            ose::dbgprintf("endBlock = %d, m_dev_blocks = %d, map = %d\n", static_cast<int>(lengthEnd - 1),
                           static_cast<int>(devBlocks), static_cast<int>(map[lengthEnd - 1]));
            ose::dbgprintf("m_dwDevPartitionSt[i] + m_dwDevPartitionLen[i] = %d\n", static_cast<int>(lengthEnd));
            if (!SocketReject(d, REJECT_EACH, 0, "Not enough blocks in partition %d on DUT%d \n", 1,
                              static_cast<int>(SocketLabel(d))))
                m_bMapReportRefused = true;
        }
        // A socket whose pairs run out before the last block the job programs holds the image
        // only in part.
        const u32 programmed = NumBlocksProgGet();
        if (programmed > tableStart && map[programmed - 1] == kNoBlock &&
            !SocketReject(d, REJECT_ONCE, 0, "Not enough blocks in partition %d on DUT%d \n", 1,
                          static_cast<int>(SocketLabel(d))))
            m_bMapReportRefused = true;

        // The free region takes the good pairs left over, up to the first past the device.
        if (!fits || tableLast + 1 >= devBlocks || map[tableLast] == kNoBlock)
            continue;
        SkipWalk(d, tableLast + 1, devBlocks, map[tableLast] + 1, map, &all);
        for (u32 l = tableLast + 1; l < devBlocks && map[l] != kNoBlock; l += 2)
            m_dwFreePairCount[d]++;
    }
}

bool BBMgr_Skip_Partition_Table::BadBlocksReadNotify()
{
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    MapBlocks();
    const u32 tableStart = m_dwDevPartitionSt[1];
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        u32 loss = 0;
        for (u32 k = 0; list && k < m_bb_listed[d]; k++) {
            const u32 b = list[k].bad_blk;
            if (b < tableStart)
                continue;
            loss += 2;
            // Both blocks of one even-aligned pair bad cost the pair once.
            if ((b & 1) == 0 && k + 1 < m_bb_listed[d] && (list[k + 1].bad_blk >> 1) == (b >> 1))
                k++;
        }
        m_dwPairLossBlocks[d] = loss;
        m_dwUsableBlocks[d] = m_dev_blocks - tableStart - loss;
    }
    return m_bMapReportRefused;
}

void BBMgr_Skip_Partition_Table::BlockNumTranslate(u32 logical, u32* phys)
{
    BlockMapsLookup(m_BlockMap_p, logical, phys);
}

u32 BBMgr_Skip_Partition_Table::NumBlocksProgGet()
{
    const u32 beforeFree = m_dev_blocks - m_dwFreeBlockNum;
    return m_img_blocks < beforeFree ? m_img_blocks : beforeFree;
}

u32 BBMgr_Skip_Partition_Table::NumBlocksReadGet()
{
    return NumBlocksProgGet();
}

u32 BBMgr_Skip_Partition_Table::MapEntry(u32 d, u32 logical) const
{
    return m_BlockMap_p[d] && logical < m_dev_blocks ? m_BlockMap_p[d][logical] : kNoBlock;
}

bool BBMgr_Skip_Partition_Table::IsTablePage(u32 block, u32 page, bool* freeList) const
{
    *freeList = false;
    const u32 tableStart = m_dwDevPartitionSt[1];
    if (block < tableStart || block >= tableStart + TABLE_BLOCKS)
        return false;
    if (block < tableStart + TABLE_BLOCKS - 2)
        return true;
    // The last table pair is rebuilt on its first pages only, the last of them the free list.
    const s64 limit = static_cast<s64>(FREE_LIMIT_BASE) - 3 * static_cast<s64>(m_pages_per_blk / 2);
    const s64 pair = page >> 1;
    if (pair >= limit)
        return false;
    *freeList = (page & 1) == 0 && pair == limit - 1;
    return true;
}

void BBMgr_Skip_Partition_Table::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    bool freeList = false;
    if (!data[0] || !IsTablePage(block, page, &freeList))
        return;
    mode = DATA_MODE_PER_SOCKET;
    const u8* image = data[0];
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        TablePageBuild(d, image, block, page, freeList);
        data[d] = m_PageBuf_p[d];
    }
}

void BBMgr_Skip_Partition_Table::TablePageBuild(u32 d, const u8* image, u32 block, u32 page, bool freeList)
{
    u8* buf = m_PageBuf_p[d];
    if (!buf)
        return;
    const u32 mainBytes = m_mainarea_sz_bytes;
    const u32 tableStart = m_dwDevPartitionSt[1];
    const u32 group = ((block - tableStart) >> 1) * (m_pages_per_blk / 2) + (page >> 1);
    const u32 dataFirst = m_dwDataPartitionSt + 16 * group;
    const u32 count = freeList ? m_dwFreePairCount[d] : 0;
    // The image's bytes under the fields lose nothing only when erased.
    struct Field {
        u32 at, bytes;
    };
    const Field even[] = {{EVEN_FIXED_AT, ENTRY_BYTES * FIXED_ENTRIES},
                          {EVEN_DATA_AT, ENTRY_BYTES * DATA_ENTRIES},
                          {EVEN_OWN_PAIR_AT, ENTRY_BYTES},
                          {FREE_COUNT_AT, freeList ? ENTRY_BYTES * (1 + count) : 0},
                          {USABLE_AT, 2 * ENTRY_BYTES}};
    const Field odd[] = {{ODD_DATA_AT, ENTRY_BYTES * DATA_ENTRIES}};
    const bool isEven = (page & 1) == 0;
    const Field* fields = isEven ? even : odd;
    const u32 fieldCount = isEven ? sizeof even / sizeof even[0] : 1;
    if (d == 0) {
        for (u32 f = 0; f < fieldCount; f++)
            ImageContent::OverwrittenBytesCheck(m_api_p, image + fields[f].at, fields[f].bytes, block, page,
                                                "the pair table", __LINE__, kSrcFile);
    }
    std::memcpy(buf, image, m_total_page_sz_bytes);

    u32 sectors[TABLE_SECTORS];
    u32 codes = 0;
    if (isEven) {
        for (u32 n = 0; n < FIXED_ENTRIES; n++)
            UpdateInfo(buf + EVEN_FIXED_AT + ENTRY_BYTES * n, MapEntry(d, FIXED_PAIRS_FIRST + 2 * n));
        for (u32 n = 0; n < DATA_ENTRIES; n++)
            UpdateInfo(buf + EVEN_DATA_AT + ENTRY_BYTES * n, MapEntry(d, dataFirst + 2 * n));
        UpdateInfo(buf + EVEN_OWN_PAIR_AT, MapEntry(d, block & ~1u));
        if (freeList) {
            UpdateInfo(buf + FREE_COUNT_AT, count);
            for (u32 n = 0; n < count; n++)
                UpdateInfo(buf + FREE_LIST_AT + ENTRY_BYTES * n, MapEntry(d, m_dev_blocks - m_dwFreeBlockNum + 2 * n));
        }
        UpdateInfo(buf + USABLE_AT, m_dwUsableBlocks[d]);
        UpdateInfo(buf + LOSS_AT, m_dwPairLossBlocks[d]);
        if (freeList) {
            for (u32 s = 0; s < TABLE_SECTORS; s++)
                sectors[codes++] = s;
        } else {
            for (u32 s : kEvenSectors)
                sectors[codes++] = s;
        }
    } else {
        for (u32 n = 0; n < DATA_ENTRIES; n++)
            UpdateInfo(buf + ODD_DATA_AT + ENTRY_BYTES * n, MapEntry(d, dataFirst + 2 * n));
        sectors[codes++] = 0;
    }
    // Each sector's code over the sector and its first three spare bytes, after its fields.
    for (u32 c = 0; c < codes; c++) {
        const u32 s = sectors[c];
        u8 message[ECC_MESSAGE];
        std::memcpy(message, buf + SECTOR_BYTES * s, SECTOR_BYTES);
        std::memcpy(message + SECTOR_BYTES, buf + mainBytes + SECTOR_SPARE * s, ECC_AT);
        if (d == 0)
            ImageContent::OverwrittenBytesCheck(m_api_p, image + mainBytes + SECTOR_SPARE * s + ECC_AT, ECC_BYTES,
                                                block, page, "the pair table's codes", __LINE__, kSrcFile);
        Ecc_13B_BCH(message, buf + mainBytes + SECTOR_SPARE * s + ECC_AT, ECC_MESSAGE);
    }
}

void BBMgr_Skip_Partition_Table::UpdateInfo(u8* entry, u32 value)
{
    PutLe32(entry, value & 0xFFFF);
}

void BBMgr_Skip_Partition_Table::Swap2BEdian(u8* buf, u32 length)
{
    for (u32 i = 0; i + 1 < length; i += 2) {
        const u8 b = buf[i];
        buf[i] = buf[i + 1];
        buf[i + 1] = b;
    }
}

void BBMgr_Skip_Partition_Table::Swap3BEdian(u8* buf, u32 length)
{
    for (u32 i = 0; i + 2 < length; i += 3) {
        const u8 b = buf[i];
        buf[i] = buf[i + 2];
        buf[i + 2] = b;
    }
}

void BBMgr_Skip_Partition_Table::Ecc_13B_BCH(const u8* data, u8* ecc, u32 length)
{
    const BchEncoder& bch = TableBch();
    if (length != ECC_MESSAGE || !bch.Ready())
        return;
    u8 copy[ECC_MESSAGE];
    std::memcpy(copy, data, ECC_MESSAGE);
    Swap2BEdian(copy, SECTOR_BYTES);
    Swap3BEdian(copy + SECTOR_BYTES, ECC_AT);
    bch.Encode(copy, ECC_MESSAGE, ecc);
}

BB_SCHEME_REGISTER(183, "Skip in Partitions with Table", BBMgr_Skip_Partition_Table, BBMgr_Skip_Partition_Table);
