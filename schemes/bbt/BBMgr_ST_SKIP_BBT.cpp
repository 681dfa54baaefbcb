// Scheme 285: the whole-device skip with main and mirror table blocks at the device end.
#include "bbt/BBMgr_ST_SKIP_BBT.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "bbt/Bch1kPageLayout.h"
#include "platform/ose.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstring>
#include <new>

namespace {

const char kSrcFile[] = "BBMgr_ST_SKIP_BBT.cpp";
const char kMallocFailed[] = "Malloc is not successful.";

const u8 kMainMark[4] = {'B', 'b', 't', '0'};
const u8 kMirrorMark[4] = {'1', 't', 'b', 'B'};
const char kTool[] = "STMicroelectronics U-Boot (stm24_0120)";

// The signature pages' codes as the devices in the field carry them (peers compare them
// byte for byte): the upper four bits of byte 1055 of the main page and of byte 2111 of
// both pages are set.
const u8 kMainCode0[32] = {0x00, 0x72, 0xDB, 0x19, 0x57, 0xC4, 0x5A, 0xEA, 0x2C, 0x4A, 0x2D,
                           0x64, 0xF0, 0x28, 0xFA, 0xB5, 0x1E, 0x24, 0x90, 0xB6, 0x57, 0x51,
                           0xF8, 0xDF, 0x42, 0x90, 0x1A, 0xBB, 0x5D, 0x55, 0xAB, 0x59};
const u8 kMirrorCode0[32] = {0x71, 0xDF, 0x01, 0x22, 0xB0, 0xE5, 0x80, 0x95, 0x65, 0x7B, 0x4A,
                             0x5A, 0xA8, 0x9D, 0x02, 0x53, 0xDD, 0x5A, 0xAF, 0x70, 0xC3, 0xA5,
                             0x35, 0x3D, 0x76, 0x12, 0x17, 0x07, 0x28, 0x04, 0xCD, 0x05};
const u8 kCode1[32] = {0x4E, 0x58, 0x0C, 0x7D, 0x69, 0x8F, 0x04, 0x46, 0x3C, 0x7C, 0xC2,
                       0x8E, 0x2A, 0x3E, 0xE1, 0xBA, 0xEF, 0x92, 0xDD, 0xEC, 0xE5, 0x65,
                       0x8C, 0xC8, 0x8E, 0xF1, 0x65, 0xC0, 0x03, 0x33, 0xD9, 0x30};


} // namespace

BadBlockMgr* BBMgr_ST_SKIP_BBT::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_ST_SKIP_BBT(BB_SCHEME_ARGS(params), 0);
}

BBMgr_ST_SKIP_BBT::BBMgr_ST_SKIP_BBT(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_Skip(BB_SCHEME_CTOR_ARGS), m_TableBBInfo_p(nullptr), m_bBBT_mirror_sig(nullptr), m_bBBT_main_sig(nullptr),
      m_mirror_bbt_block(0), m_main_bbt_block(0)
{
    ose::dbgprintf("BBMgr_ST_SKIP_BBT: ctor\n");
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_BbtReadPage_p[d] = nullptr;
        m_BbtPage_p[d] = nullptr;
        m_BlockMap_p[d] = nullptr;
        m_FoundTableInDevice[d] = false;
        m_location_main[d] = m_location_mirror[d] = BB_NO_BLOCK;
    }
}

BBMgr_ST_SKIP_BBT::~BBMgr_ST_SKIP_BBT()
{
    ose::dbgprintf("BBMgr_ST_SKIP_BBT: dtor\n");
    delete[] m_bBBT_main_sig;
    delete[] m_bBBT_mirror_sig;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        delete[] m_BbtPage_p[d];
        if (m_BbtReadPage_p[d])
            m_api_p->MemFree(m_BbtReadPage_p[d]);
    }
    if (m_TableBBInfo_p)
        m_api_p->MemFree(m_TableBBInfo_p);
    BlockMapsFree(m_BlockMap_p);
}

void BBMgr_ST_SKIP_BBT::SignaturePageBuild(u8* page, bool main)
{
    std::memset(page, 0xFF, PAGE_BYTES);
    std::memcpy(page, main ? kMainMark : kMirrorMark, sizeof kMainMark);
    page[4] = 0x01;
    std::memset(page + 8, 0x10, 8);
    std::memset(page + 16, 0x20, 4);
    std::memcpy(page + 20, kTool, sizeof kTool); // with its terminating zero at byte 58
    std::memcpy(page + 1024, main ? kMainCode0 : kMirrorCode0, sizeof kMainCode0);
    std::memcpy(page + 2080, kCode1, sizeof kCode1);
}

