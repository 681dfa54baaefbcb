// Scheme 308: settings-defined partitions with main and mirror table pages.
#include "bbt/BBMgr_SONY_MPF_BBT2.h"

#include "LM_Phapi.h"
#include "mpf/BbtSignaturePage.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char kSrcFile[] = "BBMgr_SONY_MPF_BBT2.cpp";
const char kClass[] = "BBMgr_SONY_MPF_BBT2";

const PARTITION_VARIANT kVariant =
    PartitionSkipVariant(kClass, "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length",
                         PARTITION_SHORT_SKT, kSrcFile, __LINE__);

const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_PER_SPARE_BYTE, 0, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

// Table byte t in chunk t / 512 of 540 bytes; the version before the signature, no byte after
// them checked (the scheme reads no table back).
const BBT_PLACEMENT kPlacement = {512, RsTenByteCode::CHUNK_BYTES - 512, 523, 522, 0};

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;
const int SELECTION_PROGRAM = 1;

} // namespace

BadBlockMgr* BBMgr_SONY_MPF_BBT2::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_SONY_MPF_BBT2(BB_SCHEME_ARGS(p), 0);
}

BBMgr_SONY_MPF_BBT2::BBMgr_SONY_MPF_BBT2(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks)
{
    ose::dbgprintf("BBMgr_SONY_MPF_BBT2: ctor\n");
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_mirror_bbt_page[d] = nullptr;
        m_main_bbt_page[d] = nullptr;
        m_location_mirror[d] = kNoBlock;
        m_location_main[d] = kNoBlock;
    }
    m_mirror_bbt_block = m_dev_blocks - 2;
    m_main_bbt_block = m_dev_blocks - 1;
    std::memset(m_fixed_mirror, 0xFF, sizeof m_fixed_mirror);
    std::memset(m_fixed_main, 0xFF, sizeof m_fixed_main);
}

BBMgr_SONY_MPF_BBT2::~BBMgr_SONY_MPF_BBT2()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        delete[] m_mirror_bbt_page[d];
        delete[] m_main_bbt_page[d];
        m_mirror_bbt_page[d] = nullptr;
        m_main_bbt_page[d] = nullptr;
    }
}

void BBMgr_SONY_MPF_BBT2::Initialize()
{
    BadBlockMgr::Initialize();
    ose::dbgprintf("BBMgr_SONY_MPF_BBT2: Initialize\n");
    // Three chunks of 540 bytes hold 6144 blocks: a larger device, or a page too small for its
    // chunks, has no table.
    const u32 needed = PageBytesNeeded(m_dev_blocks);
    if (m_dev_blocks > TABLE_MAX_BLOCKS || m_dev_blocks < 2 || m_page_sz_bytes < needed)
        LayoutRefuse(__LINE__, kSrcFile,
                     "SONY Multiple Partition style needs pages of at least %u bytes and 2 to %u blocks, not %u bytes "
                     "and %u blocks",
                     static_cast<unsigned>(needed), static_cast<unsigned>(TABLE_MAX_BLOCKS),
                     static_cast<unsigned>(m_page_sz_bytes), static_cast<unsigned>(m_dev_blocks));

    FixedBytesMake(BbtSignaturePage::COPY_MIRROR, m_fixed_mirror);
    FixedBytesMake(BbtSignaturePage::COPY_MAIN, m_fixed_main);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_mirror_bbt_page[d])
            m_mirror_bbt_page[d] = new (std::nothrow) u8[m_page_sz_bytes];
        if (!m_main_bbt_page[d])
            m_main_bbt_page[d] = new (std::nothrow) u8[m_page_sz_bytes];
        if (!m_mirror_bbt_page[d] || !m_main_bbt_page[d])
            MemoryRefuse(m_api_p, "the BB table pages", __LINE__, kSrcFile);
        TablePagesReset(d);
    }

    PartitionSettingsRead();
    TableBlocksOutsideImageCheck();
    SelectionSet();
    m_mirror_bbt_block = m_dev_blocks - 2;
    m_main_bbt_block = m_dev_blocks - 1;
    m_api_p->SectorSelectSet(SELECTION_PROGRAM, m_mirror_bbt_block, true);
    m_api_p->SectorSelectSet(SELECTION_PROGRAM, m_main_bbt_block, true);
    m_api_p->SectorSelectCommit();
    BlockMapsGet();
    SpecialBBmarkBuild();
}

