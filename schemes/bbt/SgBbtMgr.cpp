// The SG table schemes: settings, selection, maps, the table blocks, their pages and the table
// search at power up.
#include "bbt/SgBbtMgr.h"

#include "LM_Phapi.h"
#include "bbt/Bch1kPageLayout.h"
#include "bbt/SgBbtPage.h"
#include "bbt/StmBbtBlock.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;
const int SELECTION_PROGRAM = 1;
const u32 kFreshAddress = 0x4242;
const char kWorkSpaceShort[] = "Work Space not large enough, check Database !!!";
const char kBootRun[] = "Bootloader partition don't have six contiguous good blocks!";
const char kTableArea[] = "Reject NAND as more than 2 blocks are bad among blocks 4092-4095, for BBT!";

// No special mark pattern: the makers' marks are read as the algorithm reads them.
const PARTITION_MARKS kNoMarks = {PARTITION_MARKS::MARKS_NONE, 0, false, false, {{}, 0, 0}, {{}, 0, 0},
                                  PARTITION_MARKS::OFFER_NEVER, 0, 0};

} // namespace

// A fresh device among devices that carry a table.
const BadBlockMgr::SOCKET_REJECT SgBbtMgr::REJECT_FRESH = {AlgorithmTypes::DEV_OP_READ, 1, false};

// The scheme is kept by pointer, so it must outlive the manager. Initialize then reads the
// settings and takes the memory, NewDevicesNotify resets the state of each socket, and
// BadBlocksReadNotify builds the maps and tables that PageDataGet hands out.
SgBbtMgr::SgBbtMgr(BB_SCHEME_CTOR_PARAMS, const SG_SCHEME& scheme)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, *scheme.variant, kNoMarks)
{
    // Pool memory is not cleared: every member tested later starts defined.
    m_scheme_p = &scheme;
    // Page and spare sizes are held in bus words; multiplying by the word size gives bytes, for
    // example 1024 words of 2 bytes are 2048.
    m_dwMainBytes = m_dev_word_size * m_page_size;
    m_dwSpareBytes = m_dev_word_size * m_spare_sz;
    m_dwPageBytes = m_dwMainBytes + m_dwSpareBytes;
    m_dwBlockBytes = m_pages_per_blk * m_dwPageBytes;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_bHdrFoundBBT0[d] = 0;
        m_bHdrFoundBBT1[d] = 0;
        // Block 0 stands for "no table taken yet". This works because tables are searched for from
        // the device's end: on the smallest STM device, 5 blocks, the eighth page of the search
        // lies in block 1.
        m_dwTableBlock[d] = 0;
    }
    m_pBBInfo = nullptr;
    // -1 means that no table page has been accepted from any socket.
    m_iLastTablePage = -1;
    m_szMsg[0] = '\0';
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++)
        m_dwPartitionAttribute[i] = 0;
    m_pWorkSpace = nullptr;
    m_dwWorkSpaceBytes = 0;
    m_dwHwEcc = 0;
    m_pReadPage = nullptr;
    // A page size the layout does not take is refused at Initialize, where the host can
    // report it; until then the makers' mark stays where the algorithm has it.
    m_bGeometryFault = scheme.geometry && m_page_size != GEOMETRY_PAGE_WORDS;
    if (scheme.geometry && !m_bGeometryFault)
        m_bb_mark_offset = MARK_OFFSET;
}

// Frees the two buffers that Initialize allocated here. The work space comes from WorkSpaceGet and
// is not released by this class.
SgBbtMgr::~SgBbtMgr()
{
    if (m_pBBInfo)
        m_api_p->MemFree(m_pBBInfo);
    m_pBBInfo = nullptr;
    if (m_pReadPage)
        m_api_p->MemFree(m_pReadPage);
    m_pReadPage = nullptr;
}

// --- Initialize ------------------------------------------------------------------------------

