// Scheme 250: UBI-aware partitions from the image's partition header, with generated
// erase-counter pages; the base of schemes 253, 260 and 282.
#include "mpf/BBMgr_HUMAXUBI.h"

#include "LM_Phapi.h"
#include "mpf/BrcmBchEcc.h"
#include "mpf/UbiEcHeader.h"
#include "support/ByteOrder.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_HUMAXUBI.cpp";
const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;
const u32 kMax = BBMgr_HUMAXUBI::UBI_MAX_PARTITIONS;
const u32 kEntryBytes = 16;
const char kHeaderName[] = "Image partition header";

const u16 LINE_ASSERT_END = __LINE__ + 1; // the map's "assert failed: endPart<m_dev_blocks"
const PARTITION_VARIANT kUbiRules = {
    "BBMgr_HUMAXUBI",
    nullptr, nullptr, nullptr, 0, // the partitions come from the image, not from settings
    nullptr, false,
    nullptr,
    PARTITION_VARIANT::END_ON_DEVICE,
    false,
    false,
    PARTITION_VARIANT::SELECT_EXACT,
    "Not enough blocks in partition %d on SKT %d \n",
    kSrcFile, kSrcFile,
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, LINE_ASSERT_END, 0},
    PARTITION_VARIANT::UNIT_BLOCKS,
    false,
    nullptr,
    nullptr,
    true, // the header's partitions lie one after another in the image
};

const BBMgr_HUMAXUBI::UBI_VARIANT kHumaxUbi = {
    "BBMgr_HUMAXUBI",
    "BBMgr_HUMAXUBI: dtor\n",
    BBMgr_HUMAXUBI::EC_PAGE_WORDS_SWAPPED,
    0,
    1,     // the header block
    false, // not written
    true,  // nothing after the blank blocks
    true,
    false,
    BBMgr_HUMAXUBI::PRINT_LAST_TEN,
    "0x%X ",
    "UBI Loading complite\n",
};

// The header's partitions as the partition rules take them: the used ones (an entry with
// image blocks) by their device blocks, their image blocks from LStart + 1 on.
struct UbiTables {
    u32 start[kMax], end[kMax], length[kMax], size[kMax], first[kMax];
    PARTITION_TABLES t;

    explicit UbiTables(const BBMgr_HUMAXUBI& s)
    {
        for (u32 i = 0; i < kMax; i++) {
            const BBMgr_HUMAXUBI::UBI_PARTITION& p = s.m_Partition[i];
            const bool used = i < s.m_num_partitions && p.LSize != 0;
            start[i] = used ? p.PStart : kNoBlock;
            end[i] = p.PStart + p.PSize - 1;
            length[i] = p.LSize;
            size[i] = p.PSize;
            first[i] = p.LStart + 1;
        }
        t = PARTITION_TABLES{start, end, length, size, nullptr, {}, kMax};
        t.logical = first;
    }
};

} // namespace

BadBlockMgr* BBMgr_HUMAXUBI::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_HUMAXUBI(BB_SCHEME_ARGS(p), 0);
}

BBMgr_HUMAXUBI::BBMgr_HUMAXUBI(BB_SCHEME_CTOR_PARAMS) : BBMgr_HUMAXUBI(BB_SCHEME_CTOR_ARGS, kHumaxUbi) {}

BBMgr_HUMAXUBI::BBMgr_HUMAXUBI(BB_SCHEME_CTOR_PARAMS, const UBI_VARIANT& variant)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS), m_variant_p(&variant)
{
    m_num_partitions = 0;
    std::memset(m_Partition, 0, sizeof m_Partition);
    std::memset(m_IsUBIFS, 0, sizeof m_IsUBIFS);
    std::memset(m_Blank_info, 0, sizeof m_Blank_info);
    m_HeaderBlocks = 1;
    m_tot_img_blks = 0;
    m_tot_real_img_blks = 0;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_dwBlockMap[d] = nullptr;
    for (u32 i = 0; i < kMax; i++)
        m_ECPage_p[i] = nullptr;
    m_BlankPage_p = nullptr;
    blankdatacheck = 0;
    currentblocknum = 0;
    m_blank_cut = UBI_NONE;
    m_bImageChecked = false;
}