void BBMgr_SONY_MPF_BBT2::TableBlocksOutsideImageCheck()
{
    // The table pages take the place of the two blocks: image data there would be lost.
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++) {
        if (!IsPartitionUsed(i))
            continue;
        const u64 dataEnd = static_cast<u64>(m_dwPartitionStart[i]) + m_dwPartitionLength[i];
        if (dataEnd > m_dev_blocks - 2) {
            char name[48];
            std::snprintf(name, sizeof name, kVariant.lengthName, static_cast<int>(i + 1));
            SettingRefuse(m_api_p, name, __LINE__, kSrcFile);
        }
    }
}

void BBMgr_SONY_MPF_BBT2::FixedBytesMake(BbtSignaturePage::COPY_E copy, u8* fixed)
{
    // The eight bytes at 522 .. 529 are the last eight of a block of 512, the rest erased.
    u8 block[MESSAGE_BYTES];
    std::memset(block, 0xFF, sizeof block);
    u8* tail = block + sizeof block - 8;
    const BBT_PLACEMENT shifted = {0, 0, kPlacement.signatureAt - FIXED_AT, kPlacement.versionAt - FIXED_AT, 0};
    BbtSignaturePage::SignatureWrite(shifted, tail, 8, copy);
    std::memcpy(fixed, tail, 8);
    CalculateECC(fixed + 8, block, MESSAGE_BYTES);
}

void BBMgr_SONY_MPF_BBT2::TablePagesReset(u32 d)
{
    for (int copy = 0; copy < 2; copy++) {
        u8* page = copy ? m_main_bbt_page[d] : m_mirror_bbt_page[d];
        if (!page)
            continue;
        std::memset(page, 0xFF, m_page_sz_bytes);
        if (static_cast<u32>(FIXED_AT + FIXED_BYTES) <= m_page_sz_bytes)
            std::memcpy(page + FIXED_AT, copy ? m_fixed_main : m_fixed_mirror, FIXED_BYTES);
    }
}

bool BBMgr_SONY_MPF_BBT2::BadBlocksReadNotify()
{
    ose::dbgprintf("BBMgr_SONY_MPF_BBT2: BadBlocksReadNotify\n");
    return PartitionSkipMgr::BadBlocksReadNotify();
}

void BBMgr_SONY_MPF_BBT2::MapBlocks()
{
    ose::dbgprintf("BBMgr_SONY_MPF_BBT2: MapBlocks\n");
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        TablePagesReset(d);
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        for (u32 k = 0; list && k < m_bb_listed[d]; k++) {
            const u32 b = list[k].bad_blk;
            if (b >= TABLE_MAX_BLOCKS)
                m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                        "Can't find the location of Bad Block Marking in Bad Block Table. It would be "
                                        "exceeded the range.");
            BbtSignaturePage::BadBlockMark(kPlacement, m_mirror_bbt_page[d], m_page_sz_bytes, b);
            BbtSignaturePage::BadBlockMark(kPlacement, m_main_bbt_page[d], m_page_sz_bytes, b);
        }
        MakeSpare(m_mirror_bbt_page[d]);
        MakeSpare(m_main_bbt_page[d]);
        // The pages reach a 16-bit device in its byte order, codes included.
        if (m_dev_word_size == 2) {
            SwapEndianBuff(m_mirror_bbt_page[d], m_page_sz_bytes);
            SwapEndianBuff(m_main_bbt_page[d], m_page_sz_bytes);
        }
    }
    PartitionSkipMgr::MapBlocks();
    ose::dbgprintf("Searching physical location of main,mirror BBT\n");
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (!TableLocationsFind(d) || !TableCollisionCheck(d))
            m_bMapReportRefused = true;
}

