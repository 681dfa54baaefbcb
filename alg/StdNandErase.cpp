// The standard NAND algorithm: the erase of a job (the whole device, or block by block through
// the scheme), the scheme's blocks written and verified ahead of the main program pass, the
// free-page tables of the free-page skip settings, and the one-page image description built
// for scheme pages while the image streams from storage.
#include "StdNand.h"
#include "DeviceFlags.h"
#include "StdNandBlockWalk.h"

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/ose.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kSrcFile[] = "StdNandErase.cpp";

const u8 CMD_ERASE = 0x60;
const u8 CMD_ERASE_CONFIRM = 0xD0;
const u8 CMD_STATUS = 0x70;

const u16 STATUS_NOT_PROTECTED = 0x80;
const u16 STATUS_FAIL = 0x01;
const u8 DUT_BITS = 0x0F;

const u32 COMMAND_IDLE_LOOPS = 10;
const u32 ERASE_POLL_IDLE_LOOPS = 100;

const int SOCKET_ACTIVE = 1;
const int SOCKET_PAUSED = 4;
const int ERASE_LIST = 0;
const int PROGRAM_LIST = 1;
const int PARAM_IMAGE_SIZE = 18;

const u8 PSEUDO_MARKER = 0xDE;
const u32 PSEUDO_MARKER_RUN = 8; // this many marker bytes left at an end: the scheme filled nothing there

} // namespace

using stdnand_walk::CommandCycle;
using stdnand_walk::DieBlocks;
using stdnand_walk::DieCount;

// --- Erase ------------------------------------------------------------------------------------

// A device that is not reset after each block's erase is reset once at the end; false when
// that reset fails.
static bool EraseEndReset(StdNand& alg)
{
    return !(alg.GetDevParms()->DevFlags2 & FLAGS2_NO_RESET_AFTER_ERASE) || alg.ResetDevice() == 0;
}

int StdNand::EraseBlock(u32 logical, u32* dieBlock, u32* /*phys*/)
{
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
    if (BlkAddSet(CMD_ERASE, false, logical, dieBlock, 0, static_cast<int>(m_read_timeout), true) != 0)
        return OP_RESULT_ERASE_FAIL;
    CommandCycle(m_nand_api_p, CMD_ERASE_CONFIRM);
    platform::IdleLoop(COMMAND_IDLE_LOOPS);
    CommandCycle(m_nand_api_p, CMD_STATUS);

    // Ready, not write protected and passed; each read names the sockets that are not.
    const u16 expected = static_cast<u16>(m_ReadyBit | STATUS_NOT_PROTECTED);
    platform::Wr(m_FlashProgAPI_p->IoAddr2Get(), expected);
    platform::Wr(m_FlashProgAPI_p->IoAddr3Get(), static_cast<u16>(~(m_ReadyBit | STATUS_NOT_PROTECTED | STATUS_FAIL)));
    u8 failing = 0;
    for (u32 i = 0; i < m_DevParms_p->ErasePolls; ++i) {
        if (i > 0)
            platform::IdleLoop(ERASE_POLL_IDLE_LOOPS);
        failing = static_cast<u8>(platform::Rd(m_nand_api_p->m_GangSkt_p) & DUT_BITS);
        if (failing == 0)
            break;
    }

    int result = OP_RESULT_OK;
    if (failing != 0) {
        ose::dbgprintf("StdNand::EraseBlock(): Erase fail on logblock = #%d, die blocks num: DUT1=#%d, DUT2=#%d, "
                       "DUT3=#%d, DUT4=#%d\n",
                       static_cast<int>(logical), static_cast<int>(dieBlock[0]), static_cast<int>(dieBlock[1]),
                       static_cast<int>(dieBlock[2]), static_cast<int>(dieBlock[3]));
        if (!MisCompare(DEV_OP_ERASE, failing, DeviceAddrCompute(logical, 0), expected))
            return OP_RESULT_ERASE_FAIL;
    }
    if (!(m_DevParms_p->DevFlags2 & FLAGS2_NO_RESET_AFTER_ERASE) && ResetDie() != 0)
        result = OP_RESULT_ERASE_FAIL;
    return result;
}