BBMgr_HUMAXUBI::~BBMgr_HUMAXUBI()
{
    ose::dbgprintf("%s", m_variant_p->dtorLine);
    BlockMapsFree(m_dwBlockMap);
    for (u32 i = 0; i < kMax; i++) {
        if (m_ECPage_p[i])
            m_api_p->MemFree(m_ECPage_p[i]);
        m_ECPage_p[i] = nullptr;
    }
    if (m_BlankPage_p)
        m_api_p->MemFree(m_BlankPage_p);
    m_BlankPage_p = nullptr;
}

u32 BBMgr_HUMAXUBI::NumBlocksProgGet() { return m_img_blocks; }

bool BBMgr_HUMAXUBI::IsUbi(u32 partition) const
{
    return partition < m_num_partitions && partition < kMax && m_IsUBIFS[partition] == UBI_FLAG &&
           m_Partition[partition].LSize != 0;
}

bool BBMgr_HUMAXUBI::InImageBlocks(u32 partition, u32 block) const
{
    const UBI_PARTITION& p = m_Partition[partition];
    return block > p.LStart && static_cast<u64>(block) <= static_cast<u64>(p.LStart) + p.LSize;
}

u32 BBMgr_HUMAXUBI::BlankPartitionOf(u32 block) const
{
    for (u32 i = 0; i < kMax; i++)
        if (IsUbi(i) && block >= m_Blank_info[i].start && block < m_Blank_info[i].end)
            return i;
    return UBI_NONE;
}

u32 BBMgr_HUMAXUBI::SpareCodeBytes()
{
    const u32 sectors = (m_mainarea_sz_bytes + BRCM_BCH_SECTOR_BYTES - 1) / BRCM_BCH_SECTOR_BYTES;
    return BRCM_BCH_SPARE_STRIDE * sectors;
}

void BBMgr_HUMAXUBI::CalculateSpareData(const u8* main, u8* spare)
{
    BrcmBchSpareCodes(main, m_mainarea_sz_bytes, spare, m_spare_sz_bytes);
}

// --- Initialize --------------------------------------------------------------------------------

void BBMgr_HUMAXUBI::Initialize()
{
    const UBI_VARIANT& v = *m_variant_p;
    ose::dbgprintf("%s::Initialize\n", v.className);
    BadBlockMgr::Initialize();
    std::memset(m_Blank_info, 0, sizeof m_Blank_info);
    blankdatacheck = 0;
    currentblocknum = 0;
    m_blank_cut = UBI_NONE;
    m_bImageChecked = false;

    // The generated pages carry a code for every sector of their main area.
    if (v.ecPage != EC_PAGE_COPIED && SpareCodeBytes() > m_spare_sz_bytes) {
        char text[120];
        std::snprintf(text, sizeof text, "The erase-counter pages' codes need %u spare bytes per page, the device has %u",
                      static_cast<unsigned>(SpareCodeBytes()), static_cast<unsigned>(m_spare_sz_bytes));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }
    HeaderRead();
    PartitionsCount();
    LayoutCheck();
    SelectionSet();
    BlockMapsAlloc(m_dwBlockMap, __LINE__, kSrcFile, "m_dwBlockMap");
    EcPagesBuild();
    ose::dbgprintf("%s", v.loadedLine);
    if (!m_BlankPage_p) {
        m_BlankPage_p = static_cast<u8*>(HostMemAlloc(m_api_p, m_page_sz_bytes, "the blank page", __LINE__, kSrcFile));
        std::memset(m_BlankPage_p, 0xFF, m_page_sz_bytes);
    }
}

