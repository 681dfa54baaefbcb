// Scheme 184: the sixteen partitions with a U-Boot bad-block table in the last two blocks.
#include "mpf/BBMgr_MPF_Uboot.h"

#include "LM_Phapi.h"
#include "mpf/BbtSignaturePage.h"
#include "mpf/NfcRsEcc.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstring>
#include <new>

namespace {

const char kSrcFile[] = "BBMgr_MPF_Uboot.cpp";
const int SELECTION_PROGRAM = 1;
// The page bytes the mark check compares: a bad block differs from 0xFF at all three.
const u32 kMarkBytes[3] = {512, 517, 2048};
const u8 kSignatureMain[5] = {'B', 'b', 't', '0', 0x00};
const u8 kSignatureMirror[5] = {'1', 't', 'b', 'B', 0x00};
// The table bytes before interleaving, contiguous from main byte 0.
const BBT_PLACEMENT kPlacement = {0, 0, 0, 0, 0};

} // namespace

BadBlockMgr* BBMgr_MPF_Uboot::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MPF_Uboot(BB_SCHEME_ARGS(p), 0);
}

BBMgr_MPF_Uboot::BBMgr_MPF_Uboot(BB_SCHEME_CTOR_PARAMS) : BBMgr_GenericMPF(BB_SCHEME_CTOR_ARGS)
{
    const u32 bytes = m_page_sz_bytes;
    m_blank_page_p = new (std::nothrow) u8[bytes];
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_table_page_p[d] = new (std::nothrow) u8[bytes];
    m_mark_data_p = new (std::nothrow) u16[bytes];
    m_mark_mask_p = new (std::nothrow) u16[bytes];
    m_bb_info_p = new (std::nothrow) u8[m_dev_blocks];
    bool all = m_blank_page_p && m_mark_data_p && m_mark_mask_p && m_bb_info_p;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        all = all && m_table_page_p[d];
    if (!all)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, "Not Enough Available memory.", nullptr);
    std::memset(m_blank_page_p, 0xFF, bytes);
    for (u32 i = 0; i < bytes; i++) {
        m_mark_data_p[i] = 0x00FF;
        m_mark_mask_p[i] = 0x00FF;
    }
    for (u32 at : kMarkBytes)
        if (at < bytes)
            m_mark_mask_p[at] = 0x0000;
    std::memset(m_bb_info_p, 0, m_dev_blocks);
}

BBMgr_MPF_Uboot::~BBMgr_MPF_Uboot()
{
    delete[] m_blank_page_p;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        delete[] m_table_page_p[d];
    delete[] m_mark_data_p;
    delete[] m_mark_mask_p;
    delete[] m_bb_info_p;
}

void BBMgr_MPF_Uboot::Initialize()
{
    BBMgr_GenericMPF::Initialize();
    if (m_dev_blocks / 4 > m_mainarea_sz_bytes)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__,
                                "Bad block manager does not support creating tables larger than 1 page.", nullptr);
    // The page's rearrangement and the mark positions are those of one page geometry.
    if (m_dev_word_size != 1 || m_mainarea_sz_bytes != MAIN_BYTES || m_page_sz_bytes != PAGE_BYTES)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                "The U-Boot table page needs 2048 + 64-byte pages on an 8-bit bus");
    // Both table blocks are programmed, verified and read whatever the partitions say.
    for (u32 b = m_dev_blocks - 2; b < m_dev_blocks; b++) {
        m_api_p->SectorSelectSet(SELECTION_PROGRAM, b, true);
        m_api_p->SectorSelectCommit();
    }
}

void BBMgr_MPF_Uboot::BlockNumTranslate(u32 logical, u32* phys)
{
    if (logical + 2 < m_dev_blocks || logical >= m_dev_blocks) {
        BBMgr_GenericMPF::BlockNumTranslate(logical, phys);
        return;
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        phys[d] = logical;
}

bool BBMgr_MPF_Uboot::BadBlocksReadNotify()
{
    const bool refused = BBMgr_GenericMPF::BadBlocksReadNotify();
    const u32 tableFirst = m_dev_blocks - 2;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        bool rejected = false;
        for (u32 k = 0; list && k < m_bb_listed[d]; k++) {
            const u32 b = list[k].bad_blk;
            if (b + TABLE_AREA_BLOCKS < m_dev_blocks)
                continue;
            static const SOCKET_REJECT kTableArea = {AlgorithmTypes::DEV_OP_BBDETECT, 0, false};
            if (!SocketReject(d, kTableArea, 0, "Device failed due to bad block in table area: skt:%d blkNum:%d",
                              static_cast<int>(d), static_cast<int>(b)))
                return true;
            rejected = true;
            break;
        }
        const u32* map = m_BlockMap_p[d];
        if (rejected || !map || !(ActiveDUTMaskGet() & (1u << d)))
            continue;
        // The partitions' skip never pushes an image block onto a table block.
        for (u32 l = 0; l < tableFirst; l++) {
            if (map[l] < tableFirst || map[l] == BB_NO_BLOCK || !m_api_p->SectorSelectedGet(SELECTION_PROGRAM, l))
                continue;
            if (!SocketReject(d, REJECT_ONCE, 0, "Skt%d: BB table block %d also holds image block %d",
                              static_cast<int>(SocketLabel(d)), static_cast<int>(map[l]), static_cast<int>(l)))
                return true;
            break;
        }
    }
    return refused;
}

// --- Pages ------------------------------------------------------------------------------------

