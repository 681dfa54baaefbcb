// The standard NAND algorithm: the blank check. Every page of every selected logical block of
// the scheme's programmable range must read all ones in every socket still in the job; the
// host-driven path compares every word through the gang port, the engine path compares the
// first pages of each block against a page of ones in its page buffer. A scheme that writes
// pages of its own may say, per block and socket, which blocks are to be checked.
#include "StdNand.h"

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "StdNandPaging.h"
#include "platform/bus.h"
#include "platform/ose.h"

#include <cstring>

using namespace stdnand;

namespace {

const char kSrcFile[] = "StdNandBlank.cpp";

const char kNoMemory[] = "No Enough Memory!";

const u16 BLANK_WORD = 0xFFFF;
const u8 ALL_DUTS = 0x0F;
const u32 REFERENCE_PAGE_SLACK = 10;

// The blank check's own image window, through which a scheme that writes pages of its own is
// asked about page 0 of each block. Only the presence of the pointers it gives counts.
struct PseudoWindow {
    ImagePageInfo info;
    FlashProgAPI* host;

    PseudoWindow(StdNand& a, FlashProgAPI* api) : host(api)
    {
        std::memset(&info, 0, sizeof info);
        info.stream_pos = IMAGE_STREAM_POS_NONE;
        info.num_blks = 1;
        if (!a.m_bb_mgr_p->BBMDisturbBlankCheck())
            return;
        const u32 bytes = 2 * a.m_PageBytes;
        info.beg_data_p = static_cast<u8*>(host->MemAlloc(bytes));
        if (!info.beg_data_p)
            host->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, kNoMemory);
        std::memset(info.beg_data_p, 0xFF, bytes);
        // The window ends with the buffer: a scheme that looks past page 0 stays inside it.
        info.end_data_p = info.beg_data_p + bytes - 1;
    }
    ~PseudoWindow() { Release(); }
    void Release()
    {
        if (info.beg_data_p)
            host->MemFree(info.beg_data_p);
        info.beg_data_p = nullptr;
        info.end_data_p = nullptr;
    }
    PseudoWindow(const PseudoWindow&) = delete;
    PseudoWindow& operator=(const PseudoWindow&) = delete;
};

// Which DUTs the block is checked on: ALL_DUTS, or a narrower set with the others paused, or
// 0 when the block is not checked at all.
u8 SchemeBlockDuts(StdNand& a, PseudoWindow& w, u32 block)
{
    if (!w.info.beg_data_p)
        return ALL_DUTS;
    const u64 offset = static_cast<u64>(block) * a.m_PagesPerBlock * a.m_PageBytes;
    w.info.start_blk = block;
    w.info.offset_lo = static_cast<u32>(offset);
    w.info.offset_hi = static_cast<u32>(offset >> 32);
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[StdNand::NUM_DUTS] = {nullptr, nullptr, nullptr, nullptr};
    a.m_bb_mgr_p->PageDataGet(block, 0, mode, data, w.info);
    const u8 m = a.CheckDutlife(mode, const_cast<const u8**>(data)) & ALL_DUTS;
    if (m == ALL_DUTS || m == 0)
        return m;
    if (!a.SetDutsState(m)) {
        a.SetDutsState(0xFF);
        return 0;
    }
    return m;
}

void SchemeBlockDone(StdNand& a, u8 m)
{
    if (m != ALL_DUTS)
        a.SetDutsState(0xFF);
}

typedef AlgorithmTypes::OP_RESULT_E (*DieCheck)(StdNand& a, FlashProgAPI* host, u32 block, const u32* dieBlock,
                                                u32 pages);