void BBMgr_HUMAXUBI::HeaderRead()
{
    u8 count[4];
    ImageContent::Read(m_api_p, UBI_HEADER_COUNT, count, sizeof count, "The partition header's count", __LINE__,
                       kSrcFile);
    m_num_partitions = GetLe32(count);
    u8 entries[kMax * kEntryBytes];
    ImageContent::Read(m_api_p, UBI_HEADER_ENTRIES, entries, sizeof entries, "The partition header's entry table",
                       __LINE__, kSrcFile);
    ImageContent::Read(m_api_p, UBI_HEADER_FLAGS, m_IsUBIFS, sizeof m_IsUBIFS, "The partition header's flag table", __LINE__,
                       kSrcFile);
    ose::dbgprintf("m_num_partitions = %d\n", static_cast<int>(m_num_partitions));
    ose::dbgprintf("IsUBIFS = ");
    for (u32 i = 0; i < kMax; i++)
        ose::dbgprintf(m_variant_p->flagFormat, static_cast<int>(i), m_IsUBIFS[i]);
    ose::dbgprintf("\n");
    // On x16 devices the image holds the entries' words with the bytes of each 16-bit pair
    // exchanged; the count and the flags are read as they stand.
    if (m_dev_word_size == 2)
        BBMgr_SwapEndian(entries, sizeof entries, nullptr, 16);
    for (u32 i = 0; i < kMax; i++) {
        const u8* e = entries + kEntryBytes * i;
        m_Partition[i] = UBI_PARTITION{GetLe32(e), GetLe32(e + 4), GetLe32(e + 8), GetLe32(e + 12)};
    }
}

void BBMgr_HUMAXUBI::PartitionsCount()
{
    m_HeaderBlocks = 1;
    m_tot_img_blks = m_HeaderBlocks;
    if (m_num_partitions == 0)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Image Error: Number of Partitions set to 0.");
    char text[100];
    if (m_num_partitions > kMax) {
        std::snprintf(text, sizeof text, "%s: %u partitions, at most %u", kHeaderName,
                      static_cast<unsigned>(m_num_partitions), static_cast<unsigned>(kMax));
        m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, text);
    }
    for (u32 i = 0; i < m_num_partitions; i++) {
        const UBI_PARTITION& p = m_Partition[i];
        ose::dbgprintf("ubi: %d, LStart = %d, LSize = %d, PStart = %d, PSize = %d\n", static_cast<int>(i),
                       static_cast<int>(p.LStart), static_cast<int>(p.LSize), static_cast<int>(p.PStart),
                       static_cast<int>(p.PSize));
    }
    // The image's blocks as the host tells its size; without a size, all it may hold.
    const u64 blockBytes = static_cast<u64>(m_page_sz_bytes) * m_pages_per_blk;
    const u64 imageBytes = ImageContent::ImageSizeGet(m_api_p);
    const u64 imageBlocks = imageBytes && blockBytes ? (imageBytes + blockBytes - 1) / blockBytes : m_img_blocks;
    const UbiTables tables(*this);
    PartitionRules::ImageTableCheck(*this, tables.t, m_HeaderBlocks,
                                    imageBlocks > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(imageBlocks),
                                    kHeaderName, kSrcFile);
    // An entry without image blocks is an empty partition: the ones after it count all the
    // same (they are in the image, right after the ones before).
    for (u32 i = 0; i < m_num_partitions; i++)
        m_tot_img_blks += m_Partition[i].LSize;
    m_tot_real_img_blks = m_tot_img_blks;
}