AlgorithmTypes::OP_RESULT_E StdNand::EraseFullDevice()
{
    ose::dbgprintf("StdNand::EraseFullDevice()\n");
    const u32 n = m_bb_mgr_p->NumBlocksProgGet();
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);
    OP_RESULT_E result = OP_RESULT_OK;

    const u32 dies = DieCount(m_DevParms_p);
    for (u32 d = 0; d < dies && result == OP_RESULT_OK; ++d) {
        SwitchToDie(d, nullptr);
        u32 first, last;
        if (!DieBlocks(m_DieInfo_p, d, m_DevBlocks, &first, &last))
            continue;
        for (u32 b = first; b <= last && result == OP_RESULT_OK; ++b) {
            // Blocks past the scheme's range are erased whatever the host selected.
            if (b < n && !m_FlashProgAPI_p->SectorSelectedGet(ERASE_LIST, static_cast<u32>(b + m_SectorBase)))
                continue;
            if (m_FlashProgAPI_p->SysEvtPoll() != 0) {
                result = OP_RESULT_STOPPED;
                break;
            }
            // Under a scheme the factory bad blocks keep their marks: their sockets sit the
            // block out.
            bool tookOut[NUM_DUTS] = {};
            bool anyOut = false;
            if (m_BBSchemeID != 0) {
                for (int i = 0; i < NUM_DUTS; ++i) {
                    if (!IsBlockBad(static_cast<u32>(i), b))
                        continue;
                    const int s = static_cast<int>(BadBlockMgr::SocketNumChange(static_cast<u32>(i + 1)));
                    if (m_FlashProgAPI_p->SocketStateGet(s) == SOCKET_ACTIVE) {
                        m_FlashProgAPI_p->SocketStateSet(SOCKET_PAUSED, s);
                        tookOut[i] = true;
                        anyOut = true;
                    }
                }
            }
            u32 dieBlock[NUM_DUTS];
            BlockNumTranslate(b, nullptr, dieBlock, nullptr);
            u32 phys[NUM_DUTS] = {b, b, b, b};
            if (EraseBlock(b, dieBlock, phys) != 0 && !anyOut)
                result = OP_RESULT_ERASE_FAIL;
            for (int i = 0; i < NUM_DUTS; ++i)
                if (tookOut[i])
                    m_FlashProgAPI_p->SocketStateSet(
                        SOCKET_ACTIVE, static_cast<int>(BadBlockMgr::SocketNumChange(static_cast<u32>(i + 1))));
        }
    }
    if (!EraseEndReset(*this))
        result = OP_RESULT_ERASE_FAIL;
    SwitchToDie(0, nullptr);
    return result;
}

AlgorithmTypes::OP_RESULT_E StdNand::EraseUsingBBM()
{
    ose::dbgprintf("StdNand::EraseUsingBBM()\n");
    const u32 n = m_bb_mgr_p->NumBlocksProgGet();
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
    OP_RESULT_E result = OP_RESULT_OK;

    const u32 dies = DieCount(m_DevParms_p);
    for (u32 L = 0; L < n && result == OP_RESULT_OK; ++L) {
        if (!m_FlashProgAPI_p->SectorSelectedGet(ERASE_LIST, static_cast<u32>(L + m_SectorBase)))
            continue;
        if (m_FlashProgAPI_p->SysEvtPoll() != 0) {
            result = OP_RESULT_STOPPED;
            break;
        }
        u32 phys[NUM_DUTS], dieBlock[NUM_DUTS], dieOfDut[NUM_DUTS];
        BlockNumTranslate(L, phys, dieBlock, dieOfDut);
        for (u32 d = 0; d < dies && result == OP_RESULT_OK; ++d)
            if (CheckDieExist(d, dieOfDut) && SwitchToDie(d, dieOfDut) && EraseBlock(L, dieBlock, phys) != 0)
                result = OP_RESULT_ERASE_FAIL;
        // Sockets that sat this block out (another die, or no place for it) come back.
        if (m_PausedDutMask != 0)
            SetDutsState(0xFF);
    }
    if (!EraseEndReset(*this))
        result = OP_RESULT_ERASE_FAIL;
    return result;
}

// --- Pre-programming --------------------------------------------------------------------------

// Where logical block L lies in the image: its sector's first byte address and its length; a
// block the sector table does not describe has length 0.
static void SectorPlace(DEVSECTORS* sectors, u32 count, u32 L, u64* start, u64* length)
{
    *start = 0;
    *length = 0;
    if (!sectors || L >= count)
        return;
    *start = sectors[L].start_addr;
    *length = static_cast<u64>(sectors[L].end_addr) - sectors[L].start_addr + 1;
}

