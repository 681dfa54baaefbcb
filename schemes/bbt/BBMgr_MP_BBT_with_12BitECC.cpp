// Scheme 302: partitions with a skip map, a replacement map and a BCH-12 table page.
#include "bbt/BBMgr_MP_BBT_with_12BitECC.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "bbt/BCH12.h"
#include "platform/ose.h"
#include "support/ImageContent.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char kSrcFile[] = "BBMgr_MP_BBT_with_12BitECC.cpp";
const char kCountName[] = "MP BBT Totoal Partition:";
const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;
const u8 kSignature = 0xBB;
const u32 kPairBlocks[] = {7, 9, 11, 13}; // logical k and k + 1 lie on adjacent blocks
const u32 kTableBlocks[] = {1, 2};
const int SELECTION_PROGRAM = 1;

u16 ActiveDuts() { return static_cast<u16>(ActiveDUTMaskGet() & 0xF); }

bool IsTableBlock(u32 block) { return block == 1 || block == 2; }

// Low byte first; only the low 16 bits are stored, enough for block numbers on devices of at most
// 4096 blocks.
void PutU16(u8* p, u32 v)
{
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

} // namespace

BadBlockMgr* BBMgr_MP_BBT_with_12BitECC::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MP_BBT_with_12BitECC(BB_SCHEME_ARGS(p), 0);
}

BBMgr_MP_BBT_with_12BitECC::BBMgr_MP_BBT_with_12BitECC(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS)
{
    ose::dbgprintf("BBMgr_MP_BBT_with_12BitECC: Ctor\n");
    // Pool memory is not cleared: everything tested later is set here.
    m_bBBMarkInfo = nullptr;
    m_bMarkInfoValid = 1;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_dwBlockMap[d] = nullptr;
        m_bBBTPageBuff[d] = nullptr;
        m_BB_RP_Table[d] = nullptr;
        m_RPTableBuilt[d] = false;
    }
    m_dwPartitionCount = 0;
    m_part_p = nullptr;
    m_dwReserveBlocks = 0;
    m_bDroppedChecked = false;
}

// The mark array and the partition records came from new[], the per-DUT buffers from MemAlloc, so
// each kind goes back its own way.
BBMgr_MP_BBT_with_12BitECC::~BBMgr_MP_BBT_with_12BitECC()
{
    ose::dbgprintf("BBMgr_MP_BBT_with_12BitECC: dtor\n");
    delete[] m_bBBMarkInfo;
    m_bBBMarkInfo = nullptr;
    delete[] m_part_p;
    m_part_p = nullptr;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* buffers[] = {reinterpret_cast<u8*>(m_dwBlockMap[d]), m_bBBTPageBuff[d],
                         reinterpret_cast<u8*>(m_BB_RP_Table[d])};
        for (u8* b : buffers)
            if (b)
                m_api_p->MemFree(b);
        m_dwBlockMap[d] = nullptr;
        m_bBBTPageBuff[d] = nullptr;
        m_BB_RP_Table[d] = nullptr;
    }
}

// Blocks left after a 5 % reserve that is rounded down: 1024 blocks give 5120 / 100 = 51, so 973.
// Below 20 blocks the reserve is 0.
u32 BBMgr_MP_BBT_with_12BitECC::NumBlocksProgGet() { return m_dev_blocks - (5 * m_dev_blocks) / 100; }

// --- Initialize ----------------------------------------------------------------------------