bool BBMgr_SONY_MPF_BBT2::TableLocationsFind(u32 d)
{
    // From the device's last block down past the bad blocks at the end of the list (it is in
    // ascending order): the main table, then the mirror below it.
    const BB_TABLE_ENTRY* list = m_bb_table_p[d];
    u32 k = list ? m_bb_listed[d] : 0;
    u32 found[2] = {kNoBlock, kNoBlock};
    s64 below = m_dev_blocks; // the copy goes below this block
    for (int copy = 0; copy < 2; copy++) {
        s64 c = below - 1;
        for (; c >= 0; c--) {
            while (k > 0 && static_cast<s64>(list[k - 1].bad_blk) > c)
                k--;
            if (k == 0 || static_cast<s64>(list[k - 1].bad_blk) != c)
                break;
        }
        if (c < 0)
            break; // no good block left below
        found[copy] = static_cast<u32>(c);
        below = c;
        ose::dbgprintf(copy == 0 ? "FindmainBBT::m_location_main\n" : "FindmainBBT::m_location_mirror\n");
    }
    m_location_main[d] = found[0];
    m_location_mirror[d] = found[1];
    if (found[1] != kNoBlock || !(ActiveDUTMaskGet() & (1u << d)))
        return true;
    return SocketReject(d, REJECT_ONCE, 0, "Skt%d: no good blocks left for the BB tables",
                        static_cast<int>(SocketLabel(d)));
}

bool BBMgr_SONY_MPF_BBT2::TableCollisionCheck(u32 d)
{
    const u32* map = m_BlockMap_p[d];
    if (!map || !(ActiveDUTMaskGet() & (1u << d)) || SocketRejected(d))
        return true;
    for (u32 l = 0; l < m_mirror_bbt_block; l++) {
        const u32 p = map[l];
        if (p == kNoBlock || (p != m_location_main[d] && p != m_location_mirror[d]) ||
            !m_api_p->SectorSelectedGet(SELECTION_PROGRAM, l))
            continue;
        return SocketReject(d, REJECT_ONCE, 0, "Skt%d: BB table block %d also holds image block %d",
                            static_cast<int>(SocketLabel(d)), static_cast<int>(p), static_cast<int>(l));
    }
    return true;
}

void BBMgr_SONY_MPF_BBT2::BlockNumTranslate(u32 logical, u32* phys)
{
    if (logical == m_main_bbt_block || logical == m_mirror_bbt_block) {
        const u32* at = logical == m_main_bbt_block ? m_location_main : m_location_mirror;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = at[d];
        return;
    }
    PartitionSkipMgr::BlockNumTranslate(logical, phys);
}

void BBMgr_SONY_MPF_BBT2::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block != m_main_bbt_block && block != m_mirror_bbt_block)
        return;
    // The table pages take the image's place in these blocks: image data there would be lost.
    if (!ImageContent::TableBlockPage(m_api_p, data, m_page_sz_bytes, block, page, __LINE__, kSrcFile))
        return;
    mode = DATA_MODE_PER_SOCKET;
    u8* const* pages = block == m_main_bbt_block ? m_main_bbt_page : m_mirror_bbt_page;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        data[d] = pages[d];
}

void BBMgr_SONY_MPF_BBT2::MakeSpare(u8* page)
{
    RsTenByteCode::MakeSpare(page, m_page_sz_bytes, m_dev_blocks);
}

void BBMgr_SONY_MPF_BBT2::SwapEndianBuff(u8* buffer, u32 bytes)
{
    BBMgr_SwapEndian(buffer, bytes & ~1u, nullptr, 16);
}

BB_SCHEME_REGISTER(308, "SONY Multiple Partition style", BBMgr_SONY_MPF_BBT2, BBMgr_SONY_MPF_BBT2);