AlgorithmTypes::OP_RESULT_E StdNand::PreProgVeriBlocks()
{
    const u32 count = m_bb_mgr_p->GetNumBlocksPreProg();
    if (count == 0)
        return OP_RESULT_OK;
    ose::dbgprintf("STDNAND::PreProgVeriBlocks()\n");
    SwitchToDie(0, nullptr);
    FlashProgAPI* api = m_FlashProgAPI_p;
    const u32 blockBytes = m_PageBytes * m_PagesPerBlock;
    const char* sizeText = api->ParamStrGet(PARAM_IMAGE_SIZE);
    const u64 imageSize = sizeText ? std::strtoull(sizeText, nullptr, 10) : 0;

    u8* buffer = static_cast<u8*>(api->MemAlloc(blockBytes));
    if (!buffer)
        api->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "No Enough Memory!");
    ImagePageInfo window;
    std::memset(&window, 0, sizeof window);
    window.beg_data_p = buffer;
    window.end_data_p = buffer + blockBytes - 1;
    window.num_blks = 1;
    window.stream_pos = IMAGE_STREAM_POS_NONE;

    const u32 sectorCount = GetNumSectors();
    const u32 dies = DieCount(m_DevParms_p);
    OP_RESULT_E result = OP_RESULT_OK;
    for (u32 i = 0; i < count && result == OP_RESULT_OK; ++i) {
        u32 phys[NUM_DUTS] = {BadBlockMgr::BB_NO_BLOCK, BadBlockMgr::BB_NO_BLOCK, BadBlockMgr::BB_NO_BLOCK,
                              BadBlockMgr::BB_NO_BLOCK};
        const u32 L = m_bb_mgr_p->GetPreProgBlock(i, phys);
        char line[LM_Phapi::EVTLOG_LINE_MAX + 1];
        std::snprintf(line, sizeof line, "PreProgVeriBlocks() LogicBlock %d, ImageSize 0x%X", static_cast<int>(L),
                      static_cast<unsigned>(imageSize));
        api->EvtLogPost(line);

        u64 start, length;
        SectorPlace(m_DevSectors_p, sectorCount, L, &start, &length);
        // A block with no place in the image takes the scheme's own pages only.
        if (length != 0 && start + length <= imageSize) {
            if (!api->SectorSelectedGet(PROGRAM_LIST, L))
                continue;
            u64 offset = start * (m_DataWidth / 8);
            if (m_DataWidth % 8 != 0) {
                ose::dbgprintf("STDNAND::PreProgVeriBlocks() (m_DataWidth %% 0x08) != 0x00, maybe cause problem\n");
                offset = (start / 8) * m_DataWidth;
            }
            u8* dst = buffer;
            if (api->ImageBufGet(static_cast<u32>(offset), &dst, blockBytes) < blockBytes) {
                api->MemFree(buffer);
                api->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "ImageBufGet Failed");
            }
            // The main pass leaves this block alone now.
            api->SectorSelectSet(PROGRAM_LIST, L, false);
            api->SectorSelectCommit();
            if (m_PreProgBlocks_p)
                m_PreProgBlocks_p[i] = 1;
        } else {
            std::memset(buffer, 0xFF, blockBytes);
        }
        if (api->SysEvtPoll() != 0) {
            result = OP_RESULT_STOPPED;
            break;
        }

        window.offset_lo = L * blockBytes;
        window.start_blk = L;
        // The scheme named the physical blocks itself: they pass through, split by die.
        u32 dieBlock[NUM_DUTS], dieOfDut[NUM_DUTS];
        BlockNumTranslate(BadBlockMgr::BB_NO_BLOCK, phys, dieBlock, dieOfDut);
        for (u32 d = 0; d < dies && result == OP_RESULT_OK; ++d) {
            if (!CheckDieExist(d, dieOfDut) || !SwitchToDie(d, dieOfDut))
                continue;
            if (ProgramBlock_Std(window, L, dieBlock) != OP_RESULT_OK) {
                result = OP_RESULT_PROGRAM_FAIL;
                continue;
            }
            // The block's last page may still be programming: its status is taken (which
            // waits for the chips) before the block is compared.
            const OP_RESULT_E status = ProgStatusCheck();
            if (status != OP_RESULT_OK)
                result = status;
            else if (VerifyBlock_Std(window, L, dieBlock) != OP_RESULT_OK)
                result = OP_RESULT_VERIFY_FAIL;
        }
        if (m_PausedDutMask != 0)
            SetDutsState(0xFF);
    }
    api->MemFree(buffer);

    if (result != OP_RESULT_OK)
        return result;
    const OP_RESULT_E status = ProgStatusCheck();
    if (status != OP_RESULT_OK)
        return status;
    SwitchToDie(0, nullptr);
    if (ResetDevice() != 0)
        return OP_RESULT_PROGRAM_FAIL;
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
    return OP_RESULT_OK;
}

void StdNand::PreProgVeriBlocksFlagRestore()
{
    if (!m_bb_mgr_p || !m_PreProgBlocks_p)
        return;
    const u32 count = m_bb_mgr_p->GetNumBlocksPreProg();
    for (u32 i = 0; i < count; ++i) {
        u32 tmp[NUM_DUTS];
        const u32 blk = m_bb_mgr_p->GetPreProgBlock(i, tmp);
        if (blk < m_ImgBlocks && m_PreProgBlocks_p[i] != 0) {
            m_FlashProgAPI_p->SectorSelectSet(PROGRAM_LIST, blk, true);
            m_FlashProgAPI_p->SectorSelectCommit();
            m_PreProgBlocks_p[i] = 0;
        }
    }
}