void BBMgr_MP_BBT_with_12BitECC::Initialize()
{
    // The base call comes first, and the buffers are then sized from the device geometry. A second
    // call keeps the per-DUT buffers it finds but resets the marks, maps and pages.
    BadBlockMgr::Initialize();
    m_dwReserveBlocks = m_dev_blocks - NumBlocksProgGet();
    if (!m_bBBMarkInfo) {
        m_bBBMarkInfo = new (std::nothrow) u8[m_dev_blocks];
        if (!m_bBBMarkInfo)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Not Enough Available Memory.");
    }
    std::memset(m_bBBMarkInfo, 0, m_dev_blocks);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_dwBlockMap[d]) {
            m_dwBlockMap[d] = static_cast<u32*>(m_api_p->MemAlloc(4 * m_dev_blocks));
            if (!m_dwBlockMap[d])
                m_api_p->ExceptionRaise(ERR_WORK_SPACE, __LINE__, kSrcFile, "No engoht memory for m_dwBlockMap\n");
        }
        BlockMapClear(m_dwBlockMap[d]);
        if (!m_bBBTPageBuff[d]) {
            m_bBBTPageBuff[d] = static_cast<u8*>(m_api_p->MemAlloc(m_total_page_sz_bytes));
            if (!m_bBBTPageBuff[d])
                m_api_p->ExceptionRaise(ERR_WORK_SPACE, __LINE__, kSrcFile, "No engoht memory for m_bBBTPageBuff\n");
        }
        std::memset(m_bBBTPageBuff[d], 0xFF, m_total_page_sz_bytes);
        if (!m_BB_RP_Table[d]) {
            // At least one entry, so that a device too small for a reserve still has a table.
            const u32 entries = m_dwReserveBlocks ? m_dwReserveBlocks : 1;
            m_BB_RP_Table[d] = static_cast<u32*>(m_api_p->MemAlloc(4 * entries));
            if (!m_BB_RP_Table[d])
                m_api_p->ExceptionRaise(ERR_WORK_SPACE, __LINE__, kSrcFile, "No engoht memory for m_BB_RP_Table\n");
        }
        m_RPTableBuilt[d] = false;
    }
    ose::dbgprintf("BBMARKPOS1 = %d\n", static_cast<int>(MARK_AT));
    ose::dbgprintf("BBMARKPOS2 = %d\n", static_cast<int>(MARK_AT + 1));

    if (m_dev_word_size != 1)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Current only support 8 bit device.");
    if (m_page_size != 2048 || m_spare_sz != 128)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Current only support 2048+128 8bit.");
    // The limit also bounds the table: 4096 blocks have a reserve of 204, so at most 204 entries
    // of four 16-bit numbers are needed.
    if (m_dev_blocks > DEVICE_BLOCKS_MAX)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                "Unsupport dev_block.currently only support <= 4096: page buff should change in SW");

    m_dwPartitionCount = 0;
    SFValueGetPrivate(kCountName, &m_dwPartitionCount, __LINE__, kSrcFile);
    // Partitions 3 and 4 are records 2 and 3; more partitions than blocks index nothing.
    if (m_dwPartitionCount < PARTITIONS_MIN || m_dwPartitionCount > m_dev_blocks)
        SettingRefuse(m_api_p, kCountName, __LINE__, kSrcFile);
    delete[] m_part_p;
    m_part_p = new (std::nothrow) PARTITION_RECORD[m_dwPartitionCount];
    if (!m_part_p)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Not Enough Available Memory. for m_part_p");
    // All ones makes Start equal kNoBlock, which the later code reads as a partition that is not
    // set.
    std::memset(m_part_p, 0xFF, sizeof(PARTITION_RECORD) * m_dwPartitionCount);
    char name[64];
    // The first and last records are not read and stay all ones: with a count of 5, j runs from 1
    // to 3 and reads partitions 2, 3 and 4.
    for (u32 j = 1; j + 2 <= m_dwPartitionCount; j++) {
        const int n = static_cast<int>(j + 1);
        PARTITION_RECORD& r = m_part_p[j];
        std::snprintf(name, sizeof name, "MP BBT Partition %d Attribute", n);
        SFValueGetPrivate(name, &r.Attribute, __LINE__, kSrcFile);
        std::snprintf(name, sizeof name, "MP BBT Partition %d Start", n);
        SFValueGetPrivate(name, &r.Start, __LINE__, kSrcFile);
        std::snprintf(name, sizeof name, "MP BBT Partition %d End", n);
        SFValueGetPrivate(name, &r.End, __LINE__, kSrcFile);
        std::snprintf(name, sizeof name, "MP BBT Partition %d Length", n);
        SFValueGetPrivate(name, &r.Length, __LINE__, kSrcFile);
    }
    PartitionsCheck();

    // Each partition's blocks after its image data are not written.
    for (u32 i = m_dwPartitionCount - 2; i >= 1; i--) {
        const PARTITION_RECORD& r = m_part_p[i];
        if (r.Start == kNoBlock)
            continue;
        // Added in 64 bits so that Start + Length cannot wrap. Start 10, Length 20 and End 50
        // leave the blocks from 30 up to 50 deselected.
        const u64 dataEnd = static_cast<u64>(r.Start) + r.Length;
        if (dataEnd < r.End)
            BlockRangeDeselect(static_cast<u32>(dataEnd), r.End);
    }
    // The partitions' deselection is committed before the table blocks are queried. Those are then
    // put back where needed, because the table page has to be written even if a partition or the
    // selection left them out; the second commit is for that change.
    m_api_p->SectorSelectCommit();
    for (u32 b : kTableBlocks)
        if (b < m_dev_blocks && !m_api_p->SectorSelectedGet(SELECTION_PROGRAM, b))
            m_api_p->SectorSelectSet(SELECTION_PROGRAM, b, true);
    m_api_p->SectorSelectCommit();
}

