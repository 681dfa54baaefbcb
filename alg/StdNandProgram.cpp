// The standard NAND algorithm: programming the host's image range into every socket still in
// the job, on the host-driven path (the processor puts every cycle on the sockets) and on the
// engine path (the FPGA programs whole pages out of two alternating page buffers), with the
// preparations that run once per power-up and the program status checks.
#include "StdNand.h"

#include "LM_Phapi.h"
#include "StdNandPaging.h"
#include "platform/ose.h"

#include <cstdio>
#include <cstdlib>

using namespace stdnand;

namespace {

const char kSrcFile[] = "StdNandProgram.cpp";

const u32 ERR_IMAGE_TOO_LARGE = 41;
const int PARAM_IMAGE_SIZE = 18;
const u32 SETTING_BB_TYPE_MARK_EVERY_PAGE = 88;
const char SF_FILL_ZERO[] = "Fill bad block with zero";
const char SF_BB_TYPE[] = "Bad block handling type";

// The bytes of the window's part of logical block b are all 0xFF; bytes the window does not
// hold are no image data.
bool WindowBlockErased(const ImagePageInfo& info, u64 b, u64 blockBytes)
{
    if (!info.beg_data_p || !info.end_data_p || info.end_data_p < info.beg_data_p)
        return true;
    const u64 windowOffset = (static_cast<u64>(info.offset_hi) << 32) | info.offset_lo;
    const u64 windowBytes = static_cast<u64>(info.end_data_p - info.beg_data_p) + 1;
    u64 from = b * blockBytes, to = from + blockBytes;
    from = from > windowOffset ? from - windowOffset : 0;
    to = to > windowOffset ? to - windowOffset : 0;
    if (to > windowBytes)
        to = windowBytes;
    for (u64 i = from; i < to; ++i)
        if (info.beg_data_p[i] != 0xFF)
            return false;
    return true;
}

// The OTP sectors follow the image range in an operation of their own: their data is not
// image data the scheme places.
bool IsOtpSector(const NAND_OTP_Info* otp, u64 sector)
{
    if (!otp || !otp->sectors_p)
        return false;
    for (s32 i = 0; i < otp->count; ++i)
        if (otp->sectors_p[i].sector == sector)
            return true;
    return false;
}

} // namespace

// --- Program -----------------------------------------------------------------------------------

int StdNand::Program(ImagePageInfo& info)
{
    // Before any chip is touched: no image data is left out silently.
    ImageTailCheck(info, m_bb_mgr_p->NumBlocksProgGet(), true);
    m_ProgPending = false;
    SwitchToDie(0, nullptr);
    if ((m_PowerUpFlags & 1) && m_MarkBadResult == BadBlockMgr::MARK_BAD_WRITE)
        WriteNewBadBlocks();
    if (ResetDevice() != 0)
        return OP_RESULT_PROGRAM_FAIL;
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);

    if (m_PowerUpFlags & 1) {
        u32 fill = 0;
        if (!m_FlashProgAPI_p->SFValueGet(SF_FILL_ZERO, &fill))
            fill = 0;
        if (m_bb_mgr_p->FillBadBlocksWithZeros() == 1)
            fill = 1;
        if (fill == 1)
            FillBadBlock();
        u32 type = 0;
        if (m_FlashProgAPI_p->SFValueGet(SF_BB_TYPE, &type) && type == SETTING_BB_TYPE_MARK_EVERY_PAGE)
            MarkBadBlock();
        // A failed pre-programming leaves the preparations due for the next Program.
        const OP_RESULT_E pre = PreProgVeriBlocks();
        if (pre != OP_RESULT_OK)
            return pre;
    }

    const int r = ImageRangeRun(*this, m_DevParms_p, info, DEV_OP_PROGRAM, &StdNand::Program_Std, &StdNand::Program_SM,
                                &StdNand::ProgramOTP, OP_RESULT_PROGRAM_FAIL);
    m_PowerUpFlags = static_cast<u8>(m_PowerUpFlags & ~1u);
    return r;
}