void SgBbtMgr::Initialize()
{
    const char* file = m_variant_p->file;
    BadBlockMgr::Initialize();
    // Must come before the allocations and before the subtraction of TABLE_BLOCKS below, which
    // relies on the device being large enough.
    GeometryCheck();
    // Only schemes that read tables back need these buffers. The null tests let Initialize run
    // again without allocating twice.
    if (m_scheme_p->readBack) {
        // One byte per block, in which bit d says that socket d lists the block as bad.
        if (!m_pBBInfo)
            m_pBBInfo = static_cast<u8*>(HostMemAlloc(m_api_p, m_dev_blocks, "m_pBBInfo", __LINE__, file));
        if (!m_pReadPage)
            m_pReadPage = static_cast<u8*>(HostMemAlloc(m_api_p, m_dwPageBytes, "the table page", __LINE__, file));
    }
    if (m_scheme_p->hardwareEcc) {
        SFValueGetPrivate("Hardware ECC", &m_dwHwEcc, __LINE__, file);
        // The text stays in m_szMsg after logging, because WorkSpaceTake puts it in front of its
        // own error message.
        std::snprintf(m_szMsg, sizeof m_szMsg, "ECC config for BBT %d \n", static_cast<int>(m_dwHwEcc));
        m_api_p->EvtLogPost(m_szMsg);
    }
    if (m_scheme_p->layout == SG_SCHEME::SG_PARTITIONS) {
        PartitionSettingsRead();
        MapsAlloc();
        SelectionSet();
    } else {
        MapsAlloc();
    }
    // Adds the table blocks at the device's end to the selection; done after SelectionSet, which
    // runs first for the partition layout.
    if (m_scheme_p->tableSelected) {
        BlockRangeSelect(m_dev_blocks - TABLE_BLOCKS, m_dev_blocks);
        m_api_p->SectorSelectCommit();
    }
    WorkSpaceTake();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_bHdrFoundBBT0[d] = 0;
        m_bHdrFoundBBT1[d] = 0;
    }
}

void SgBbtMgr::GeometryCheck()
{
    const char* file = m_variant_p->file;
    if (m_bGeometryFault)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, file, "Not supported NAND GEOMETRY ");
    // The two table blocks lie below the device's end.
    if (m_dev_blocks < 2 * TABLE_BLOCKS + 1 && (m_scheme_p->tableBlocks || m_scheme_p->table == SG_SCHEME::SG_TABLE_STM))
        LayoutRefuse(__LINE__, file, "The bad-block table needs a device of %d blocks or more", 2 * TABLE_BLOCKS + 1);
    // The table takes two bits per block, four blocks to a byte, and has to fit in one main area:
    // 2048 bytes hold 8192 blocks.
    if (m_mainarea_sz_bytes < m_dev_blocks * 2 / 8) {
        std::snprintf(m_szMsg, sizeof m_szMsg,
                      "Current only support BBT 1 page,Device block is %d, page main area size is %d\n",
                      static_cast<int>(m_dev_blocks), static_cast<int>(m_mainarea_sz_bytes));
        m_api_p->EvtLogPost(m_szMsg);
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, file, m_szMsg);
    }
    // The page shape matters only to schemes that write tables; the others are done here.
    if (!TableWritten())
        return;
    // The table pages are built for 2048 main and 64 spare bytes (the BCH layout fills both;
    // the first generation's codes cover eight 256-byte parts and sit in 16 spare bytes).
    if (m_page_sz_bytes != Bch1kPageLayout::PAGE_BYTES || m_mainarea_sz_bytes != Bch1kPageLayout::MAIN_BYTES)
        LayoutRefuse(__LINE__, file, "The bad-block table pages need pages of 2048 + 64 bytes");
    // The signature goes to the block's last page and the table to page 0, so a block of one page
    // could not hold both.
    if (m_scheme_p->table == SG_SCHEME::SG_TABLE_STM && m_pages_per_blk < 2)
        LayoutRefuse(__LINE__, file, "The STM table block needs blocks of 2 pages or more");
}

void SgBbtMgr::PartitionSettingsRead()
{
    PartitionRules::SettingsRead(*this, *m_variant_p, Tables(), 0, this);
}

// The two arguments serve different ends: partition indexes the attribute array, while number only
// appears in the setting's name, as in "QMP Partition 3 Attribute".
void SgBbtMgr::PartitionSettingsRead(u32 partition, int number)
{
    char name[48];
    std::snprintf(name, sizeof name, "QMP Partition %d Attribute", number);
    SFValueGetPrivate(name, &m_dwPartitionAttribute[partition], __LINE__, m_variant_p->file);
}

