// Scheme 117: settings-defined partitions with the signature and bad-block pages in the last
// block.
#include "gmpf/BBMgr_L5000_MPF_BBT.h"

#include "bbt/SevenByteEcc.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_L5000_MPF_BBT.cpp";

const PARTITION_VARIANT kL5000 = {
    "BBMgr_L5000_MPF_BBT",
    "SMP Partition %d Start", "SMP Partition %d End", "SMP Partition %d Length", 1,
    nullptr, false, // all sixteen partitions
    nullptr,        // no data offset
    PARTITION_VARIANT::END_NOT_PAST_DEVICE,
    true,           // a Length past the device is cut
    true,           // used from the first on
    PARTITION_VARIANT::SELECT_GAPS,
    PARTITION_SHORT_SKT,
    kSrcFile, kSrcFile,
    {0, 0, 0, 0, __LINE__, __LINE__, __LINE__, __LINE__, 0, 0, __LINE__, __LINE__, __LINE__},
};

const PARTITION_MARKS kL5000Marks =
    MarksFromSettings(PARTITION_MARKS::MARKS_PER_SPARE_BYTE, 0, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

const u8 kSignature[4] = {0xBB, 0xBB, 0xAC, 0xAC};
const u32 SIGNATURE_AT = 28;      // in chunk 0 of the signature page
const u32 SIGNATURE_ZERO_AT = 3;
const u32 BB_SIGNATURE_AT = 2084; // in the spare bytes of the bad-block page
const u32 CHUNKS = 4;
const u32 CHUNK_DATA = 512;
const u32 BLOCKS_PER_CHUNK = 256;
const u32 TABLE_CANDIDATES = 4;   // the table goes to one of the last four blocks
const u32 PAGE_BYTES = BBMgr_L5000_MPF_BBT::TABLE_MAIN_BYTES + BBMgr_L5000_MPF_BBT::TABLE_SPARE_BYTES;

} // namespace

BadBlockMgr* BBMgr_L5000_MPF_BBT::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_L5000_MPF_BBT(BB_SCHEME_ARGS(p), 0);
}

BBMgr_L5000_MPF_BBT::BBMgr_L5000_MPF_BBT(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kL5000, kL5000Marks)
{
    ose::dbgprintf("BBMgr_L5000_MPF_BBT: ctor\n");
    m_sig_page_p = nullptr;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_bb_page_p[d] = nullptr;
}

BBMgr_L5000_MPF_BBT::~BBMgr_L5000_MPF_BBT()
{
    if (m_sig_page_p)
        m_api_p->MemFree(m_sig_page_p);
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (m_bb_page_p[d])
            m_api_p->MemFree(m_bb_page_p[d]);
}

void BBMgr_L5000_MPF_BBT::Initialize()
{
    BadBlockMgr::Initialize();
    ose::dbgprintf("BBMgr_L5000_MPF_BBT: Initialize\n");
    // The pages hold four 519-byte chunks and a coded spare run, and one status byte per
    // block in the chunks' odd bytes.
    if (m_dev_word_size * m_page_size != TABLE_MAIN_BYTES || m_dev_word_size * m_spare_sz != TABLE_SPARE_BYTES ||
        m_dev_blocks > TABLE_MAX_BLOCKS || m_dev_blocks < TABLE_CANDIDATES || m_pages_per_blk < 2)
        LayoutRefuse(__LINE__, kSrcFile,
                     "L5000 Multiple Partition style needs pages of 2048 + 64 bytes, two or more per block, and "
                     "4 to 1024 blocks");

    if (!m_sig_page_p) {
        ose::dbgprintf("Write the signature in the 1st page of the last block.\n");
        m_sig_page_p = static_cast<u8*>(HostMemAlloc(m_api_p, PAGE_BYTES, "the signature page", __LINE__, kSrcFile));
        SignaturePageBuild();
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_bb_page_p[d])
            continue;
        m_bb_page_p[d] = static_cast<u8*>(HostMemAlloc(m_api_p, PAGE_BYTES, "the bad block page", __LINE__, kSrcFile));
        BadBlockPageBuild(d);
        ose::dbgprintf("Write the signature in the 2nd page of the last block.\n");
    }

    PartitionSettingsRead();
    // The last block holds the table pages: an image block there would lose its place.
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++)
        if (IsPartitionUsed(i) && m_dwPartitionLength[i] &&
            m_dwPartitionStart[i] + m_dwPartitionLength[i] >= m_dev_blocks) {
            char name[32];
            std::snprintf(name, sizeof name, "SMP Partition %u Length", static_cast<unsigned>(i + 1));
            SettingRefuse(m_api_p, name, __LINE__, kSrcFile);
        }
    SelectionSet();
    BlockRangeSelect(m_dev_blocks - 1, m_dev_blocks);
    m_api_p->SectorSelectCommit();
    BlockMapsGet();
    SpecialBBmarkBuild();
}

void BBMgr_L5000_MPF_BBT::SignaturePageBuild()
{
    u8* page = m_sig_page_p;
    std::memset(page, 0xFF, PAGE_BYTES);
    page[SIGNATURE_ZERO_AT] = 0x00;
    std::memcpy(page + SIGNATURE_AT, kSignature, sizeof kSignature);
    MakeSpare(page);
    if (m_dev_word_size == 2)
        SwapEndianBuff(page, PAGE_BYTES);
}

