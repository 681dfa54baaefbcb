// Scheme 300: partitions with a bad-block table and a substitute-block table.
#include "bbt/BBMgr_BBM_GXO.h"

#include "codes/HammingParity.h"
#include "support/ByteOrder.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_BBM_GXO.cpp";
const char kSlotsIncorrect[] = "Error : at least One of partition is incorrect\n";

PARTITION_VARIANT GxoVariant()
{
    PARTITION_VARIANT v = PartitionSkipVariant("BBMgr_BBM_GXO", "GXO Partition %d Start", "GXO Partition %d End",
                                               "GXO Partition %d Size", PARTITION_SHORT_SKT, kSrcFile, __LINE__);
    v.endPastDeviceText = "Partition End Address exceeds device ID.";
    return v;
}

const PARTITION_VARIANT kGxo = GxoVariant();
const PARTITION_MARKS kGxoMarks = MarksNone();

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;

const u8 BBT_GOOD = 0xFF;
const u8 BBT_BAD = 0x00;
const u8 BBT_SUBSTITUTED = 0x01;
// A substitute table entry is read by where its block lies: in the substituted range it names the
// substitute, in the substitute area it names the block replaced there. 0xFFFF stands for no link,
// 0x0000 in the substitute area for a bad block.
const u16 SBT_NONE = 0xFFFF;
const u16 SBT_BAD_SUBSTITUTE = 0x0000;

const u32 SECTOR_BYTES = 512;
const u32 SPARE_PER_SECTOR_NEEDED = 16;
const u32 MAIN_BYTES_NEEDED = 1536; // whole sectors holding the 1052 table bytes

// The substitute failure's report: its own address and data words.
const u32 NO_SUBSTITUTE_ADDRESS = 0xDEAD;
const u16 NO_SUBSTITUTE_DATA = 17;

} // namespace

BadBlockMgr* BBMgr_BBM_GXO::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_BBM_GXO(BB_SCHEME_ARGS(p), 0);
}

// Initialize and the destructor test the page pointers, so they start null. The substitute tables
// are member arrays and need no allocation; slot numbers start at -1, meaning not found.
BBMgr_BBM_GXO::BBMgr_BBM_GXO(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kGxo, kGxoMarks)
{
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++)
        m_dwPartitionID[i] = 0;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_BbtPage_p[d] = nullptr;
        m_Bbt_p[d] = nullptr;
        m_Sbt_p[d] = m_Sbt[d];
    }
    m_BmPartition = m_IplPartition = m_OsPartition = m_SbtPartition = -1;
}

// Only the pages are allocated; m_Bbt_p points into them and must not be freed by itself.
BBMgr_BBM_GXO::~BBMgr_BBM_GXO()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (m_BbtPage_p[d])
            m_api_p->MemFree(m_BbtPage_p[d]);
}

// Order matters: the base call comes first, the sizes are checked before a page is allocated, and
// the partition settings are read before the tagged slots, selection and maps that depend on them.
void BBMgr_BBM_GXO::Initialize()
{
    BadBlockMgr::Initialize();
    const u32 sectors = m_mainarea_sz_bytes / SECTOR_BYTES;
    if (m_mainarea_sz_bytes % SECTOR_BYTES != 0 || m_mainarea_sz_bytes < MAIN_BYTES_NEEDED ||
        m_spare_sz_bytes < SPARE_PER_SECTOR_NEEDED * sectors)
        LayoutRefuse(__LINE__, kSrcFile,
                     "BBM GXO needs pages of at least 1536 main bytes in 512-byte sectors, 16 spare bytes each");
    PartitionSettingsRead();
    TaggedSlotsFind();
    SelectionSet();
    BlockMapsGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        // The null test lets a second call keep the page it already has.
        if (!m_BbtPage_p[d])
            m_BbtPage_p[d] = static_cast<u8*>(
                HostMemAlloc(m_api_p, m_total_page_sz_bytes, "m_BbtPage_p", __LINE__, kSrcFile));
        m_Bbt_p[d] = m_BbtPage_p[d] + BBT_AT;
    }
    for (u32 i = MPF_MAX_PARTITIONS; i-- > 0;) {
        if (!IsPartitionUsed(i))
            continue;
        BlockRangeSelect(m_dwPartitionStart[i], m_dwPartitionStart[i] + m_dwPartitionLength[i]);
        m_api_p->SectorSelectCommit();
    }
}