void SgBbtMgr::MapsAlloc()
{
    // The second-generation schemes name their own shortage; the others the common one.
    if (m_scheme_p->table == SG_SCHEME::SG_TABLE_GEN1) {
        BlockMapsAlloc(m_BlockMap_p, __LINE__, m_variant_p->file, "m_dwBlockMap");
        return;
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        // A map from an earlier call is kept as it is; its contents are renewed when the bad
        // blocks are read.
        if (m_BlockMap_p[d])
            continue;
        m_BlockMap_p[d] = static_cast<u32*>(m_api_p->MemAlloc(m_dev_blocks * 4));
        if (!m_BlockMap_p[d])
            m_api_p->ExceptionRaise(ERR_WORK_SPACE, __LINE__, m_variant_p->file, "No engoht memory for m_dwBlockMap\n");
        BlockMapClear(m_BlockMap_p[d]);
    }
}

// Leaves m_pWorkSpace null when the scheme asks for no space. SocketArea, NewDevicesNotify,
// TablesBuild and PageDataGet test for that, so the null pointer is a regular state.
void SgBbtMgr::WorkSpaceTake()
{
    m_pWorkSpace = nullptr;
    m_dwWorkSpaceBytes = 0;
    u32 need = m_scheme_p->workSpaceMin;
    if (need == 0)
        return;
    // Four sockets of their pages or block images, whatever the minimum says.
    const u64 socketBytes = m_scheme_p->table == SG_SCHEME::SG_TABLE_STM
                                ? 2 * static_cast<u64>(m_dwBlockBytes)
                                : static_cast<u64>(SgBbtPage::PAGES_PER_SOCKET) * m_dwPageBytes;
    // Computed in 64 bits so that large blocks cannot wrap the product. An STM block of 64 pages
    // of 2112 bytes has 135168 bytes, so a socket needs 270336 for its two copies.
    const u64 all = BB_MAX_DUTS * socketBytes;
    void* area = nullptr;
    const u32 room = m_api_p->WorkSpaceGet(&area);
    // The room must meet both the scheme's stated minimum and the computed need of all sockets,
    // since SocketArea indexes by the latter.
    if (!area || room < need || room < all) {
        if (m_scheme_p->hardwareEcc) {
            char text[MSG_BYTES + sizeof kWorkSpaceShort];
            std::snprintf(text, sizeof text, "%s%s", m_szMsg, kWorkSpaceShort);
            m_api_p->ExceptionRaise(ERR_WORK_SPACE, __LINE__, m_variant_p->file, text);
        }
        m_api_p->ExceptionRaise(ERR_WORK_SPACE, __LINE__, m_variant_p->file, kWorkSpaceShort);
    }
    m_pWorkSpace = static_cast<u8*>(area);
    m_dwWorkSpaceBytes = room;
}

// The sockets' areas follow one another without gaps. The stride has to agree with the size
// WorkSpaceTake checked and with the offsets PageDataGet uses.
u8* SgBbtMgr::SocketArea(u32 d) const
{
    if (!m_pWorkSpace)
        return nullptr;
    const u32 socketBytes = m_scheme_p->table == SG_SCHEME::SG_TABLE_STM ? 2 * m_dwBlockBytes
                                                                        : SgBbtPage::PAGES_PER_SOCKET * m_dwPageBytes;
    return m_pWorkSpace + d * socketBytes;
}

// --- Power up --------------------------------------------------------------------------------

void SgBbtMgr::NewDevicesNotify()
{
    BadBlockMgr::NewDevicesNotify();
    // BB_TableAnalyzeResult passes over a socket whose table block is not 0, so this reset has to
    // precede the table search on new devices.
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_dwTableBlock[d] = 0;
    if (!m_pWorkSpace)
        return;
    if (m_scheme_p->table == SG_SCHEME::SG_TABLE_STM) {
        const u32 stmBytes = STM_WORK_SPACE;
        // The fill is cut to the room the host really gave.
        std::memset(m_pWorkSpace, 0xFF, stmBytes < m_dwWorkSpaceBytes ? stmBytes : m_dwWorkSpaceBytes);
        return;
    }
    if (!TableWritten())
        return;
    const SgBbtPage::GENERATION_E g =
        m_scheme_p->table == SG_SCHEME::SG_TABLE_GEN1 ? SgBbtPage::SG_GEN1 : SgBbtPage::SG_GEN2;
    // The page object is temporary; what Prepare leaves behind is in the socket's area of the work
    // space.
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        SgBbtPage(SocketArea(d), m_dwPageBytes, m_dwMainBytes, g).Prepare();
}