u8* BBMgr_ST_SKIP_BBT::HostBytes(u32 bytes, u16 line)
{
    void* p = m_api_p->MemAlloc(bytes);
    if (!p)
        m_api_p->ExceptionRaise(ERR_SETTING, line, kSrcFile, kMallocFailed);
    return static_cast<u8*>(p);
}

void BBMgr_ST_SKIP_BBT::Initialize()
{
    BadBlockMgr::Initialize();
    ose::dbgprintf("BBMgr_ST_SKIP_BBT: Initialize\n");
    // The table and signature pages are laid out for x8 pages of 2048 + 64 bytes, the table
    // of every block in the first 1 KB sector, both tables in the last four blocks.
    if (m_dev_word_size != 1 || m_mainarea_sz_bytes != MAIN_BYTES || m_total_page_sz_bytes < PAGE_BYTES ||
        m_page_sz_bytes < PAGE_BYTES ||
        m_pages_per_blk < 2)
        LayoutRefuse(__LINE__, kSrcFile, "ST Skip Bad Blocks needs x8 pages of 2048 + 64 bytes");
    if (m_dev_blocks / 4 > Bch1kPageLayout::SECTOR_BYTES || m_dev_blocks < TABLE_AREA)
        LayoutRefuse(__LINE__, kSrcFile, "ST Skip Bad Blocks needs 4 to %u blocks",
                     static_cast<unsigned>(4 * Bch1kPageLayout::SECTOR_BYTES));
    if (m_blk_bad_max < 2 || m_blk_bad_max >= m_dev_blocks)
        LayoutRefuse(__LINE__, kSrcFile, "ST Skip Bad Blocks needs 2 to %u bad blocks a device may have",
                     static_cast<unsigned>(m_dev_blocks - 1));
    if (!m_bBBT_main_sig) {
        ose::dbgprintf("BBMgr_ST_SKIP_BBT::Initialize->m_bBBT_main_sig\n");
        m_bBBT_main_sig = new (std::nothrow) u8[m_page_sz_bytes];
        if (!m_bBBT_main_sig)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, kMallocFailed);
        std::memset(m_bBBT_main_sig, 0xFF, m_page_sz_bytes);
        SignaturePageBuild(m_bBBT_main_sig, true);
    }
    if (!m_bBBT_mirror_sig) {
        ose::dbgprintf("BBMgr_ST_SKIP_BBT::Initialize->m_bBBT_mirror_sig\n");
        m_bBBT_mirror_sig = new (std::nothrow) u8[m_page_sz_bytes];
        if (!m_bBBT_mirror_sig)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, kMallocFailed);
        std::memset(m_bBBT_mirror_sig, 0xFF, m_page_sz_bytes);
        SignaturePageBuild(m_bBBT_mirror_sig, false);
    }
    if (!m_TableBBInfo_p)
        m_TableBBInfo_p = HostBytes(m_dev_blocks, __LINE__);
    std::memset(m_TableBBInfo_p, 0, m_dev_blocks);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_BbtPage_p[d]) {
            m_BbtPage_p[d] = new (std::nothrow) u8[m_page_sz_bytes];
            if (!m_BbtPage_p[d])
                m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, kMallocFailed);
        }
        std::memset(m_BbtPage_p[d], 0xFF, m_page_sz_bytes);
        if (!m_BbtReadPage_p[d])
            m_BbtReadPage_p[d] = HostBytes(m_page_sz_bytes, __LINE__);
        m_FoundTableInDevice[d] = false;
    }
    BlockMapsAlloc(m_BlockMap_p, __LINE__, kSrcFile);
    m_mirror_bbt_block = m_dev_blocks - m_blk_bad_max;
    m_main_bbt_block = m_mirror_bbt_block + 1;
    m_api_p->SectorSelectSet(1, m_mirror_bbt_block, true);
    m_api_p->SectorSelectSet(1, m_main_bbt_block, true);
    m_api_p->SectorSelectCommit();
}

u32 BBMgr_ST_SKIP_BBT::NumBlocksProgGet()
{
    const u32 blocks = m_dev_blocks - m_blk_bad_max + 2;
    return m_img_blocks < blocks ? m_img_blocks : blocks;
}

u32 BBMgr_ST_SKIP_BBT::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_ST_SKIP_BBT::BlockNumTranslate(u32 logical, u32* phys, u32 /*startBlock*/)
{
    if (logical == m_main_bbt_block) {
        std::memcpy(phys, m_location_main, sizeof m_location_main);
        return;
    }
    if (logical == m_mirror_bbt_block) {
        std::memcpy(phys, m_location_mirror, sizeof m_location_mirror);
        return;
    }
    BlockMapsLookup(m_BlockMap_p, logical, phys);
}