// --- Free pages -------------------------------------------------------------------------------

// The block whose free pages were examined last; the tables are filled once per block for the
// module's lifetime.
u32 StdNand::uLastExaminedBlock = 0;

int StdNand::CheckBlockFreePages(ImagePageInfo& info, u32 block)
{
    if (uLastExaminedBlock > block) {
        ++uLastExaminedBlock;
        return 1;
    }
    uLastExaminedBlock = block;
    if (!m_SkipFreePages && !m_SkipLastFreeSpace)
        return 1;
    // The tables cover the image's blocks only.
    if (block >= m_ImgBlocks || !m_pPageFreeStatus || !m_pBlockLastFreeSpaceBgnPage)
        return 1;

    const u32 wordBytes = m_DataWidth / 8;
    for (u32 p = 0; p < m_PagesPerBlock; ++p) {
        u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(block, p);
        if (words > m_PageWords)
            words = m_PageWords; // never past the page the scheme hands out
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
        u8* data[NUM_DUTS] = {};
        m_bb_mgr_p->PageDataGet(block, p, mode, data, info);
        // Per-socket pages are never free.
        if (mode != BadBlockMgr::DATA_MODE_GANG || !data[0])
            continue;
        const u16 bytes = static_cast<u16>(words * wordBytes);
        bool free = true;
        for (u32 k = 0; k < bytes && free; ++k)
            free = data[0][k] == 0xFF;
        if (free) {
            const u32 bit = block * m_PagesPerBlock + p;
            m_pPageFreeStatus[bit / 8] = static_cast<u8>(m_pPageFreeStatus[bit / 8] | (1u << (bit % 8)));
        }
    }
    if (m_SkipLastFreeSpace) {
        for (u32 p = m_PagesPerBlock; p-- > 0;) {
            const u32 bit = block * m_PagesPerBlock + p;
            if (!((m_pPageFreeStatus[bit / 8] >> (bit % 8)) & 1))
                break;
            m_pBlockLastFreeSpaceBgnPage[block] = static_cast<u16>(p);
        }
    }
    return 1;
}

// --- The one-page image description -----------------------------------------------------------

int StdNand::CreatePseudoImagePageInfo(ImagePageInfo& info, int block, int page)
{
    const u64 offset = static_cast<u64>(m_PageBytes) *
                       (static_cast<u64>(static_cast<u32>(block)) * m_PagesPerBlock + static_cast<u32>(page));
    info.beg_data_p = static_cast<u8*>(m_FlashProgAPI_p->MemAlloc(m_PageBytes));
    if (!info.beg_data_p) {
        ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, "assert failed: impi.beg_data_p != NULL");
        return 0; // without a host to end the call there is no page to build
    }
    // A scheme that builds the page overwrites the marker.
    std::memset(info.beg_data_p, PSEUDO_MARKER, m_PageBytes);
    ose::dbgprintf("blk_idx = #%d page_idx = #%d i = 0x%X\n", block, page, static_cast<unsigned>(offset));
    info.end_data_p = info.beg_data_p + m_PageBytes - 1;
    info.start_blk = static_cast<u32>(block);
    info.num_blks = 1;
    info.offset_lo = static_cast<u32>(offset);
    info.offset_hi = static_cast<u32>(offset >> 32);
    info.stream_pos = offset;
    info.src_type = IMAGE_SRC_BUILT;
    info.aux_b0 = 0;
    info.aux_b1 = 1;
    info.aux_h0 = 1;
    info.aux_h1 = 1;
    info.aux_b2 = 0;
    return 1;
}

void StdNand::DestroyPseudoImagePageInfo(ImagePageInfo& info)
{
    u8* page = info.beg_data_p;
    if (!page)
        return;
    const u32 run = PSEUDO_MARKER_RUN < m_PageBytes ? PSEUDO_MARKER_RUN : m_PageBytes;
    u32 lead = 0;
    while (lead < run && page[lead] == PSEUDO_MARKER)
        ++lead;
    u32 trail = 0;
    while (trail < run && page[m_PageBytes - 1 - trail] == PSEUDO_MARKER)
        ++trail;
    // The page goes back to the host before an error ends the call.
    m_FlashProgAPI_p->MemFree(page);
    info.beg_data_p = nullptr;
    info.end_data_p = nullptr;
    if (run == PSEUDO_MARKER_RUN && lead == run)
        m_FlashProgAPI_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "TL not compatible with this BBM\n");
    if (run == PSEUDO_MARKER_RUN && trail == run)
        m_FlashProgAPI_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "");
}