void BBMgr_HUMAXUBI::SelectionSet()
{
    const UBI_VARIANT& v = *m_variant_p;
    BlockRangeDeselect(0, v.headerBlocksDeselected);
    m_api_p->SectorSelectCommit();
    for (u32 i = 0; i < kMax; i++) {
        if (!IsUbi(i))
            continue;
        const UBI_PARTITION& p = m_Partition[i];
        BlockRangeSelect(p.LStart + 1, p.LStart + 1 + p.LSize);
        m_api_p->SectorSelectCommit();
        const u32 dwSt = m_tot_img_blks;
        u32 dwEnd = dwSt + (p.PSize - p.LSize);
        if (dwSt >= m_img_blocks)
            ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, "assert failed: dwSt < m_img_blocks");
        if (v.cutAtImageBlocks) {
            // The blank blocks past the logical blocks have one more place: logical block 0.
            if (dwEnd > m_img_blocks) {
                dwEnd = m_img_blocks;
                BlockRangeSelect(0, 1);
                m_blank_cut = i;
            }
        } else if (dwEnd >= m_img_blocks) {
            ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, "assert failed: dwEnd < m_img_blocks");
        }
        m_Blank_info[i] = BLANK_RANGE{dwSt, dwEnd};
        ose::dbgprintf("ubi: %d, dwSt = %d, PSize = %d, LSize = %d, dwEnd = %d\n", static_cast<int>(i),
                       static_cast<int>(dwSt), static_cast<int>(p.PSize), static_cast<int>(p.LSize),
                       static_cast<int>(dwEnd));
        BlockRangeSelect(dwSt, dwEnd);
        m_api_p->SectorSelectCommit();
        m_tot_img_blks += p.PSize - p.LSize;
    }
    if (v.block0Selected) {
        BlockRangeSelect(0, 1);
        m_api_p->SectorSelectCommit();
    }
    for (u32 i = 0; i < kMax; i++)
        ose::dbgprintf("m_Blank_info[%d] start = %d, end = %d\n", static_cast<int>(i),
                       static_cast<int>(m_Blank_info[i].start), static_cast<int>(m_Blank_info[i].end));
    ose::dbgprintf("m_tot_img_blks = %d\n", static_cast<int>(m_tot_img_blks));
    ose::dbgprintf("m_tot_real_img_blks = %d\n", static_cast<int>(m_tot_real_img_blks));
    if (v.tailDeselected) {
        BlockRangeDeselect(m_tot_img_blks, m_img_blocks);
        m_api_p->SectorSelectCommit();
    }
}

void BBMgr_HUMAXUBI::EcPagesBuild()
{
    const UBI_VARIANT& v = *m_variant_p;
    const u32 pb = m_page_sz_bytes;
    for (u32 i = 0; i < m_num_partitions && i < kMax; i++) {
        if (m_IsUBIFS[i] != UBI_FLAG) {
            ose::dbgprintf("UBIFSNONE[%d]\n", static_cast<int>(i));
            continue;
        }
        // A UBI partition without image blocks has no block that takes its page.
        if (!IsUbi(i) || m_ECPage_p[i])
            continue;
        u8* page = static_cast<u8*>(HostMemAlloc(m_api_p, pb, "the erase-counter page", __LINE__, kSrcFile));
        std::memset(page, 0xFF, pb);
        m_ECPage_p[i] = page;
        if (v.ecPage == EC_PAGE_COPIED) {
            const u64 stride = v.ecCopyStride ? v.ecCopyStride : pb;
            ImageContent::Read(m_api_p, stride * (i + 1), page, pb, "The erase-counter page of a UBI partition",
                               __LINE__, kSrcFile);
            continue;
        }
        // The image sequence number in the erase-counter header of the partition's first block.
        const u64 at = static_cast<u64>(pb) * m_pages_per_blk * (m_Partition[i].LStart + 1) + UBI_EC_IMAGE_SEQ;
        u8 seq[4];
        ImageContent::Read(m_api_p, at, seq, sizeof seq, "The image sequence number of a UBI partition", __LINE__,
                           kSrcFile);
        ose::dbgprintf("UBI[%d]'s PartitionStart = %0X\n", static_cast<int>(i), static_cast<unsigned>(at));
        ose::dbgprintf("UBI[%d]'s img_seq = %02X%02X%02X%02X\n", static_cast<int>(i), seq[0], seq[1], seq[2], seq[3]);
        UbiEcHeaderWrite(page, seq, v.ecPage == EC_PAGE_WORDS_SWAPPED ? UBI_EC_WORDS_SWAPPED : UBI_EC_BIG_ENDIAN);
        CalculateSpareData(page, page + m_mainarea_sz_bytes);
        if (m_dev_word_size == 2)
            BBMgr_SwapEndian(page, pb, nullptr, 16);
    }
}

// --- Maps -------------------------------------------------------------------------------------