// Only partition 0 of an STM scheme has the additional demand for a run of good blocks.
bool SgBbtMgr::PartitionCheck(u32 dut, u32 partition, u32 bad)
{
    const bool left = PartitionRules::ShortCheck(*this, *m_variant_p, Tables(), dut, partition, bad);
    if (partition != 0 || m_scheme_p->table != SG_SCHEME::SG_TABLE_STM)
        return left;
    // BootAreaCheck stands first so that it runs, and can report its own rejection, even when the
    // short check has already failed.
    return BootAreaCheck(dut) && left;
}

// Looks for a long enough gap before the first bad block, between neighbouring bad blocks, or
// after the last one. Both partition bounds are inclusive.
bool SgBbtMgr::BootAreaCheck(u32 d)
{
    const u32 start = m_dwPartitionStart[0], end = m_dwPartitionEnd[0];
    // Every listed bad block of the partition counts, however many there are; the list is
    // in ascending order.
    const BB_TABLE_ENTRY* list = m_bb_table_p[d];
    bool any = false, run = false;
    u32 last = 0;
    for (u32 k = 0; list && k < m_bb_listed[d]; k++) {
        const u32 b = list[k].bad_blk;
        if (b < start || b > end)
            continue;
        // For a run of six, a first bad block at start + 6 leaves start to start + 5 good. Between
        // two bad blocks the distance must be one more: 10 and 17 enclose the six blocks 11 to 16.
        if (!any)
            run = run || b - start >= BOOT_RUN;
        else
            run = run || b - last >= BOOT_RUN + 1;
        any = true;
        last = b;
    }
    // The tail test reads last, which has a meaning only once a bad block was seen; the test of
    // any before it ensures that.
    if (!any || run || end - last >= BOOT_RUN)
        return true;
    return SocketReject(d, REJECT_EACH, 0, "%s", kBootRun);
}

// With no more than two bad blocks among the last four, both table copies still find a good block
// there, within the four blocks the STM table search reads.
bool SgBbtMgr::TableAreaCheck(u32 d)
{
    if (ListedBadBlocksCount(d, m_dev_blocks - STM_TABLE_AREA, m_dev_blocks - 1) <= STM_BAD_IN_AREA_MAX)
        return true;
    return SocketReject(d, REJECT_EACH, 0, "%s", kTableArea);
}

void SgBbtMgr::WholeDeviceMap()
{
    // Logical blocks 0 .. m_dev_blocks - m_blk_bad_max - 1 skip from block 0; the rest of the
    // map stays "no block".
    const u32 placed = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_BlockMap_p[d])
            continue;
        BlockMapClear(m_BlockMap_p[d]);
        // The end of the walk is inclusive, and the test of placed keeps placed - 1 from wrapping.
        // With 1024 blocks and a maximum of 20 bad ones, logical blocks 0 to 1003 are placed.
        if (placed)
            SkipWalk(d, 0, placed - 1, 0, m_BlockMap_p[d]);
    }
}

// The base class goes first because the maps and tables are made from its bad-block lists. Image
// blocks are mapped before the table blocks, whose clash check reads the finished map. True is
// returned when the base class returns true or when one of the later checks clears left.
bool SgBbtMgr::BadBlocksReadNotify()
{
    m_bUnplacedChecked = false;
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    bool left = true;
    if (m_scheme_p->layout == SG_SCHEME::SG_PARTITIONS)
        left = PartitionRules::Map(*this, *m_variant_p, Tables(), 0, m_BlockMap_p, this);
    else
        WholeDeviceMap();
    // Only active sockets with a list are checked. This precedes TableBlocksMap, which passes over
    // rejected sockets in its clash check.
    if (m_scheme_p->table == SG_SCHEME::SG_TABLE_STM)
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            if (m_bb_table_p[d] && (ActiveDUTMaskGet() & (1u << d)) && !TableAreaCheck(d))
                left = false;
    if (m_scheme_p->tableBlocks && !TableBlocksMap())
        left = false;
    // Runs whether or not a check failed, so the work space matches the current lists.
    TablesBuild();
    return !left;
}