// --- Image blocks past the scheme's count -------------------------------------------------------

void StdNand::ImageTailCheck(ImagePageInfo& info, u32 placed, bool post)
{
    const u64 rangeEnd = static_cast<u64>(info.start_blk) + info.num_blks;
    if (rangeEnd <= placed)
        return;
    const u64 blockBytes = static_cast<u64>(m_PagesPerBlock) * m_PageBytes;
    // A streamed image cannot be looked at here: its size alone tells which blocks hold data.
    const bool streamed = IsSupported(ALG_SUPPORT_TL) && info.src_type == IMAGE_SRC_STORAGE;
    u64 imageBlocks = rangeEnd;
    if (streamed && blockBytes != 0) {
        if (const char* size = m_FlashProgAPI_p->ParamStrGet(PARAM_IMAGE_SIZE))
            imageBlocks = (std::strtoull(size, nullptr, 10) + blockBytes - 1) / blockBytes;
    }

    u64 dataEnd = 0; // one past the last block that holds image data
    u64 leftFirst = 0, leftLast = 0;
    bool left = false;
    for (u64 b = info.start_blk > placed ? info.start_blk : placed; b < rangeEnd; ++b) {
        if (!m_FlashProgAPI_p->SectorSelectedGet(1, static_cast<u32>(b + m_SectorBase)) || IsOtpSector(m_otp_info_p, b))
            continue;
        const bool data = streamed ? b < imageBlocks : !WindowBlockErased(info, b, blockBytes);
        if (data) {
            dataEnd = b + 1;
            continue;
        }
        if (!left)
            leftFirst = b;
        leftLast = b;
        left = true;
    }
    char text[120];
    if (dataEnd != 0) {
        std::snprintf(text, sizeof text, "Image data past the blocks the scheme places (%u blocks provided, %u blocks max)",
                      static_cast<unsigned>(dataEnd), static_cast<unsigned>(placed));
        m_FlashProgAPI_p->ExceptionRaise(ERR_IMAGE_TOO_LARGE, __LINE__, kSrcFile, text);
        return;
    }
    if (left && post) {
        std::snprintf(text, LM_Phapi::EVTLOG_LINE_MAX + 1, "Image blocks %u to %u hold only 0xFF and are left out (scheme places %u)",
                      static_cast<unsigned>(leftFirst), static_cast<unsigned>(leftLast), static_cast<unsigned>(placed));
        m_FlashProgAPI_p->EvtLogPost(text);
    }
}

// --- Block loops -------------------------------------------------------------------------------

AlgorithmTypes::OP_RESULT_E StdNand::Program_Std(ImagePageInfo& info)
{
    ose::dbgprintf("StdNand::Program() blk %d to %d (same as paging end block)\n", static_cast<int>(info.start_blk),
                   static_cast<int>(info.start_blk + info.num_blks - 1));
    const u32 end = RangeEnd(info, m_bb_mgr_p->NumBlocksProgGet());
    OP_RESULT_E r = ResetDevice() != 0 ? OP_RESULT_PROGRAM_FAIL : OP_RESULT_OK;
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);

    if (r == OP_RESULT_OK)
        r = BlockLoop(*this, m_FlashProgAPI_p, m_DevParms_p, info, end, static_cast<u32>(m_SectorBase), true,
                      SWITCH_KEEP, &StdNand::ProgramBlock_Std, OP_RESULT_PROGRAM_FAIL);
    return ProgramFinish(r);
}