// Partitions 3 and 4 drive the maps: their blocks lie on the device, the skip area ends where
// the replacement area starts, and partition 3's image data fits its blocks. Otherwise two
// image blocks could land in one block.
void BBMgr_MP_BBT_with_12BitECC::PartitionsCheck()
{
    const PARTITION_RECORD& p3 = P3();
    const PARTITION_RECORD& p4 = P4();
    if (p3.Start != kNoBlock) {
        if (p3.End > m_dev_blocks)
            SettingRefuse(m_api_p, "MP BBT Partition 3 End", __LINE__, kSrcFile);
        if (p3.Start > p3.End || static_cast<u64>(p3.Start) + p3.Length > p3.End)
            SettingRefuse(m_api_p, "MP BBT Partition 3 Length", __LINE__, kSrcFile);
    }
    if (p4.Start != kNoBlock) {
        if (p4.End > m_dev_blocks)
            SettingRefuse(m_api_p, "MP BBT Partition 4 End", __LINE__, kSrcFile);
        // Ends are exclusive: with partition 3 ending at 1000, partition 4 may start at 1000 but
        // not at 990. An empty partition 4 overlaps nothing, so the overlap is tested only when it
        // has blocks.
        if (p4.Start > p4.End || (p3.Start != kNoBlock && p4.Start < p4.End && p3.End > p4.Start))
            SettingRefuse(m_api_p, "MP BBT Partition 4 Start", __LINE__, kSrcFile);
    }
}

// 0 for an unset partition 3 makes the skip range empty, so loops over it do nothing; the two
// methods below do the same for partition 4.
u32 BBMgr_MP_BBT_with_12BitECC::SkipEnd() const { return P3().Start == kNoBlock ? 0 : P3().End; }

u32 BBMgr_MP_BBT_with_12BitECC::ReplaceStart() const { return P4().Start == kNoBlock ? 0 : P4().Start; }

u32 BBMgr_MP_BBT_with_12BitECC::ReplaceEnd() const { return P4().Start == kNoBlock ? 0 : P4().End; }

// --- Maps and the table page -------------------------------------------------------------------

void BBMgr_MP_BBT_with_12BitECC::BlockNumTranslate(u32 logical, u32* phys)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        phys[d] = m_dwBlockMap[d] && logical < m_dev_blocks ? m_dwBlockMap[d][logical] : kNoBlock;
}