void BBMgr_L5000_MPF_BBT::BadBlockPageBuild(u32 d)
{
    u8* page = m_bb_page_p[d];
    std::memset(page, 0xFF, PAGE_BYTES);
    std::memcpy(page + BB_SIGNATURE_AT, kSignature, sizeof kSignature);
    for (u32 k = 0; k < m_bb_listed[d]; k++) {
        const u32 b = m_bb_table_p[d][k].bad_blk;
        // Initialize refuses devices past the page's blocks; a listed block off the device
        // has no byte.
        if (b < m_dev_blocks)
            page[CHUNK_STRIDE * (b / BLOCKS_PER_CHUNK) + 2 * (b % BLOCKS_PER_CHUNK) + 1] = STATUS_BAD;
    }
    MakeSpare(page);
    if (m_dev_word_size == 2)
        SwapEndianBuff(page, PAGE_BYTES);
}

void BBMgr_L5000_MPF_BBT::CalculateECC(u8* ecc, const u8* data, u32 length)
{
    SevenByteEcc(data, static_cast<int>(length), ecc);
}

void BBMgr_L5000_MPF_BBT::MakeSpare(u8* page)
{
    ose::dbgprintf("BBMgr_L5000_MPF_BBT: PageDataGet : MakeSpare\n");
    for (u32 c = 0; c < CHUNKS; c++)
        CalculateECC(page + CHUNK_STRIDE * c + CHUNK_DATA, page + CHUNK_STRIDE * c, CHUNK_DATA);
    CalculateECC(page + SPARE_CODED_FIRST + SPARE_CODED_BYTES, page + SPARE_CODED_FIRST, SPARE_CODED_BYTES);
}

void BBMgr_L5000_MPF_BBT::SwapEndianBuff(u8* buffer, u32 n)
{
    // Whole pairs only: an odd last byte stays (a count of 0 would mean a whole page).
    if (n >= 2)
        BBMgr_SwapEndian(buffer, n & ~1u, nullptr, 16);
}

bool BBMgr_L5000_MPF_BBT::BadBlocksReadNotify()
{
    ose::dbgprintf("BBMgr_L5000_MPF_BBT: BadBlocksReadNotify\n");
    m_bUnplacedChecked = false;
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    bool refused = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const u32 n = m_bb_listed[d];
        bool straight = false;
        // Four block numbers in a row, wherever they stand in the list.
        for (u32 k = 0; k < n && !straight; k++) {
            const u32 first = m_bb_table_p[d][k].bad_blk;
            u32 found = 0;
            for (u32 next = 1; next < 4; next++)
                for (u32 j = 0; j < n; j++)
                    if (m_bb_table_p[d][j].bad_blk == first + next) {
                        found++;
                        break;
                    }
            straight = found == 3;
        }
        if (straight && !SocketReject(d, REJECT_EACH, 0, "There are 4 bad blocks straight on SKT %d \n",
                                      static_cast<int>(SocketLabel(d))))
            refused = true;
    }
    if (refused)
        return true;
    MapBlocks();
    return m_bMapReportRefused;
}

void BBMgr_L5000_MPF_BBT::MapBlocks()
{
    ose::dbgprintf("BBMgr_L5000_MPF_BBT: MapBlocks\n");
    PartitionSkipMgr::MapBlocks();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_bb_page_p[d])
            BadBlockPageBuild(d);
        if (!TableBlockMap(d))
            m_bMapReportRefused = true;
    }
}

bool BBMgr_L5000_MPF_BBT::TableBlockMap(u32 d)
{
    u32* map = m_BlockMap_p[d];
    if (!map)
        return true;
    const u32 last = m_dev_blocks - 1;
    u32 table = BB_NO_BLOCK;
    for (u32 k = 0; k < TABLE_CANDIDATES && table == BB_NO_BLOCK; k++)
        if (ListedBadBlocksCount(d, last - k, last - k) == 0)
            table = last - k;
    map[last] = table;
    if (table == BB_NO_BLOCK)
        return SocketReject(d, REJECT_EACH, 0, "There is no block for the bad block table on SKT %d. \n",
                            static_cast<int>(SocketLabel(d)));
    // An image block skipped onto the table's block would be written over.
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++) {
        if (!IsPartitionUsed(i))
            continue;
        for (u32 l = m_dwPartitionStart[i]; l < m_dwPartitionStart[i] + m_dwPartitionLength[i] && l < last; l++)
            if (map[l] == table)
                return SocketReject(d, REJECT_EACH, 0,
                                    "Image block %u takes the bad block table's block %u on SKT %d \n",
                                    static_cast<unsigned>(l), static_cast<unsigned>(table),
                                    static_cast<int>(SocketLabel(d)));
    }
    return true;
}

void BBMgr_L5000_MPF_BBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block != m_dev_blocks - 1 || page > 1 || !m_sig_page_p)
        return;
    // The table pages take the image's place: an image that puts data there would lose it.
    ImageContent::OverwrittenBytesCheck(m_api_p, data[0], m_page_sz_bytes, block, page,
                                        page == 0 ? "the signature page" : "the bad block page", __LINE__, kSrcFile);
    if (page == 0) {
        ose::dbgprintf("BBMgr_L5000_MPF_BBT: PageDataGet : 1st page\n");
        mode = DATA_MODE_GANG;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            data[d] = m_sig_page_p;
    } else {
        ose::dbgprintf("BBMgr_L5000_MPF_BBT: PageDataGet : 2nd page\n");
        mode = DATA_MODE_PER_SOCKET;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            data[d] = m_bb_page_p[d];
    }
}

BB_SCHEME_REGISTER(117, "L5000 Multiple Partition style", BBMgr_L5000_MPF_BBT, BBMgr_L5000_MPF_BBT);