AlgorithmTypes::OP_RESULT_E StdNand::Program_SM(ImagePageInfo& info)
{
    const u32 end = RangeEnd(info, m_bb_mgr_p->NumBlocksProgGet());
    ose::dbgprintf("StdNand::Program_SM() blk %d to %d (paging end block is %d)\n", static_cast<int>(info.start_blk),
                   static_cast<int>(end - 1), static_cast<int>(info.start_blk + info.num_blks - 1));
    if (end <= info.start_blk)
        return OP_RESULT_OK;

    OP_RESULT_E r = ResetDevice() != 0 ? OP_RESULT_PROGRAM_FAIL : OP_RESULT_OK;
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
    if (m_FlashProgAPI_p->SysEvtPoll() != 0)
        r = OP_RESULT_STOPPED;

    (void)platform::Rd(m_nand_api_p->m_GangSkt_p);
    m_nand_api_p->SM_Clear();
    m_nand_api_p->SM_SetInterleavedVerify(m_VerifyAfterProgramming);
    platform::Wr(m_FlashProgAPI_p->IoAddr3Get(), m_BusCompMask);

    if (r == OP_RESULT_OK)
        r = BlockLoop(*this, m_FlashProgAPI_p, m_DevParms_p, info, end, 0, true, SWITCH_RESET, &StdNand::ProgramBlock_SM,
                      OP_RESULT_PROGRAM_FAIL);
    m_nand_api_p->SM_ResetSwitchMask();
    return ProgramFinish(r);
}

// --- Page loops --------------------------------------------------------------------------------

namespace {

// Image data must not carry a bad-block mark into a block the scheme treats as good.
void ImageMarkCheck(StdNand& a, u32 words, u8* data[StdNand::NUM_DUTS], BadBlockMgr::DATA_MODE_E mode, u32 block,
                    u32 page)
{
    if (!a.m_CheckBBMarkInDataFile)
        return;
    const int pages = a.GetBBMarkPages(static_cast<int>(block));
    bool markPage = false;
    for (int j = 0; j < pages && !markPage; ++j)
        markPage = a.GetRealBBMarkPage(static_cast<int>(block), j) == static_cast<int>(page);
    if (!markPage)
        return;
    const u16* pattern = nullptr;
    if (a.m_bb_mgr_p->HasSpecialBBmark())
        pattern = a.m_bb_mgr_p->GetSpecialBBmark();
    else if (a.m_DataWidth == 16 && words < 1024)
        pattern = StdNand::default_BBmark_16bitsmallpage;
    a.CheckImageBadBlkmark(words, data, mode, block, page, pattern);
}

// The page as the scheme gives it, unless it is left out as free or taken by no DUT; its
// image data is checked for a bad-block mark first.
bool ProgramPageTake(StdNand& a, ImagePageInfo& info, u32 block, u32 page, PageData& pg)
{
    if (PageSkippedAsFree(a, block, page))
        return false;
    if (PageDataTake(a, info, block, page, pg) == 0)
        return false;
    ImageMarkCheck(a, pg.n, pg.data, pg.mode, block, page);
    return true;
}

// The page just started: its status is collected when the next page starts or the pass ends.
void ProgPendingSet(StdNand& a, u32 block, u32 page)
{
    a.m_ProgPending = true;
    a.m_ProgPendingAddr = a.DeviceAddrCompute(block, page);
}

void PageDataPerDutWrite(NANDHardwareAPI* api, u8* data[StdNand::NUM_DUTS], u32 words, u8 width)
{
    for (u32 i = 0; i < words; ++i)
        PerDutDataCycle(api, data, i, width);
}

} // namespace