// Returns true when the job must stop. The steps depend on one another: MakeBRTable picks each
// socket's reserve blocks, MapBlock hands them to the bad blocks of partition 4, and GenBBTPage
// writes the same pairs into the table page. A rejected socket does not end the job while others
// are left.
bool BBMgr_MP_BBT_with_12BitECC::BadBlocksReadNotify()
{
    bool refused = BadBlockMgr::BadBlocksReadNotify();
    m_bDroppedChecked = false;
    const u16 active = ActiveDuts();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!(active & (1u << d)))
            continue;
        for (u32 b = 0; b < 3; b++) {
            if (!Listed(d, b))
                continue;
            if (!SocketReject(d, REJECT_ONCE, 0, "Skt%d: block %d is bad, blocks 0 to 2 must be good",
                              static_cast<int>(SocketLabel(d)), static_cast<int>(b)))
                refused = true;
            break;
        }
    }
    if (refused)
        return refused;
    if (!MakeBRTable() || !MapBlock())
        return true;
    GenBBTPage();
    return false;
}

// Chooses each DUT's replacement blocks. A socket with more bad blocks than the reserve is
// rejected and keeps m_RPTableBuilt false, which MapBlock and GenBBTPage take to mean no
// replacements and no table. Returns false when no socket is left.
bool BBMgr_MP_BBT_with_12BitECC::MakeBRTable()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_RPTableBuilt[d] = false;
        const u32 listed = m_bb_table_p[d] ? m_bb_listed[d] : 0;
        if (listed > m_dwReserveBlocks) {
            if (!SocketReject(d, REJECT_EACH, 0, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                              static_cast<int>(listed), static_cast<int>(SocketNumChange(d + 1)),
                              static_cast<int>(m_dwReserveBlocks)))
                return false;
            continue;
        }
        // The highest good blocks, from the top down.
        u32 n = 0;
        // With 1024 blocks the table has 51 entries and the reserve area starts at 973. If 3
        // blocks there are bad, the 48 good ones are listed first, then 3 from below 973. As the
        // socket has at most 51 bad blocks, no more than 48 lie below 973, so those get places in
        // the reserve area.
        for (u32 b = m_dev_blocks; b-- > 0 && n < m_dwReserveBlocks;)
            if (!Listed(d, b))
                m_BB_RP_Table[d][n++] = b;
        m_RPTableBuilt[d] = n == m_dwReserveBlocks;
    }
    return true;
}

// Logical blocks 0 .. SkipEnd() - 1 go to the DUT's good blocks in order, with the pair rule.
// The data blocks the host walks must stay below the end of partition 3 and below the reserve.
bool BBMgr_MP_BBT_with_12BitECC::SkipMapBuild(u32 d)
{
    // c walks the physical blocks upward, 64 bits wide so that c + m + 3 cannot wrap. With only
    // block 8 bad, logical 7 finds c = 7, but its neighbour is bad, so the search takes 9 and 10:
    // logical 7 goes to 9 and 8 to 10. Were 10 bad too, m would rise to 2 and the pair would be 11
    // and 12, leaving good block 9 unused.
    u32* map = m_dwBlockMap[d];
    const u32 end = SkipEnd() < m_dev_blocks ? SkipEnd() : m_dev_blocks;
    const u32 limit = end < NumBlocksProgGet() ? end : NumBlocksProgGet();
    bool fits = true;
    u64 c = 0;
    for (u32 k = 0; k < end; k++) {
        while (c < m_dev_blocks && Listed(d, static_cast<u32>(c)))
            c++;
        bool pair = false;
        for (u32 p : kPairBlocks)
            pair = pair || p == k;
        if (pair && c + 1 < m_dev_blocks && Listed(d, static_cast<u32>(c + 1))) {
            // The first two adjacent good blocks after c + 1; none on the device: no place.
            u64 m = 0;
            while (m < end && c + m + 3 < m_dev_blocks &&
                   (Listed(d, static_cast<u32>(c + m + 2)) || Listed(d, static_cast<u32>(c + m + 3))))
                m++;
            const bool found = m < end && c + m + 3 < m_dev_blocks;
            // With no pair found c becomes m_dev_blocks, which is at or past limit, so this block
            // and those after it get no place.
            c = found ? c + m + 2 : m_dev_blocks;
        }
        // A block past the skip area would be another image block's, or off the device.
        map[k] = c < limit ? static_cast<u32>(c) : kNoBlock;
        // A block without a place counts as a failure only if it is selected for programming.
        if (c >= limit && m_api_p->SectorSelectedGet(SELECTION_PROGRAM, k))
            fits = false;
        c++;
    }
    return fits;
}