// Every selected block of the scheme's programmable range, on every die that holds it, as
// far as the scheme wants it checked. A stop request ends the walk with 1.
AlgorithmTypes::OP_RESULT_E BlankBlocks(StdNand& a, FlashProgAPI* host, const DEVPARMS* parms, PseudoWindow& w,
                                        u32 n, u32 sectorBase, u32 pages, DieCheck check)
{
    AlgorithmTypes::OP_RESULT_E r = AlgorithmTypes::OP_RESULT_OK;
    const u32 dies = DieCount(parms);
    for (u32 block = 0; block < n && r == AlgorithmTypes::OP_RESULT_OK; ++block) {
        if (!host->SectorSelectedGet(1, block + sectorBase))
            continue;
        if (host->SysEvtPoll() != 0)
            return AlgorithmTypes::OP_RESULT_STOPPED;
        const u8 m = SchemeBlockDuts(a, w, block);
        if (m == 0)
            continue;
        u32 phys[StdNand::NUM_DUTS], dieBlock[StdNand::NUM_DUTS], dieOfDut[StdNand::NUM_DUTS];
        a.BlockNumTranslate(block, phys, dieBlock, dieOfDut);
        for (u32 die = 0; die < dies && r == AlgorithmTypes::OP_RESULT_OK; ++die) {
            if (a.CheckDieExist(die, dieOfDut) && a.SwitchToDie(die, dieOfDut))
                r = check(a, host, block, dieBlock, pages);
        }
        SchemeBlockDone(a, m);
    }
    return r;
}

// Host-driven: every word of every page through the gang port, against all ones.
AlgorithmTypes::OP_RESULT_E HostDrivenDieCheck(StdNand& a, FlashProgAPI* host, u32 block, const u32* dieBlock,
                                               u32 pages)
{
    if (!a.BlocksOutsideDeviceSitOut(AlgorithmTypes::DEV_OP_BLANKCHECK, block, dieBlock, 0))
        return AlgorithmTypes::OP_RESULT_BLANK_FAIL;
    for (u32 page = 0; page < pages; ++page) {
        if (a.PageReadSetup(block, dieBlock, page, false, false) != 0)
            return AlgorithmTypes::OP_RESULT_BLANK_FAIL;
        CompareMaskSet(host, a.m_BusCompMask);
        CompareValueSet(host, BLANK_WORD);
        const u32 address = a.DeviceAddrCompute(block, page);
        for (u32 w = 0; w < a.m_PageWords; ++w) {
            const u16 v = CompareRead(a.m_nand_api_p);
            if (v != 0 && !a.MisCompare(AlgorithmTypes::DEV_OP_BLANKCHECK, static_cast<u8>(v), address + w, BLANK_WORD))
                return AlgorithmTypes::OP_RESULT_BLANK_FAIL;
        }
    }
    return AlgorithmTypes::OP_RESULT_OK;
}

// Engine: the first pages of the block against the page of ones in the first page buffer,
// each page's result taken before the next starts.
AlgorithmTypes::OP_RESULT_E EngineDieCheck(StdNand& a, FlashProgAPI*, u32 block, const u32* dieBlock, u32 pages)
{
    // The engine puts every socket's address on the bus itself: sockets whose block has no
    // place on the device sit the block out first.
    if (!a.BlocksOutsideDeviceSitOut(AlgorithmTypes::DEV_OP_BLANKCHECK, block, dieBlock, 0))
        return AlgorithmTypes::OP_RESULT_BLANK_FAIL;
    NANDHardwareAPI* api = a.m_nand_api_p;
    for (u32 page = 0; page < pages; ++page) {
        u32 set[5];
        a.GenerateDevAddr(dieBlock, page, set);
        api->SM_SetNandAddr(set, false);
        api->SM_DataCompareBuff8(a.m_PageWords, false, true);
        const u8 v = api->SM_VerData_GetResult();
        if (v == 0)
            continue;
        ose::dbgprintf("BlankCheck fail, blk %d, page %d\n", static_cast<int>(block), static_cast<int>(page));
        if (!a.MisCompare(AlgorithmTypes::DEV_OP_BLANKCHECK, static_cast<u8>(v & 0xFF), a.DeviceAddrCompute(block, page),
                          BLANK_WORD))
            return AlgorithmTypes::OP_RESULT_BLANK_FAIL;
    }
    return AlgorithmTypes::OP_RESULT_OK;
}

