// Small steps that the program and verify paths of the standard NAND algorithm share: the
// choice of path, the page's words and sockets, and the per-socket register cycles in which
// each DUT takes its own byte or word.
#ifndef STD_NAND_PAGING_H
#define STD_NAND_PAGING_H

#include "StdNand.h"
#include "DeviceFlags.h"
#include "StdNandCycles.h"

#include "NANDHardwareAPI.h"
#include "platform/bus.h"
#include "platform/cpu.h"

#include <cstring>

namespace stdnand {

const u8 CMD_READ = 0x00;
const u8 CMD_READ_CONFIRM = 0x30;
const u8 CMD_PROGRAM = 0x80;
const u8 CMD_PROGRAM_CONFIRM = 0x10;
const u8 CMD_STATUS = 0x70;

const u32 SETTLE_LOOPS = 10;
const u16 NAND_MODE_PER_DUT_COMPARE = 0x0008;

// The processor drives every cycle when the device asks for it or the FPGA has no engine.
inline bool HostDrivenPath(const DEVPARMS* parms, const NANDHardwareAPI* api)
{
    return (parms->DevFlags3 & FLAGS3_HOST_DRIVEN) != 0 || !api->SpeedUpInstalled();
}

// The end of an image range: the caller's range cut to the blocks the scheme places.
inline u32 RangeEnd(const ImagePageInfo& info, u32 schemeBlocks)
{
    const u64 end = static_cast<u64>(info.start_blk) + info.num_blks;
    return end < schemeBlocks ? static_cast<u32>(end) : schemeBlocks;
}

// Word i of each DUT's own buffer into its per-DUT register. A DUT without a buffer sits the
// page out; its register keeps 0.
inline void PerDutWordsLoad(NANDHardwareAPI* api, u8* const data[StdNand::NUM_DUTS], u32 i, u8 width, u16 out[4])
{
    for (int d = 0; d < StdNand::NUM_DUTS; ++d) {
        u16 v = 0;
        if (data[d]) {
            if (width == 16)
                std::memcpy(&v, data[d] + 2 * i, sizeof v); // as the gang writes put it out
            else
                v = data[d][i];
        }
        out[d] = v;
        platform::Wr(api->m_DutAddrReg_p[d], v);
    }
}

inline void PerDutWordsClear(NANDHardwareAPI* api)
{
    for (int d = 0; d < StdNand::NUM_DUTS; ++d)
        platform::Wr(api->m_DutAddrReg_p[d], static_cast<u16>(0));
}

// One data cycle in which each DUT takes word i of its own buffer.
inline void PerDutDataCycle(NANDHardwareAPI* api, u8* const data[StdNand::NUM_DUTS], u32 i, u8 width)
{
    u16 words[4];
    PerDutWordsLoad(api, data, i, width, words);
    const u16 enable = platform::Rd(api->m_DutAddrEnableReg_p);
    platform::Wr(api->m_DutAddrEnableReg_p, static_cast<u16>(0xFFFF));
    platform::Wr(api->m_GangSkt_p, static_cast<u16>(0));
    platform::Wr(api->m_DutAddrEnableReg_p, enable);
    PerDutWordsClear(api);
}

// The bus words of a page as the scheme gives them, never more than the chip's page: no page
// transfer runs past the page buffers.
inline u32 PageWordsGet(StdNand& a, u32 block, u32 page)
{
    const u32 n = a.m_bb_mgr_p->NumWordsProgPerPageGet(block, page);
    return n < a.m_PageWords ? n : a.m_PageWords;
}

// Which DUTs take the page: 0x0F all, 0 none (the page is skipped); any other set pauses the
// rest until the page is done.
inline u8 PageDutsPause(StdNand& a, BadBlockMgr::DATA_MODE_E mode, u8* data[StdNand::NUM_DUTS])
{
    const u8 m = a.CheckDutlife(mode, const_cast<const u8**>(data)) & 0x0F;
    if (m != 0 && m != 0x0F)
        a.SetDutsState(m);
    return m;
}

// A page whose image data is all 0xFF and that the free-page settings leave out of the
// program pass. The free-page tables cover the image's blocks only; nothing outside them is
// left out.
inline bool PageSkippedAsFree(const StdNand& a, u32 block, u32 page)
{
    if (block >= a.m_ImgBlocks || page >= a.m_PagesPerBlock)
        return false;
    if (a.m_SkipFreePages) {
        if (!a.m_pPageFreeStatus)
            return false;
        const u32 p = block * a.m_PagesPerBlock + page;
        return (a.m_pPageFreeStatus[p / 8] >> (p % 8)) & 1;
    }
    if (a.m_SkipLastFreeSpace)
        return a.m_pBlockLastFreeSpaceBgnPage && a.m_pBlockLastFreeSpaceBgnPage[block] <= page;
    return false;
}

// One page as the scheme hands it out: its bus words, the data mode, the buffers, and which
// DUTs take it (see PageDutsPause).
struct PageData {
    u32 n;
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[StdNand::NUM_DUTS];
    u8 duts;
};

// Returns the DUTs that take the page; 0: the page is skipped.
inline u8 PageDataTake(StdNand& a, ImagePageInfo& info, u32 block, u32 page, PageData& pg)
{
    pg.n = PageWordsGet(a, block, page);
    pg.mode = BadBlockMgr::DATA_MODE_GANG;
    for (int d = 0; d < StdNand::NUM_DUTS; ++d)
        pg.data[d] = nullptr;
    a.m_bb_mgr_p->PageDataGet(block, page, pg.mode, pg.data, info);
    pg.duts = PageDutsPause(a, pg.mode, pg.data);
    return pg.duts;
}

// The engine takes its rows from the address set alone: a socket whose block is not on the
// device sits the page out before the set is built. Then the set and, for gang data, the
// page go into the first or second place. False when a failure left no socket.
inline bool EnginePagePlace(StdNand& a, AlgorithmTypes::DEV_OP_E op, u32 block, const u32* dieBlock, u32 page, const PageData& pg,
                            bool second)
{
    if (!a.BlocksOutsideDeviceSitOut(op, block, dieBlock, page))
        return false;
    u32 set[5];
    a.GenerateDevAddr(dieBlock, page, set);
    a.m_nand_api_p->SM_SetNandAddr(set, second);
    if (pg.mode == BadBlockMgr::DATA_MODE_GANG)
        a.m_nand_api_p->CopyData2BRAM(pg.data[0], second, pg.n * (a.m_DataWidth / 8));
    return true;
}

// How a block loop treats the engine's pin switch around each block.
enum BLOCK_SWITCH_E { SWITCH_KEEP, SWITCH_RESET, SWITCH_RESET_SET };

typedef AlgorithmTypes::OP_RESULT_E (StdNand::*BlockWorker)(ImagePageInfo& info, u32 block, u32* dieBlock);

// The block loop of program and verify: each selected logical block of the range, translated
// by the scheme, on every die that holds it. The host's stop request is examined before the
// selection (pollFirst) or after it. A failing block ends the loop with fail, a stop with 1.
inline AlgorithmTypes::OP_RESULT_E BlockLoop(StdNand& a, FlashProgAPI* host, const DEVPARMS* parms,
                                             ImagePageInfo& info, u32 end, u32 sectorBase, bool pollFirst,
                                             BLOCK_SWITCH_E sw, BlockWorker worker, AlgorithmTypes::OP_RESULT_E fail)
{
    AlgorithmTypes::OP_RESULT_E r = AlgorithmTypes::OP_RESULT_OK;
    const u32 dies = DieCount(parms);
    for (u32 block = info.start_blk; block < end && r == AlgorithmTypes::OP_RESULT_OK; ++block) {
        if (pollFirst && host->SysEvtPoll() != 0)
            return AlgorithmTypes::OP_RESULT_STOPPED;
        if (!host->SectorSelectedGet(1, block + sectorBase))
            continue;
        if (!pollFirst && host->SysEvtPoll() != 0)
            return AlgorithmTypes::OP_RESULT_STOPPED;
        u32 phys[StdNand::NUM_DUTS], dieBlock[StdNand::NUM_DUTS], dieOfDut[StdNand::NUM_DUTS];
        a.BlockNumTranslate(block, phys, dieBlock, dieOfDut);
        if (sw != SWITCH_KEEP)
            a.m_nand_api_p->SM_ResetSwitchMask();
        if (sw == SWITCH_RESET_SET)
            a.m_nand_api_p->SM_SetSwitchMask(2, 1);
        for (u32 die = 0; die < dies && r == AlgorithmTypes::OP_RESULT_OK; ++die) {
            if (a.CheckDieExist(die, dieOfDut) && a.SwitchToDie(die, dieOfDut) &&
                (a.*worker)(info, block, dieBlock) != AlgorithmTypes::OP_RESULT_OK)
                r = fail;
        }
    }
    return r;
}

typedef AlgorithmTypes::OP_RESULT_E (StdNand::*RangeWorker)(ImagePageInfo& info);
typedef int (StdNand::*OtpWorker)(ImagePageInfo& info);

// Program and verify take the same path: the processor's, the storage stream's (when the FPGA
// streams and the host streams this window) or the engine's; the OTP sectors follow the
// image range, and a failing device reset after them fails the operation.
inline int ImageRangeRun(StdNand& a, const DEVPARMS* parms, ImagePageInfo& info, AlgorithmTypes::DEV_OP_E op,
                         RangeWorker hostDriven, RangeWorker engine, OtpWorker otp, int fail)
{
    int r;
    if (HostDrivenPath(parms, a.m_nand_api_p))
        r = (a.*hostDriven)(info);
    else if (a.IsSupported(AlgorithmTypes::ALG_SUPPORT_TL) && info.src_type == IMAGE_SRC_STORAGE)
        r = a.PV_TL(info, op);
    else
        r = (a.*engine)(info);
    if (r == AlgorithmTypes::OP_RESULT_OK && a.m_otp_info_p)
        r = (a.*otp)(info);
    if (r == AlgorithmTypes::OP_RESULT_OK && a.ResetDevice() != 0)
        r = fail;
    return r;
}

} // namespace stdnand

#endif