void BBMgr_ST_SKIP_BBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    const bool table = block == m_main_bbt_block || block == m_mirror_bbt_block;
    mode = DATA_MODE_GANG;
    data[0] = nullptr;
    // A table block past the image's end has no image bytes.
    if (!table || block < m_img_blocks)
        BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_GANG;
    if (!table)
        return;
    // The image's own bytes of a table block give way to the table: they must be erased ones.
    if (data[0])
        ImageContent::OverwrittenBytesCheck(m_api_p, data[0], m_page_sz_bytes, block, page, "the bad-block table",
                                            __LINE__, kSrcFile);
    if (page == 0) {
        mode = DATA_MODE_PER_SOCKET;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            data[d] = m_BbtPage_p[d];
    } else if (page == m_pages_per_blk - 1) {
        mode = DATA_MODE_PER_SOCKET;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            data[d] = block == m_main_bbt_block ? m_bBBT_main_sig : m_bBBT_mirror_sig;
    } else {
        data[0] = nullptr;
    }
}

bool BBMgr_ST_SKIP_BBT::BadBlocksReadNotify()
{
    ose::dbgprintf("BBMgr_ST_SKIP_BBT: BadBlocksReadNotify\n");
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_bb_table_p[d] || ListedBadBlocksCount(d, m_dev_blocks - TABLE_AREA, m_dev_blocks - 1) <= TABLE_AREA_BAD_MAX)
            continue;
        if (!SocketReject(d, REJECT_EACH, 0, "Can't find the block for bad block table in the last 4 blocks on SKT %d. \n",
                          static_cast<int>(SocketNumChange(d + 1))))
            return true;
    }
    ose::dbgprintf("BBMgr_ST_SKIP_BBT: BadBlocksReadNotify::MapBlocks\n");
    MapBlocks();
    return false;
}

void BBMgr_ST_SKIP_BBT::MapBlocks()
{
    ose::dbgprintf("BBMgr_ST_SKIP_BBT::MapBlocks\n");
    const u32 imageBlocks = m_img_blocks < m_mirror_bbt_block ? m_img_blocks : m_mirror_bbt_block;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* page = m_BbtPage_p[d];
        std::memset(page, 0xFF, m_page_sz_bytes);
        for (u32 k = 0; m_bb_table_p[d] && k < m_bb_listed[d]; k++) {
            const u32 b = m_bb_table_p[d][k].bad_blk;
            if (b >= m_dev_blocks)
                continue;
            page[b / 4] = static_cast<u8>(page[b / 4] & ~(3u << (2 * (b % 4))));
            ose::dbgprintf("MapBlocks::Make BBT::Find bad block #%d on socket %d***\n", static_cast<int>(b),
                           static_cast<int>(4 - d));
        }
        MakeSpare(d);
        // Main: the highest block not listed bad; mirror: the next one below it.
        m_location_main[d] = m_location_mirror[d] = BB_NO_BLOCK;
        BlockMapClear(m_BlockMap_p[d]);
        if (!m_bb_table_p[d] || SocketRejected(d))
            continue;
        for (u32 b = m_dev_blocks; b-- > 0;) {
            if (ListedBadBlocksCount(d, b, b) != 0)
                continue;
            if (m_location_main[d] == BB_NO_BLOCK) {
                m_location_main[d] = b;
                ose::dbgprintf("Find mainBBT == true,m_location_main:%d\n", static_cast<int>(b));
            } else {
                m_location_mirror[d] = b;
                ose::dbgprintf("Find mirrorBBT == true,m_location_mirror:%d\n", static_cast<int>(b));
                break;
            }
        }
        if (imageBlocks)
            SkipWalk(d, 0, imageBlocks - 1, 0, m_BlockMap_p[d]);
        // An image block on or above the mirror table would be overwritten by a table (or put
        // past the device): that socket fails.
        for (u32 k = 0; k < imageBlocks; k++) {
            const u32 place = m_BlockMap_p[d][k];
            if (place != BB_NO_BLOCK && place < m_location_mirror[d])
                continue;
            SocketReject(d, REJECT_ONCE, 0, "Skt%d: image block %u reaches the bad block table blocks",
                         static_cast<int>(SocketLabel(d)), static_cast<unsigned>(k));
            BlockMapClear(m_BlockMap_p[d]);
            m_location_main[d] = m_location_mirror[d] = BB_NO_BLOCK;
            break;
        }
    }
}

void BBMgr_ST_SKIP_BBT::MakeSpare(u32 dut)
{
    ose::dbgprintf("BBMgr_ST_SKIP_BBT::MakeSpare\n");
    ose::dbgprintf("BBMgr_ST_SKIP_BBT::CalculateECC\n");
    Bch1kPageLayout::Build(m_BbtPage_p[dut]);
}

// Both tables go ahead of the image, the main one first: the mirror's logical block lies past
// a small image, which the main pass does not reach.
u32 BBMgr_ST_SKIP_BBT::GetNumBlocksPreProg() { return 2; }