void EngineSetUp(StdNand& a, FlashProgAPI* host)
{
    NANDHardwareAPI* api = a.m_nand_api_p;
    platform::Rd(api->m_GangSkt_p);
    api->PinSet(a.m_CePin, PIN_LEVEL_LOW);
    api->SM_Clear();
    api->SM_SetSwitchMask(2, 1);
    CompareMaskSet(host, a.m_BusCompMask);
}

} // namespace

int StdNand::BlankCheck()
{
    SwitchToDie(0, nullptr);
    int r;
    if (HostDrivenPath(m_DevParms_p, m_nand_api_p))
        r = BlankCheck_Std();
    else
        r = BlankCheck_SM();
    if (r == OP_RESULT_OK && m_otp_info_p)
        r = BlankCheckOTP();
    if (r == OP_RESULT_OK && ResetDevice() != 0)
        r = OP_RESULT_BLANK_FAIL;
    return r;
}

AlgorithmTypes::OP_RESULT_E StdNand::BlankCheck_Std()
{
    ose::dbgprintf("StdNand::BlankCheck_Std()\n");
    PseudoWindow window(*this, m_FlashProgAPI_p);
    const u32 n = m_bb_mgr_p->NumBlocksProgGet();
    SwitchToDie(0, nullptr);
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);

    OP_RESULT_E r = BlankBlocks(*this, m_FlashProgAPI_p, m_DevParms_p, window, n, static_cast<u32>(m_SectorBase),
                                m_PagesPerBlock, HostDrivenDieCheck);
    if (ResetDevice() != 0)
        r = OP_RESULT_READ_FAIL;
    window.Release();
    return r;
}

AlgorithmTypes::OP_RESULT_E StdNand::BlankCheck_SM()
{
    ose::dbgprintf("StdNand::BlankCheck_SM()\n");
    const u32 n = m_bb_mgr_p->NumBlocksProgGet();
    PseudoWindow window(*this, m_FlashProgAPI_p);
    const u32 pages = m_PagesPerBlock / (m_VerifyLevelDivisor ? m_VerifyLevelDivisor : 1);
    if (pages < m_PagesPerBlock)
        ose::dbgprintf("StdNand::BlankCheck_SM() - Checking %d device pages per device block\n", static_cast<int>(pages));

    OP_RESULT_E r = OP_RESULT_OK;
    if (ResetDevice() != 0)
        r = OP_RESULT_BLANK_FAIL;
    if (m_FlashProgAPI_p->SysEvtPoll() != 0)
        r = OP_RESULT_STOPPED;
    if (r != OP_RESULT_OK)
        return r;

    EngineSetUp(*this, m_FlashProgAPI_p);
    // The reference page: a page of ones in the first page buffer.
    const u32 pageBytes = m_PageWords * m_DataWidth / 8;
    u8* ones = static_cast<u8*>(m_FlashProgAPI_p->MemAlloc(pageBytes + REFERENCE_PAGE_SLACK));
    if (!ones) {
        window.Release();
        m_FlashProgAPI_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, kNoMemory);
    }
    std::memset(ones, 0xFF, pageBytes + REFERENCE_PAGE_SLACK);
    m_nand_api_p->CopyData2BRAM(ones, false, pageBytes);
    m_FlashProgAPI_p->MemFree(ones);
    EngineSetUp(*this, m_FlashProgAPI_p);

    // The engine path names the host's sector by the logical block alone.
    r = BlankBlocks(*this, m_FlashProgAPI_p, m_DevParms_p, window, n, 0, pages, EngineDieCheck);
    m_nand_api_p->SM_ResetSwitchMask();
    if (ResetDevice() != 0)
        r = OP_RESULT_BLANK_FAIL;
    window.Release();
    return r;
}