// Maps the last logical blocks to the table's physical places, then checks that no image block was
// mapped to the same place.
bool SgBbtMgr::TableBlocksMap()
{
    bool left = true;
    const u32 top = m_dev_blocks - 1;
    const u16 active = ActiveDUTMaskGet();
    const u64 imageBytes = ImageContent::ImageSizeGet(m_api_p);
    const u64 blockBytes = static_cast<u64>(m_pages_per_blk) * m_page_sz_bytes;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u32* map = m_BlockMap_p[d];
        if (!map)
            continue;
        // Down from the device's end past the listed bad blocks: the highest good block, then
        // the next good one below it.
        u32 place[TABLE_BLOCKS];
        u32 below = top;
        for (u32 t = 0; t < TABLE_BLOCKS; t++) {
            // With 1024 blocks, of which 1023 and 1021 are bad, logical 1023 goes to 1022 and
            // logical 1022 to 1020. The search stops at block 0 instead of wrapping.
            while (below > 0 && ListedBadBlocksCount(d, below, below))
                below--;
            place[t] = below;
            map[top - t] = below;
            if (below > 0)
                below--;
        }
        // Inactive and rejected sockets still get their table entries in the map; only the clash
        // check is left out for them.
        if (!(active & (1u << d)) || SocketRejected(d))
            continue;
        // No image block shares a table block: the table would be written over it, or it
        // over the table.
        for (u32 l = 0; l + TABLE_BLOCKS < m_dev_blocks; l++) {
            if (map[l] != place[0] && map[l] != place[1])
                continue;
            // A clash counts only if the block is selected for programming and the image reaches
            // it. At 135168 bytes per block an image of 1351680 bytes covers logical blocks 0 to
            // 9. An image size of 0 rules nothing out.
            if (!m_api_p->SectorSelectedGet(SELECTION_PROGRAM, l) || (imageBytes && l * blockBytes >= imageBytes))
                continue;
            if (!SocketReject(d, REJECT_ONCE, 0, "Skt%d: BB table block %d also holds image block %d",
                              static_cast<int>(SocketLabel(d)), static_cast<int>(map[l]), static_cast<int>(l)))
                left = false;
            // One clash per socket is enough, so the scan ends with the first.
            break;
        }
    }
    return left;
}

void SgBbtMgr::TablesBuild()
{
    if (!TableWritten() || !m_pWorkSpace)
        return;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        // A socket without a list gets a table with no bad blocks.
        const u32 listed = list ? m_bb_listed[d] : 0;
        u8* area = SocketArea(d);
        if (m_scheme_p->table == SG_SCHEME::SG_TABLE_STM) {
            // The second copy starts one block image after the first, which is where PageDataGet
            // looks for it.
            StmBbtBlock::Build(area, area + m_dwBlockBytes, m_dwPageBytes, m_pages_per_blk, m_dwMainBytes, list, listed);
            continue;
        }
        const SgBbtPage::GENERATION_E g =
            m_scheme_p->table == SG_SCHEME::SG_TABLE_GEN1 ? SgBbtPage::SG_GEN1 : SgBbtPage::SG_GEN2;
        SgBbtPage pages(area, m_dwPageBytes, m_dwMainBytes, g);
        // Prepared again: the layout moves bytes, so a page is built from scratch each time.
        pages.Prepare();
        // m_dwHwEcc stays 0 in schemes that do not read the setting, so the last argument is then
        // false.
        pages.Fill(list, listed, m_dev_blocks, m_dwHwEcc != 0);
    }
}

// --- Pages -----------------------------------------------------------------------------------

u32 SgBbtMgr::GetNumBlocksPreProg()
{
    // The tables are written first, and whether or not the image reaches the device's end.
    return TableWritten() ? TABLE_BLOCKS : 0;
}