// Builds both parts of each DUT's map: the skip range up to the end of partition 3, then the
// one-for-one range of partition 4. Blocks outside both keep what BlockMapClear left. False means
// no socket is left.
bool BBMgr_MP_BBT_with_12BitECC::MapBlock()
{
    const PARTITION_RECORD& p3 = P3();
    const PARTITION_RECORD& p4 = P4();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const int socket = static_cast<int>(SocketLabel(d));
        BlockMapClear(m_dwBlockMap[d]);
        bool ok = true;
        if (p3.Start != kNoBlock) {
            const u32 k3 = p3.Length ? ListedBadBlocksCount(d, p3.Start, p3.Start + p3.Length - 1) : 0;
            const u32 allowed = p3.End - p3.Start - p3.Length + 1;
            if (k3 > allowed)
                ok = SocketReject(d, REJECT_ONCE, 0, "Skt%d: %d bad blocks in partition 3, %d allowed", socket,
                                  static_cast<int>(k3), static_cast<int>(allowed));
        }
        if (ok && p4.Start != kNoBlock) {
            const u32 k4 = p4.Length ? ListedBadBlocksCount(d, p4.Start, p4.Start + p4.Length - 1) : 0;
            if (k4 > m_dwReserveBlocks)
                ok = SocketReject(d, REJECT_ONCE, 0, "Skt%d: %d bad blocks in partition 4, the reserve has %d blocks",
                                  socket, static_cast<int>(k4), static_cast<int>(m_dwReserveBlocks));
        }
        if (!ok)
            return false;
        // The maps are built for every DUT all the same.
        if (!SkipMapBuild(d) &&
            !SocketReject(d, REJECT_ONCE, 0, "Skt%d: too many bad blocks for partitions 1 to 3 below block %d", socket,
                          static_cast<int>(SkipEnd())))
            return false;
        // Each bad block of partition 4 takes the next reserve block. A socket with no more
        // bad blocks than the reserve has one for each, above the blocks the host walks; one
        // without a reserve table has failed and keeps none.
        u32 next = 0;
        const u32 end = ReplaceEnd() < m_dev_blocks ? ReplaceEnd() : m_dev_blocks;
        // next advances once per bad block in ascending order. GenBBTPage walks the same range in
        // the same order with its own index, so the map and the table page agree only while both
        // loops stay alike.
        for (u32 k = ReplaceStart(); k < end; k++) {
            u32& place = m_dwBlockMap[d][k];
            place = k;
            if (Listed(d, k))
                place = m_RPTableBuilt[d] && next < m_dwReserveBlocks ? m_BB_RP_Table[d][next++] : kNoBlock;
        }
    }
    return true;
}