void BBMgr_BBM_GXO::PartitionSettingsRead()
{
    PartitionRules::SettingsRead(*this, kGxo, Tables(), 0, this);
}

void BBMgr_BBM_GXO::PartitionSettingsRead(u32 partition, int number)
{
    char name[48];
    std::snprintf(name, sizeof name, "GXO Partition %d ID", number);
    SFValueGetPrivate(name, &m_dwPartitionID[partition], __LINE__, kSrcFile);
}

bool BBMgr_BBM_GXO::PartitionCheck(u32 dut, u32 partition, u32 bad)
{
    return PartitionRules::ShortCheck(*this, kGxo, Tables(), dut, partition, bad);
}

// Scans from the last slot down, so when an ID is set twice the lowest slot wins. The IDs are two
// letters with the first in the low byte: 0x4D42 is 0x42 'B', then 0x4D 'M'.
void BBMgr_BBM_GXO::TaggedSlotsFind()
{
    m_BmPartition = m_OsPartition = m_SbtPartition = -1;
    s32 orSlot = -1;
    for (s32 i = MPF_MAX_PARTITIONS - 1; i >= 0; i--) {
        if (m_dwPartitionID[i] == ID_BM)
            m_BmPartition = i;
        if (m_dwPartitionID[i] == ID_OS)
            m_OsPartition = i;
        if (m_dwPartitionID[i] == ID_OR)
            orSlot = i;
    }
    // No slot follows the last one, so m_SbtPartition stays -1 and the check below raises the
    // error.
    if (orSlot == MPF_MAX_PARTITIONS - 1)
        m_api_p->EvtLogPost("Please Add SBT area\n");
    else if (orSlot >= 0)
        m_SbtPartition = orSlot + 1;
    m_IplPartition = m_BmPartition + 1;
    // Every tagged slot, and the one after "BM", is a partition of the layout: without one the
    // tables, the substitutes or the check after the table partition would have no blocks.
    const s32 slots[] = {m_BmPartition, m_IplPartition, m_OsPartition, m_SbtPartition};
    // "BM" in the last slot makes m_IplPartition equal MPF_MAX_PARTITIONS; the range test catches
    // that before IsPartitionUsed gets the index.
    bool missing = m_BmPartition < 0;
    for (s32 s : slots)
        if (s < 0 || s >= MPF_MAX_PARTITIONS || !IsPartitionUsed(static_cast<u32>(s)))
            missing = true;
    if (missing)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, kSlotsIncorrect);
}

// Returns true when the job cannot go on. MapBlocks must run before the substitutes are made,
// because SubstitutesMake reads the map to see which blocks are in use and then overwrites the
// substituted range. GenBBTPage comes last since its sums cover the finished tables.
bool BBMgr_BBM_GXO::BadBlocksReadNotify()
{
    m_bUnplacedChecked = false;
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (m_BbtPage_p[d])
            std::memset(m_BbtPage_p[d], 0xFF, m_total_page_sz_bytes);
    bool left = CheckIPLIsBad();
    if (!refused) {
        MapBlocks();
        left = left && !m_bMapReportRefused;
    }
    // The call stands left of && so that the tables are made even when left is already false.
    left = MakeBBTSBTAndMap() && left;
    GenBBTPage();
    return refused || !left;
}

// The count includes both its ends, so first and first + 1 are tested. Failing sockets are
// gathered and reported in one call: DUTs 0 and 2 give mask 0x05. With mask 0 nothing is reported
// and the result is true.
bool BBMgr_BBM_GXO::CheckIPLIsBad()
{
    if (m_IplPartition < 0)
        return true;
    const u32 first = m_dwPartitionStart[m_IplPartition];
    u8 mask = 0;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (ListedBadBlocksCount(d, first, first + 1) == 0)
            continue;
        char line[64];
        std::snprintf(line, sizeof line, "%d socket at least one of blk 27 or 28 is bad!!!\n",
                      static_cast<int>(SocketNumChange(d + 1)));
        m_api_p->EvtLogPost(line);
        mask = static_cast<u8>(mask | (1u << d));
    }
    return mask == 0 || m_api_p->SocketFailReport(AlgorithmTypes::DEV_OP_READ, mask, 0, 1);
}