u32 SgBbtMgr::GetPreProgBlock(u32 index, u32* phys)
{
    return LastBlocksPreProg(index, GetNumBlocksPreProg(), phys);
}

// Ordinary pages go to all sockets alike. Pages of the table blocks are replaced by each socket's
// own bytes, because every device has its own bad blocks.
void SgBbtMgr::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    UnplacedImageCheckOnce("no good block is left for them");
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_GANG;
    const bool stm = m_scheme_p->table == SG_SCHEME::SG_TABLE_STM;
    // The block is a logical number, counted from the device's end by addition to avoid wrapping.
    // STM tables own every page of their blocks, the others only the first tablePages.
    if (!TableWritten() || !m_pWorkSpace || block + TABLE_BLOCKS < m_dev_blocks || block >= m_dev_blocks ||
        (!stm && page >= m_scheme_p->tablePages) || page >= m_pages_per_blk)
        return;
    // The image's own bytes of this page give way to the table: they must be erased ones.
    if (data[0])
        ImageContent::OverwrittenBytesCheck(m_api_p, data[0], m_page_sz_bytes, block, page, "the bad-block table",
                                            __LINE__, m_variant_p->file);
    mode = DATA_MODE_PER_SOCKET;
    // The highest logical block carries copy 0 and the one below it copy 1, the same order in
    // which the search reads them back.
    const u32 copy = m_dev_blocks - 1 - block; // 0: BBT0, 1: BBT1
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* area = SocketArea(d);
        if (stm)
            data[d] = area + copy * m_dwBlockBytes + page * m_dwPageBytes;
        else
            data[d] = area + (2 * copy + page % 2) * m_dwPageBytes;
    }
}

// --- Table search -----------------------------------------------------------------------------

int SgBbtMgr::BB_QueryStyle()
{
    return m_scheme_p->readBack ? BBMARK_TABLE : BBMARK_DEFAULT;
}

// Clears what the last search found. The accepted table blocks are not touched here;
// NewDevicesNotify resets those.
int SgBbtMgr::BB_InitialHandleBBMark()
{
    m_iLastTablePage = -1;
    if (m_pBBInfo)
        std::memset(m_pBBInfo, 0, m_dev_blocks);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_bHdrFoundBBT0[d] = 0;
        m_bHdrFoundBBT1[d] = 0;
    }
    return 1;
}

int SgBbtMgr::BB_TableGetNumPages()
{
    if (!m_scheme_p->readBack)
        return BadBlockMgr::BB_TableGetNumPages();
    // Two pages are read per block: STM searches four blocks from the device's end, the others
    // two.
    return m_scheme_p->table == SG_SCHEME::SG_TABLE_STM ? 8 : 4;
}

// Each pair of indexes is one block, going down from the device's end. The even index reads the
// header or signature page and the odd one the table, so BB_TableAnalyzeResult knows the header
// before it judges the table. On 4096 blocks, index 5 is the table page of block 4093.
bool SgBbtMgr::BB_TableQueryPage(int index, int& block, int& page)
{
    if (!m_scheme_p->readBack || index < 0 || index >= BB_TableGetNumPages() ||
        static_cast<u32>(index / 2) >= m_dev_blocks)
        return false;
    block = static_cast<int>(m_dev_blocks - 1 - static_cast<u32>(index / 2));
    if (m_scheme_p->table == SG_SCHEME::SG_TABLE_STM)
        // The signature where the writer puts it: the block's last page.
        page = index % 2 == 0 ? static_cast<int>(m_pages_per_blk - 1) : 0;
    else
        page = index % 2;
    return true;
}

// The one buffer serves all sockets, so the result holds only until the next call.
const u8* SgBbtMgr::ReadPageBytes(const u16* words)
{
    // One word per byte of the page on x8: the byte stands in its low half.
    for (u32 i = 0; i < m_dwPageBytes; i++)
        m_pReadPage[i] = static_cast<u8>(words[i]);
    return m_pReadPage;
}