u32 BBMgr_ST_SKIP_BBT::GetPreProgBlock(u32 index, u32* phys)
{
    if (index > 1)
        return NO_PRE_PROG_BLOCK;
    const u32 logical = index == 0 ? m_main_bbt_block : m_mirror_bbt_block;
    BlockNumTranslate(logical, phys, 0);
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        ose::dbgprintf("AFTER chipblocks[%d]=%d \t", static_cast<int>(d), static_cast<int>(phys[d]));
    ose::dbgprintf("\n");
    EventLinePost("PreProgram (BB-table) Block # %d ", static_cast<int>(m_dev_blocks - 1 - index));
    return logical;
}

int BBMgr_ST_SKIP_BBT::BB_QueryStyle() { return BBMARK_TABLE; }

int BBMgr_ST_SKIP_BBT::BB_TableGetNumPages() { return TABLE_PAGES_READ; }

int BBMgr_ST_SKIP_BBT::BB_InitialHandleBBMark()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_FoundTableInDevice[d] = false;
    if (m_TableBBInfo_p)
        std::memset(m_TableBBInfo_p, 0, m_dev_blocks);
    return 1;
}

bool BBMgr_ST_SKIP_BBT::BB_TableQueryPage(int index, int& block, int& page)
{
    block = static_cast<int>(m_dev_blocks) - 1 - index / 2;
    page = index % 2 == 0 ? 0 : static_cast<int>(m_pages_per_blk) - 1;
    return true;
}

bool BBMgr_ST_SKIP_BBT::BB_TableAnalyzeResult(int index, u16** pages)
{
    if (index == 0)
        BB_InitialHandleBBMark();
    if (!m_TableBBInfo_p || !pages)
        return true;
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!(active & (1u << d)) || m_FoundTableInDevice[d] || !pages[d] || !m_BbtReadPage_p[d])
            continue;
        u8* bytes = m_BbtReadPage_p[d];
        // One byte per bus word on x8.
        for (u32 i = 0; i < m_total_page_sz_bytes && i < m_page_sz_bytes; i++)
            bytes[i] = static_cast<u8>(pages[d][i]);
        const u8 bit = static_cast<u8>(1u << d);
        if (index % 2 == 0) {
            for (u32 q = 0; q < m_dev_blocks / 4; q++) {
                if (bytes[q] == 0xFF)
                    continue;
                for (u32 j = 0; j < 4; j++)
                    if (((bytes[q] >> (2 * j)) & 3u) == 0)
                        m_TableBBInfo_p[4 * q + j] |= bit;
            }
        } else if (std::memcmp(bytes, kMainMark, sizeof kMainMark) == 0 && bytes[4] == 0x01 && bytes[5] == 0xFF) {
            m_FoundTableInDevice[d] = true;
        } else {
            for (u32 b = 0; b < m_dev_blocks; b++)
                m_TableBBInfo_p[b] = static_cast<u8>(m_TableBBInfo_p[b] & ~bit);
        }
    }
    return true;
}

bool BBMgr_ST_SKIP_BBT::BB_GetBadBlockInfo(u8* info)
{
    ose::dbgprintf("BBMgr_ST_SKIP_BBT::BB_GetBadBlockInfo\n");
    const u16 active = ActiveDUTMaskGet();
    u8 fresh = 0, again = 0;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!(active & (1u << d))) {
            ose::dbgprintf("Socket %d is not active !\n", static_cast<int>(4 - d));
            continue;
        }
        if (m_FoundTableInDevice[d]) {
            again = static_cast<u8>(again | 1u << d);
            ose::dbgprintf("m_FoundTableInDevice[%d] == true -- Dut#%d has the signature, it's Re-PROGRAM.\n",
                           static_cast<int>(d), static_cast<int>(4 - d));
        } else {
            fresh = static_cast<u8>(fresh | 1u << d);
            ose::dbgprintf("m_FoundTableInDevice[%d] == false -- Dut#%d doesn't have the signature, it's NEW.\n",
                           static_cast<int>(d), static_cast<int>(4 - d));
        }
    }
    if (!fresh) {
        if (!info || !m_TableBBInfo_p)
            return false;
        std::memcpy(info, m_TableBBInfo_p, m_dev_blocks);
        return true;
    }
    if (!again)
        return false;
    ose::dbgprintf("The devices are mixed.\n");
    EventLinePost("BYTE %d will to disable re-program ones\n", static_cast<int>(again));
    if (!m_api_p->SocketFailReport(AlgorithmTypes::DEV_OP_PROGRAM, again, 0, 1))
        ose::dbgprintf("Exception\n ");
    return false;
}

BB_SCHEME_REGISTER(285, "ST Skip Bad Blocks", BBMgr_ST_SKIP_BBT, BBMgr_ST_SKIP_BBT);