bool BBMgr_BBM_GXO::MakeBBTSBTAndMap()
{
    bool left = true;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        left = SubstitutesMake(d) && left;
    return left;
}

// Fills one socket's tables and redirects its map. Example: the "OS" range starts at 100 and the
// substitute area at 200; blocks 105, 130 and 200 are bad and 201 takes image data. Then 105 goes
// to 202 and 130 to 203: sbt[105] = 202, sbt[202] = 105, sbt[200] = 0, and the map sends 105 to
// 202.
bool BBMgr_BBM_GXO::SubstitutesMake(u32 d)
{
    u8* bbt = m_Bbt_p[d];
    u16* sbt = m_Sbt_p[d];
    if (!bbt)
        return true;
    std::memset(bbt, BBT_GOOD, TABLE_BLOCKS);
    for (u32 b = 0; b < TABLE_BLOCKS; b++)
        sbt[b] = SBT_NONE;
    // Stops at the first listed block past the table, which relies on the list being in ascending
    // order.
    for (u32 k = 0; k < m_bb_listed[d] && m_bb_table_p[d][k].bad_blk < TABLE_BLOCKS; k++)
        bbt[m_bb_table_p[d][k].bad_blk] = BBT_BAD;
    if (m_OsPartition < 0 || m_SbtPartition < 0)
        return true;

    const u32 osStart = m_dwPartitionStart[m_OsPartition];
    const u32 subStart = m_dwPartitionStart[m_SbtPartition];
    const u32 subEnd = m_dwPartitionEnd[m_SbtPartition];
    const u32 tableBlocks = TABLE_BLOCKS;
    // Blocks from 340 up have no table entry, so they cannot serve as substitutes.
    const u32 subLimit = subEnd < tableBlocks ? subEnd : tableBlocks;
    for (u32 i = subStart; i < subLimit; i++)
        if (bbt[i] == BBT_BAD)
            sbt[i] = SBT_BAD_SUBSTITUTE;

    // The blocks image data goes to outside the substituted range: a substitute is never one.
    bool taken[TABLE_BLOCKS] = {};
    for (u32 p = 0; p < MPF_MAX_PARTITIONS; p++) {
        if (!IsPartitionUsed(p))
            continue;
        // Comparing the distance from the start avoids start + length, which could wrap.
        for (u32 l = m_dwPartitionStart[p]; l - m_dwPartitionStart[p] < m_dwPartitionLength[p] && l < m_dev_blocks; l++) {
            if (l >= osStart && l < subStart && l < TABLE_BLOCKS)
                continue;
            const u32 b = m_BlockMap_p[d] ? m_BlockMap_p[d][l] : kNoBlock;
            if (b < TABLE_BLOCKS)
                taken[b] = true;
        }
    }

    bool left = true;
    u32 next = subStart; // substitutes are handed out in ascending order
    for (u32 j = osStart; j < subStart && j < TABLE_BLOCKS; j++) {
        if (bbt[j] == BBT_GOOD)
            continue;
        while (next < subLimit && (bbt[next] != BBT_GOOD || taken[next]))
            next++;
        u16 sub = SBT_NONE;
        if (next < subLimit) {
            sub = static_cast<u16>(next);
            sbt[next] = static_cast<u16>(j);
            next++;
        } else {
            char line[96];
            std::snprintf(line, sizeof line, "Fetal error, unable find replacment for block: Dut %d blk %d => \n",
                          static_cast<int>(d), static_cast<int>(j));
            m_api_p->EvtLogPost(line);
            left = m_api_p->SocketFailReport(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << d),
                                             NO_SUBSTITUTE_ADDRESS, NO_SUBSTITUTE_DATA) && left;
        }
        // Marked 0x01 even when no substitute was found; the 0xFFFF entry then tells the two cases
        // apart, and the map gives the block no place.
        bbt[j] = BBT_SUBSTITUTED;
        sbt[j] = sub;
    }

    // The substituted range is written in place, each bad block on its substitute.
    if (m_BlockMap_p[d])
        for (u32 i = osStart; i < subStart && i < TABLE_BLOCKS && i < m_dev_blocks; i++)
            m_BlockMap_p[d][i] = bbt[i] == BBT_GOOD ? i : sbt[i] == SBT_NONE ? kNoBlock : sbt[i];
    return left;
}