void BBMgr_MPF_Uboot::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block + 2 < m_dev_blocks)
        return;
    // Image data a partition puts on a table block would be lost under the table: only erased
    // bytes may be.
    if (InUsedPartition(block) && data[0])
        ImageContent::OverwrittenBytesCheck(m_api_p, data[0], m_page_sz_bytes, block, page, "the BB table", __LINE__,
                                            kSrcFile);
    if (page != 0) {
        GetBlankPage(mode, data);
        return;
    }
    GetBBTable(m_dev_blocks - block, mode, data);
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        InsertECCInPage(data[d]);
}

void BBMgr_MPF_Uboot::GetBlankPage(DATA_MODE_E& mode, u8** data)
{
    mode = DATA_MODE_GANG;
    data[0] = m_blank_page_p;
}

void BBMgr_MPF_Uboot::GetBBTable(u32 type, DATA_MODE_E& mode, u8** data)
{
    mode = DATA_MODE_PER_SOCKET;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        GenerateBBTable(type, m_table_page_p[d], m_bb_table_p[d], m_bb_listed[d]);
        data[d] = m_table_page_p[d];
    }
}

void BBMgr_MPF_Uboot::GenerateBBTable(u32 type, u8* page, const BB_TABLE_ENTRY* list, u32 count)
{
    std::memset(page, 0xFF, m_page_sz_bytes);
    if (type == TABLE_MAIN || type == TABLE_MIRROR)
        std::memcpy(page + m_mainarea_sz_bytes, type == TABLE_MAIN ? kSignatureMain : kSignatureMirror,
                    sizeof kSignatureMain);
    // The fields stay in the main area.
    for (u32 k = 0; list && k < count; k++)
        BbtSignaturePage::BadBlockMark(kPlacement, page, m_mainarea_sz_bytes, list[k].bad_blk);
}

void BBMgr_MPF_Uboot::InsertECCInPage(u8* page)
{
    u8 work[NFC_RS_DATA_BYTES];
    u8 ecc[NFC_RS_SPARE_BYTES];
    for (u32 i = 0; i < m_mainarea_sz_bytes / 512 && i < SUB_PAGES; i++) {
        PopulateSubPageBuffer(i, page, work);
        calc_ecc(work, ecc);
        CopyECCToPageBuffer(i, page, ecc);
    }
    RearrangePageBuffer(page);
}

void BBMgr_MPF_Uboot::PopulateSubPageBuffer(u32 i, const u8* page, u8* work)
{
    std::memcpy(work, page + 512 * i, 512);
    std::memcpy(work + 512, page + MAIN_BYTES + 16 * i, NFC_RS_DATA_BYTES - 512);
}

void BBMgr_MPF_Uboot::CopyECCToPageBuffer(u32 i, u8* page, const u8* ecc)
{
    std::memcpy(page + MAIN_BYTES + 16 * i + NFC_RS_SPARE_PARITY_AT, ecc + NFC_RS_SPARE_PARITY_AT, NFC_RS_PARITY_BYTES);
}

void BBMgr_MPF_Uboot::RearrangePageBuffer(u8* page)
{
    // From the end backwards: chunk 3 first, so that no main byte is overwritten before it
    // has moved.
    u8 spare[SPARE_BYTES];
    std::memcpy(spare, page + MAIN_BYTES, SPARE_BYTES);
    for (u32 i = SUB_PAGES; i-- > 0;) {
        std::memmove(page + 528 * i, page + 512 * i, 512);
        std::memcpy(page + 528 * i + 512, spare + 16 * i, 16);
    }
}

// --- Bad-block detection ----------------------------------------------------------------------

int BBMgr_MPF_Uboot::BB_QueryStyle()
{
    return BBMARK_PAGECHECK;
}

int BBMgr_MPF_Uboot::BB_InitialHandleBBMark()
{
    std::memset(m_bb_info_p, 0, m_dev_blocks);
    return 1;
}

bool BBMgr_MPF_Uboot::BB_MarkQueryPage(int j, int /*block*/, int& page, u16* compareData, u16* compareMask)
{
    page = j;
    // One entry per bus word of the page, as the algorithm's arrays hold them.
    const u32 words = m_page_size + m_spare_sz < m_page_sz_bytes ? m_page_size + m_spare_sz : m_page_sz_bytes;
    std::memcpy(compareData, m_mark_data_p, sizeof(u16) * words);
    std::memcpy(compareMask, m_mark_mask_p, sizeof(u16) * words);
    return true;
}

u16 BBMgr_MPF_Uboot::BB_MarkAnalyzePageResult(int /*j*/, int block, u16* result)
{
    if (block < 0 || static_cast<u32>(block) >= m_dev_blocks || !result || m_page_sz_bytes <= kMarkBytes[2])
        return 0;
    const u16 v = static_cast<u16>(result[kMarkBytes[0]] & result[kMarkBytes[1]] & result[kMarkBytes[2]]);
    if (v != 0)
        m_bb_info_p[block] = static_cast<u8>(v & 0xFF);
    return 0;
}

int BBMgr_MPF_Uboot::BB_MarkGetNumPages(int /*block*/)
{
    return 1;
}

bool BBMgr_MPF_Uboot::BB_GetBadBlockInfo(u8* info)
{
    if (!info)
        return false;
    std::memcpy(info, m_bb_info_p, m_dev_blocks);
    return true;
}

BB_SCHEME_REGISTER(184, "Multiple Partition Uboot", BBMgr_MPF_Uboot, BBMgr_MPF_Uboot);