// Writes each socket's table page; a socket without a reserve table keeps a page of 0xFF. With bad
// blocks 610 and 700 in partition 4 and reserve 1023, 1022, 1021, the entries are (0, 610, 0,
// 1023), (0, 700, 0, 1022) and (0xEEEE, 0xFFFE, 0, 1021).
u32 BBMgr_MP_BBT_with_12BitECC::GenBBTPage()
{
    u8 table[4 * CHUNK_DATA_BYTES];
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* page = m_bBBTPageBuff[d];
        std::memset(page, 0xFF, m_total_page_sz_bytes);
        if (!m_RPTableBuilt[d])
            continue;
        std::memset(table, 0xFF, sizeof table);
        // Replaced blocks first, ascending, with their replacements; then the free reserve.
        u32 n = 0;
        const u32 end = ReplaceEnd() < m_dev_blocks ? ReplaceEnd() : m_dev_blocks;
        for (u32 b = ReplaceStart(); b < end && n < m_dwReserveBlocks; b++) {
            if (!Listed(d, b))
                continue;
            u8* e = table + ENTRY_BYTES * n;
            PutU16(e, 0x0000);
            PutU16(e + 2, b);
            PutU16(e + 4, 0x0000);
            PutU16(e + 6, m_BB_RP_Table[d][n]);
            n++;
        }
        // n goes on from the first loop, so a reserve block is listed either as used or as free.
        // The size test keeps the last entry inside table.
        for (; n < m_dwReserveBlocks && ENTRY_BYTES * (n + 1) <= sizeof table; n++) {
            u8* e = table + ENTRY_BYTES * n;
            PutU16(e, 0xEEEE);
            PutU16(e + 2, 0xFFFE);
            PutU16(e + 4, 0x0000);
            PutU16(e + 6, m_BB_RP_Table[d][n]);
        }
        const u32 chunks = m_mainarea_sz_bytes / CHUNK_DATA_BYTES;
        // Table data and check codes alternate on the page, so the table is cut into pieces of
        // CHUNK_DATA_BYTES, each placed at the start of its own chunk.
        for (u32 c = 0; c < chunks && c < 4; c++)
            std::memcpy(page + CHUNK_BYTES * c, table + CHUNK_DATA_BYTES * c, CHUNK_DATA_BYTES);
        // The mark scan looks for 0xBB 0xBB on page 0 of the table blocks to recognise a device
        // that already carries the table.
        page[SIGNATURE_AT] = kSignature;
        page[SIGNATURE_AT + 1] = kSignature;
        for (u32 c = 0; c < chunks && c < 4; c++)
            BCH12::Encode(page + CHUNK_BYTES * c, page + CHUNK_BYTES * c + CHUNK_CODE_AT);
    }
    return 0;
}

// The image check runs on the first page asked for during an image pass, and not again until
// BadBlocksReadNotify clears the flag. The base call fills data first; for the table blocks those
// pointers are then replaced.
void BBMgr_MP_BBT_with_12BitECC::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (!m_bDroppedChecked && ImageContent::ImagePassRunning(m_api_p)) {
        DroppedImageCheck();
        m_bDroppedChecked = true;
    }
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (!IsTableBlock(block))
        return;
    // The table blocks carry the table page in page 0 and nothing else.
    mode = page == 0 ? DATA_MODE_PER_SOCKET : DATA_MODE_GANG;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        data[d] = page == 0 ? m_bBBTPageBuff[d] : nullptr;
}

// Looks for selected image blocks whose content will not be written: table blocks, and blocks in
// neither range. One that holds data raises an error; erased ones lead to a single log line at the
// end. With partition 3 ending at 500 and partition 4 starting at 600, block 550 is such a block.
void BBMgr_MP_BBT_with_12BitECC::DroppedImageCheck()
{
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, kSrcFile);
    bool leftOut = false;
    char text[120];
    for (u32 b = 0; b < NumBlocksProgGet(); b++) {
        const bool mapped = b < SkipEnd() || (b >= ReplaceStart() && b < ReplaceEnd());
        if ((mapped && !IsTableBlock(b)) || !image.InImage(b) || !m_api_p->SectorSelectedGet(SELECTION_PROGRAM, b))
            continue;
        if (image.BlockHoldsData(b)) {
            if (IsTableBlock(b))
                std::snprintf(text, sizeof text, "Image block %d holds data, but it is a table block",
                              static_cast<int>(b));
            else
                std::snprintf(text, sizeof text, "Image block %d holds data, but no partition places it",
                              static_cast<int>(b));
            m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, __LINE__, kSrcFile, text);
        }
        leftOut = true;
    }
    if (leftOut)
        m_api_p->EvtLogPost("Erased image blocks left out: table blocks, or blocks of no partition");
}