u32 BBMgr_BBM_GXO::CalcCS(const u8* bytes, u32 count)
{
    u32 sum = 0;
    for (u32 i = 0; i < count; i++)
        sum += bytes[i];
    return sum;
}

// Builds each allocated page in dependency order. The bad-block table is already there, as m_Bbt_p
// points into the page. The sums at 20 and 24 come before the one at 28, which covers bytes 0 to
// 27 and so includes them. Sector codes follow once the main area is final, and the sum in the
// last two spare bytes comes last because it covers the codes too.
void BBMgr_BBM_GXO::GenBBTPage()
{
    static const u8 kMagic[4] = {'B', 'B', 'M', 0};
    const u32 sectors = m_mainarea_sz_bytes / SECTOR_BYTES;
    const u32 step = sectors ? m_spare_sz_bytes / sectors : 0;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* page = m_BbtPage_p[d];
        if (!page)
            continue;
        std::memcpy(page, kMagic, sizeof kMagic);
        PutLe32(page + 4, BBT_AT);
        PutLe32(page + 8, SBT_AT);
        PutLe16(page + 12, TABLE_BLOCKS);
        PutLe16(page + 14, 50);
        PutLe16(page + 16, 260);
        PutLe16(page + 18, 60);
        for (u32 b = 0; b < TABLE_BLOCKS; b++)
            PutLe16(page + SBT_AT + 2 * b, m_Sbt_p[d][b]);
        // A byte sum is the same whatever order the numbers' bytes stand in.
        PutLe32(page + 20, CalcCS(page + BBT_AT, TABLE_BLOCKS));
        PutLe32(page + 24, CalcCS(page + SBT_AT, 2 * TABLE_BLOCKS));
        PutLe32(page + 28, CalcCS(page, 28));

        u8* spare = page + m_mainarea_sz_bytes;
        spare[6] = 'B';
        spare[7] = 'M';
        PutLe16(spare + 8, 0);
        PutLe32(spare + 12, TABLES_END);
        // With 2048 + 64 bytes there are 4 sectors and step is 16, so the codes start at spare
        // bytes 2, 18, 34 and 50.
        for (u32 s = 0; s < sectors; s++)
            EccGen_S(page + SECTOR_BYTES * s, spare + 2 + step * s);
        PutLe16(spare + m_spare_sz_bytes - 2, CalcCS(spare, m_spare_sz_bytes - 2));
    }
}

// The base call runs first, since the overwrite check needs the image bytes in data[0] before the
// pointers are replaced.
void BBMgr_BBM_GXO::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_GANG;
    if (m_BmPartition < 0 || block < m_dwPartitionStart[m_BmPartition] || block > m_dwPartitionEnd[m_BmPartition])
        return;
    // The table blocks hold the table page and nothing else: image data there would be lost.
    ImageContent::OverwrittenBytesCheck(m_api_p, data[0], m_page_sz_bytes, block, page,
                                        page == 0 ? "the bad block table" : "the bad block table's block", __LINE__,
                                        kSrcFile);
    if (page == 0) {
        mode = DATA_MODE_PER_SOCKET;
        // The pointers lead into this object's own pages, whose contents change at the next
        // BadBlocksReadNotify.
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            data[d] = m_BbtPage_p[d];
        return;
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        data[d] = nullptr;
}

BB_SCHEME_REGISTER(300, "BBM GXO", BBMgr_BBM_GXO, BBMgr_BBM_GXO);