AlgorithmTypes::OP_RESULT_E StdNand::ProgramBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlock)
{
    CheckBlockFreePages(info, block);
    OP_RESULT_E r = OP_RESULT_OK;
    for (u32 page = 0; page < m_PagesPerBlock && r == OP_RESULT_OK; ++page) {
        PageData pg;
        if (!ProgramPageTake(*this, info, block, page, pg))
            continue;

        // The chips were left programming the page before: its status comes first.
        r = GetProgResult(block, dieBlock, page);
        if (r != OP_RESULT_OK)
            return r;
        if (BlkAddSet(CMD_PROGRAM, false, block, dieBlock, page, static_cast<int>(m_DevParms_p->ProgPolls), false) != 0)
            return OP_RESULT_SETUP_FAIL;

        if (pg.mode == BadBlockMgr::DATA_MODE_GANG)
            PageProgramGang(pg.data[0], pg.n);
        else if (pg.mode == BadBlockMgr::DATA_MODE_PER_SOCKET)
            PageDataPerDutWrite(m_nand_api_p, pg.data, pg.n, m_DataWidth);
        Command(m_nand_api_p, CMD_PROGRAM_CONFIRM);
        platform::IdleLoop(SETTLE_LOOPS);
        ProgPendingSet(*this, block, page);

        if (m_DevParms_p->DevFlags1 & FLAGS1_STATUS_EACH_PAGE) {
            r = GetProgResult(block, dieBlock, page);
            if (r != OP_RESULT_OK)
                return r;
        }
        if (pg.duts != 0x0F)
            SetDutsState(0xFF);
    }
    return r;
}

AlgorithmTypes::OP_RESULT_E StdNand::ProgramBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlock)
{
    CheckBlockFreePages(info, block);
    m_nand_api_p->SM_SetSwitchMask(2, 1);
    // The engine works on one page while the next one goes into the other buffer and address set.
    bool second = false;
    OP_RESULT_E r = OP_RESULT_OK;
    for (u32 page = 0; page < m_PagesPerBlock && r == OP_RESULT_OK; ++page) {
        PageData pg;
        if (!ProgramPageTake(*this, info, block, page, pg))
            continue;

        const bool placed = EnginePagePlace(*this, DEV_OP_PROGRAM, block, dieBlock, page, pg, second);
        // The previous page's status; once no socket is left nothing more is started.
        r = GetProgResult(block, dieBlock, page);
        if (!placed)
            r = OP_RESULT_PROGRAM_FAIL;
        if (r != OP_RESULT_OK)
            break;

        if (pg.mode == BadBlockMgr::DATA_MODE_GANG) {
            m_nand_api_p->SM_DataWriteBuff8(pg.n, second);
            ProgPendingSet(*this, block, page);
        } else if (pg.mode == BadBlockMgr::DATA_MODE_PER_SOCKET) {
            m_nand_api_p->SM_ResetSwitchMask();
            const int polls = static_cast<int>(m_DevParms_p->ProgPolls);
            // The processor programs this page, not the engine: its status is read from the
            // chips at once, and the engine's result of the next page does not cover it.
            if (BlkAddSet(CMD_PROGRAM, false, block, dieBlock, page, polls, false) != 0) {
                r = OP_RESULT_PROGRAM_FAIL;
            } else {
                PageDataPerDutWrite(m_nand_api_p, pg.data, pg.n, m_DataWidth);
                Command(m_nand_api_p, CMD_PROGRAM_CONFIRM);
                platform::IdleLoop(SETTLE_LOOPS);
                if (!ProcessorPageStatusCheck(block, page))
                    r = OP_RESULT_PROGRAM_FAIL;
            }
            m_nand_api_p->SM_SetSwitchMask(2, 1);
        }
        second = !second;
        if (pg.duts != 0x0F)
            SetDutsState(0xFF);
    }
    if (r == OP_RESULT_OK)
        r = GetProgResult(block, dieBlock, m_PagesPerBlock);
    m_nand_api_p->SM_ResetSwitchMask();
    return r;
}

// --- Status ------------------------------------------------------------------------------------