// Turns the two-bit fields into bits of m_pBBInfo. Field k of byte j belongs to block 4j + k:
// block 1030 is field 2 of byte 257.
void SgBbtMgr::TableTakeOver(u32 d, int index, const u8* table, bool ownBlockIgnored)
{
    const u32 from = m_dev_blocks - 1 - static_cast<u32>(index / 2);
    for (u32 j = 0; j < m_dwMainBytes && 4 * j < m_dev_blocks; j++) {
        // A byte of 0xFF marks none of its four blocks bad, so most of a table is passed over
        // quickly.
        if (table[j] == 0xFF)
            continue;
        for (u32 k = 0; k < 4; k++) {
            const u32 b = 4 * j + k;
            if (b >= m_dev_blocks || !SgBbtPage::FieldBad(table[j], k))
                continue;
            // The block the table was read from held it: it is no bad block.
            if (ownBlockIgnored && b == from)
                continue;
            if (m_scheme_p->table == SG_SCHEME::SG_TABLE_STM)
                ose::dbgprintf("dut#%d found bb at block = #%d\n", static_cast<int>(d), static_cast<int>(b));
            // The OR keeps the bits that other sockets have already set for this block.
            m_pBBInfo[b] = static_cast<u8>(m_pBBInfo[b] | (1u << d));
        }
    }
    // From here on the socket counts as served, and its later copies are not examined.
    m_dwTableBlock[d] = from;
    m_iLastTablePage = index;
}

bool SgBbtMgr::BB_TableAnalyzeResult(int index, u16** pages)
{
    if (!m_scheme_p->readBack || index < 0 || index >= BB_TableGetNumPages())
        return false;
    const u16 active = ActiveDUTMaskGet();
    const bool stm = m_scheme_p->table == SG_SCHEME::SG_TABLE_STM;
    for (u32 d = 0; pages && m_pBBInfo && m_pReadPage && d < BB_MAX_DUTS; d++) {
        // The first intact copy wins: a socket that has its table ignores the remaining pages.
        if (!(active & (1u << d)) || m_dwTableBlock[d] != 0 || !pages[d])
            continue;
        const u16* words = pages[d];
        if (index % 2 == 0) {
            // An STM signature itself says which copy it belongs to, since bad blocks may push
            // either copy to another of the searched blocks. The other schemes tell the copy by
            // the index alone.
            if (stm) {
                if (StmBbtBlock::SignatureFound(words, StmBbtBlock::COPY_PRIMARY))
                    m_bHdrFoundBBT0[d] = 1;
                if (StmBbtBlock::SignatureFound(words, StmBbtBlock::COPY_MIRROR))
                    m_bHdrFoundBBT1[d] = 1;
            } else if (SgBbtPage::HeaderMarkFound(words)) {
                (index == 0 ? m_bHdrFoundBBT0 : m_bHdrFoundBBT1)[d] = 1;
            }
            continue;
        }
        // STM takes the table after either signature. Otherwise the header must come from the same
        // block: index 0 for table page 1, index 2 for table page 3.
        const bool header = stm ? (m_bHdrFoundBBT0[d] || m_bHdrFoundBBT1[d])
                                : (index == 1 ? m_bHdrFoundBBT0[d] : m_bHdrFoundBBT1[d]) != 0;
        if (!header)
            continue;
        const u8* table = ReadPageBytes(words);
        // A table page whose bytes do not carry their parity is not taken: the next copy is.
        if (!Bch1kPageLayout::Intact(table)) {
            EventLinePost("Skt%d: bad-block table in block %d fails its check code", static_cast<int>(SocketLabel(d)),
                          static_cast<int>(m_dev_blocks - 1 - static_cast<u32>(index / 2)));
            continue;
        }
        TableTakeOver(d, index, table, !stm);
    }
    return active != 0;
}

bool SgBbtMgr::BB_GetBadBlockInfo(u8* info)
{
    // If no socket gave a table, false is returned and info is left untouched.
    if (!m_scheme_p->readBack || !info || !m_pBBInfo || m_iLastTablePage == -1)
        return false;
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if ((active & (1u << d)) && m_dwTableBlock[d] == 0)
            SocketReject(d, REJECT_FRESH, kFreshAddress, "Fresh and Reprogram devices are mixed %x",
                         static_cast<unsigned>(m_iLastTablePage));
    // info must have room for one byte per block of the device, with the socket bits as
    // TableTakeOver set them.
    std::memcpy(info, m_pBBInfo, m_dev_blocks);
    return true;
}