bool BBMgr_HUMAXUBI::BadBlocksReadNotify()
{
    ose::dbgprintf("%s::BadBlocksReadNotify\n", m_variant_p->className);
    bool refused = BadBlockMgr::BadBlocksReadNotify();
    // A socket short of blocks that the host could not drop (none left) ends the operation.
    if (!refused && !MapBlocks())
        refused = true;
    blankdatacheck = 0;
    currentblocknum = 0;
    m_bImageChecked = false;
    ose::dbgprintf("blankdatacheck == %d, currentblocknum == %d\n", static_cast<int>(blankdatacheck),
                   static_cast<int>(currentblocknum));
    return refused;
}

bool BBMgr_HUMAXUBI::MapBlocks()
{
    ose::dbgprintf("%s::MapBlocks \n", m_variant_p->className);
    const UbiTables tables(*this);
    // The image blocks of every partition, plain or UBI; a socket short of blocks in one is
    // dropped, and its map runs on past the partition's end.
    const bool socketsLeft = PartitionRules::Map(*this, kUbiRules, tables.t, 0, m_dwBlockMap);
    // A UBI partition's blank blocks take its good blocks after its image blocks; those that
    // would lie past the partition's end have no place.
    for (u32 i = 0; i < kMax; i++) {
        if (!IsUbi(i))
            continue;
        const UBI_PARTITION& p = m_Partition[i];
        ose::dbgprintf("ubi: %d, dwSt = %d, dwNextSt = %d\n", static_cast<int>(i), static_cast<int>(m_Blank_info[i].start),
                       static_cast<int>(m_Blank_info[i].end));
        for (u32 b = m_Blank_info[i].start; b < m_Blank_info[i].end; b++) {
            u32 phys[BB_MAX_DUTS];
            SkipRuleApply(p.PStart + p.LSize + (b - m_Blank_info[i].start), phys, p.PStart);
            for (u32 d = 0; d < BB_MAX_DUTS; d++) {
                if (!m_dwBlockMap[d] || b >= m_dev_blocks)
                    continue;
                const bool inside = static_cast<u64>(phys[d]) < static_cast<u64>(p.PStart) + p.PSize;
                m_dwBlockMap[d][b] = inside ? phys[d] : kNoBlock;
            }
        }
    }
    return socketsLeft;
}

void BBMgr_HUMAXUBI::BlockNumTranslate(u32 logical, u32* phys)
{
    BlockMapsLookup(m_dwBlockMap, logical, phys);
    bool print = false;
    switch (m_variant_p->translatePrint) {
    case PRINT_LAST_TEN: print = logical < m_tot_img_blks && logical + 10 >= m_tot_img_blks; break;
    case PRINT_BLOCKS_1_TO_29: print = logical >= 1 && logical <= 29; break;
    case PRINT_NONE: break;
    }
    for (u32 d = 0; print && d < BB_MAX_DUTS; d++)
        ose::dbgprintf("skt = %d, blk = %d, actual blk = %d\n", static_cast<int>(d), static_cast<int>(logical),
                       static_cast<int>(phys[d]));
}

// --- Pages ------------------------------------------------------------------------------------

bool BBMgr_HUMAXUBI::PageBlank(const u8* page) const
{
    return page && m_BlankPage_p && std::memcmp(page, m_BlankPage_p, m_page_sz_bytes) == 0;
}

void BBMgr_HUMAXUBI::ImageCheckOnce()
{
    if (m_bImageChecked || !ImageContent::ImagePassRunning(m_api_p))
        return;
    UnplacedImageCheck();
    m_bImageChecked = true;
}