namespace {

// Compare and mask so that a status read returns 0 on every DUT that shows ready, not write
// protected and passed, and otherwise the DUTs that do not.
void ProgStatusCompareSet(FlashProgAPI* host, u16 readyBit)
{
    platform::Wr(host->IoAddr2Get(), static_cast<u16>(readyBit | 0x80));
    platform::Wr(host->IoAddr3Get(), static_cast<u16>(~(readyBit | 0x81)));
}

// The DUTs still busy or failed after the device's program poll count.
u16 ProgStatusPoll(NANDHardwareAPI* api, const DEVPARMS* parms)
{
    const bool repeat = (parms->DevFlags3 & FLAGS3_STATUS_CMD_EACH_POLL) != 0;
    u16 v = 0;
    for (u32 i = 0; i < parms->ProgPolls; ++i) {
        v = platform::Rd(api->m_GangSkt_p);
        if (v == 0)
            return 0;
        if (repeat)
            Command(api, CMD_STATUS);
        platform::IdleLoop(SETTLE_LOOPS);
    }
    return v;
}

// The chips' own status, asked for by the processor once a page program is under way.
u16 ChipStatusRead(StdNand& a, const DEVPARMS* parms)
{
    if (a.m_uSdelayBusyPoll != 0)
        platform::IdleLoop(10 * a.m_uSdelayBusyPoll);
    Command(a.m_nand_api_p, CMD_STATUS);
    return ProgStatusPoll(a.m_nand_api_p, parms);
}

// The address a status read now belongs to: the page started last when one is still to be
// collected, else the caller's.
u32 ProgPendingTake(StdNand& a, u32 otherwise)
{
    const u32 address = a.m_ProgPending ? a.m_ProgPendingAddr : otherwise;
    a.m_ProgPending = false;
    return address;
}

// The DUTs whose program of the page at address failed leave the job; false when none is left.
bool ProgFailBook(StdNand& a, FlashProgAPI* host, u16 failed, u32 address)
{
    ose::dbgprintf("Program fail, log_blk %d, page %d\n", static_cast<int>(address >> 12),
                   static_cast<int>(address & 0xFFF));
    const u16 expected = platform::Rd(host->IoAddr2Get());
    return a.MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, static_cast<u8>(failed & 0xFF), address, expected);
}

} // namespace

bool StdNand::ProcessorPageStatusCheck(u32 block, u32 page)
{
    ProgStatusCompareSet(m_FlashProgAPI_p, m_ReadyBit);
    const u16 v = ChipStatusRead(*this, m_DevParms_p);
    return v == 0 || ProgFailBook(*this, m_FlashProgAPI_p, v, DeviceAddrCompute(block, page));
}

AlgorithmTypes::OP_RESULT_E StdNand::GetProgResult(u32 block, u32*, u32 page)
{
    ProgStatusCompareSet(m_FlashProgAPI_p, m_ReadyBit);
    const u16 v = HostDrivenPath(m_DevParms_p, m_nand_api_p) ? ChipStatusRead(*this, m_DevParms_p)
                                                              : m_nand_api_p->SM_ProgData_GetResult();
    const u32 address = ProgPendingTake(*this, DeviceAddrCompute(block, page));
    if (v == 0 || ProgFailBook(*this, m_FlashProgAPI_p, v, address))
        return OP_RESULT_OK;
    return OP_RESULT_PROGRAM_FAIL;
}

// The end of every program pass: the chips' status once the pages went well, then a reset,
// whose failure fails the pass whatever came before.
AlgorithmTypes::OP_RESULT_E StdNand::ProgramFinish(OP_RESULT_E r)
{
    if (r == OP_RESULT_OK)
        r = ProgStatusCheck();
    if (ResetDevice() != 0)
        r = OP_RESULT_PROGRAM_FAIL;
    return r;
}

AlgorithmTypes::OP_RESULT_E StdNand::ProgStatusCheck()
{
    Command(m_nand_api_p, CMD_STATUS);
    ProgStatusCompareSet(m_FlashProgAPI_p, m_ReadyBit);
    const u16 v = ProgStatusPoll(m_nand_api_p, m_DevParms_p);
    // On the host-driven path this is the status of the range's last page.
    const u32 address = ProgPendingTake(*this, 0);
    if (v == 0)
        return OP_RESULT_OK;
    const u16 expected = platform::Rd(m_FlashProgAPI_p->IoAddr2Get());
    if (!MisCompare(DEV_OP_PROGRAM, static_cast<u8>(v & 0xFF), address, expected))
        return OP_RESULT_PROGRAM_FAIL;
    return OP_RESULT_OK;
}