// --- The mark scan --------------------------------------------------------------------------

int BBMgr_MP_BBT_with_12BitECC::BB_QueryStyle() { return BBMARK_PAGECHECK; }

int BBMgr_MP_BBT_with_12BitECC::BB_MarkGetNumPages(int /*block*/) { return 2; }

// Must come before a scan: marks are gathered with OR and the valid flag is only cleared while
// scanning, so both are reset here.
int BBMgr_MP_BBT_with_12BitECC::BB_InitialHandleBBMark()
{
    if (m_bBBMarkInfo)
        std::memset(m_bBBMarkInfo, 0, m_dev_blocks);
    m_bMarkInfoValid = 1;
    return 1;
}

// Set mask bits leave data bits out of the comparison, so 0xFF00 compares just the low byte, the
// whole data width of the 8-bit devices Initialize accepts.
bool BBMgr_MP_BBT_with_12BitECC::BB_MarkQueryPage(int j, int block, int& page, u16* data, u16* mask)
{
    page = j;
    for (u32 i = 0; i < m_page_sz; i++)
        mask[i] = 0xFFFF;
    // Byte 512 reading 0x00 marks the block bad; page 0 of a table block carries 0xBB 0xBB there.
    if (IsTableBlock(static_cast<u32>(block)) && j == 0) {
        data[MARK_AT] = 0x00BB;
        data[MARK_AT + 1] = 0x00BB;
        mask[MARK_AT] = 0xFF00;
        mask[MARK_AT + 1] = 0xFF00;
    } else {
        data[MARK_AT] = 0x0000;
        mask[MARK_AT] = 0xFF00;
    }
    return true;
}

// A set bit in result means that DUT's byte differed from the pattern. For the signature a
// difference is bad, so both bytes are ORed: 0x01 and 0x04 give 0x05. Elsewhere the pattern is the
// bad mark 0x00, so a match is bad: active 0x0F with result 0x0D gives 0x02, DUT 1. Findings from
// a block's pages add up in m_bBBMarkInfo.
u16 BBMgr_MP_BBT_with_12BitECC::BB_MarkAnalyzePageResult(int j, int block, u16* result)
{
    const u8 active = static_cast<u8>(ActiveDuts());
    const bool signature = IsTableBlock(static_cast<u32>(block)) && j == 0;
    const u8 bad = signature ? static_cast<u8>((result[MARK_AT] | result[MARK_AT + 1]) & active)
                             : static_cast<u8>(active & ~result[MARK_AT]);
    if (bad != 0) {
        ose::dbgprintf("pageidx = 0x%X, blkcnt = 0x%X, bb_val = 0x%X\n", static_cast<unsigned>(j),
                       static_cast<unsigned>(block), static_cast<unsigned>(bad));
        if (m_bBBMarkInfo && block >= 0 && static_cast<u32>(block) < m_dev_blocks)
            m_bBBMarkInfo[block] = static_cast<u8>(m_bBBMarkInfo[block] | bad);
        // A DUT without the table: the devices have not been programmed with it.
        if (signature)
            m_bMarkInfoValid = 0;
    }
    return 0;
}

// Hands out one byte per block with a bit per DUT, so info needs room for m_dev_blocks bytes. It
// returns false and leaves info untouched once any active DUT lacked the signature, which voids
// the scan for all of them.
bool BBMgr_MP_BBT_with_12BitECC::BB_GetBadBlockInfo(u8* info)
{
    if (!info || !m_bBBMarkInfo || m_bMarkInfoValid != 1)
        return false;
    std::memcpy(info, m_bBBMarkInfo, m_dev_blocks);
    return true;
}

BB_SCHEME_REGISTER(302, "MP BBT with 12BitECC", BBMgr_MP_BBT_with_12BitECC, BBMgr_MP_BBT_with_12BitECC);