void BBMgr_HUMAXUBI::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    const UBI_VARIANT& v = *m_variant_p;
    ImageCheckOnce();
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block < m_tot_real_img_blks) {
        for (u32 i = 0; i < kMax; i++) {
            if (!IsUbi(i) || !InImageBlocks(i, block))
                continue;
            if (v.blankTests) {
                if (block != currentblocknum) {
                    blankdatacheck = 0;
                    currentblocknum = 0;
                }
                if (page == 0 && PageBlank(data[0])) {
                    // An empty block of the image: UBI finds it clean by its erase-counter page.
                    for (u32 d = 0; d < BB_MAX_DUTS; d++)
                        data[d] = m_ECPage_p[i];
                    blankdatacheck = 1;
                    currentblocknum = block;
                } else if (blankdatacheck == 1 && page != 0) {
                    for (u32 d = 0; d < BB_MAX_DUTS; d++)
                        data[d] = nullptr;
                    return;
                }
            }
            for (u32 d = 0; d < BB_MAX_DUTS; d++) {
                if (m_dwBlockMap[d] && block < m_dev_blocks && m_dwBlockMap[d][block] == kNoBlock) {
                    mode = DATA_MODE_PER_SOCKET;
                    data[d] = nullptr;
                    ose::dbgprintf("Skip to program : block_num == %d && page_num == %d on Skt = %d\n",
                                   static_cast<int>(block), static_cast<int>(page), static_cast<int>(d));
                }
            }
        }
        return;
    }
    if (block > m_tot_img_blks)
        return;
    const u32 i = BlankPartitionOf(block);
    if (i == UBI_NONE)
        return;
    // A blank block gets its partition's erase-counter page in page 0 and nothing else.
    if (page != 0 || (v.blankTests && !PageBlank(data[0]))) {
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            data[d] = nullptr;
        return;
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        data[d] = m_ECPage_p[i];
        if (m_dwBlockMap[d] && block < m_dev_blocks && m_dwBlockMap[d][block] == kNoBlock) {
            mode = DATA_MODE_PER_SOCKET;
            data[d] = nullptr;
            ose::dbgprintf("Skip to program on skt %d: block_num == %d && page_num == %d\n", static_cast<int>(d),
                           static_cast<int>(block), static_cast<int>(page));
        }
    }
}

void BBMgr_HUMAXUBI::UnplacedImageCheck()
{
    const UBI_VARIANT& v = *m_variant_p;
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, kSrcFile);
    char text[160];
    // A UBI image block whose first page is erased gets only the erase-counter page.
    for (u32 i = 0; v.blankTests && i < kMax; i++) {
        if (!IsUbi(i))
            continue;
        const UBI_PARTITION& p = m_Partition[i];
        for (u32 b = p.LStart + 1; b <= p.LStart + p.LSize && image.InImage(b); b++) {
            if (image.PagesHoldData(b, 0, 1) || !image.PagesHoldData(b, 1, m_pages_per_blk - 1))
                continue;
            std::snprintf(text, sizeof text,
                          "Image block %d holds data after an erased page 0: UBI partition %d gets only its "
                          "erase-counter page there",
                          static_cast<int>(b), static_cast<int>(i));
            m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, __LINE__, kSrcFile, text);
        }
    }
    // Blocks that hold no partition's image data: the blank blocks, those after them and the
    // header's own blocks that the variant leaves unselected.
    u32 leftOut = 0;
    for (u32 b = 1; b < m_img_blocks && image.InImage(b); b++) {
        bool placed = b < m_tot_real_img_blks;
        if (placed && b < v.headerBlocksDeselected) {
            placed = false;
            for (u32 i = 0; i < kMax && !placed; i++)
                placed = IsUbi(i) && InImageBlocks(i, b);
        }
        if (placed)
            continue;
        if (image.BlockHoldsData(b)) {
            std::snprintf(text, sizeof text, "Image block %d holds data, but the partition header places no image data there",
                          static_cast<int>(b));
            m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, __LINE__, kSrcFile, text);
        }
        if (BlankPartitionOf(b) == UBI_NONE)
            leftOut++;
    }
    if (leftOut) {
        std::snprintf(text, sizeof text, "%d erased image blocks left out: the partition header places no image data there",
                      static_cast<int>(leftOut));
        m_api_p->EvtLogPost(text);
    }
}

BB_SCHEME_REGISTER(250, "HUMAX UBI Style", BBMgr_HUMAXUBI, BBMgr_HUMAXUBI);
