// The standard NAND algorithm: power up (supplies, pins, reset, identification, factory
// bad-block detection and the reports to the scheme), the identification checks and power
// down (the second read of the marks, the bit-error statistics, supplies off).
#include "StdNand.h"

#include "AdapterConfig.h"
#include "DeviceFlags.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "StdNandCycles.h"
#include "platform/cpu.h"
#include "platform/ose.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char kSrcFile[] = "StdNandPower.cpp";

const u8 CMD_READ_ID = 0x90;

const u16 ID_LOW_BYTE_MASK = 0xFF00;
const u32 EXTRA_ID_ADDRESS = 0xED00;
const u32 DEVICE_ID_ADDRESS = 1;
const int ID_LOOP_TRIES = 256;

const PIN_NAME_E PIN_WRITE_PROTECT = 12;
const PIN_NAME_E PIN_ADAPTER_179 = 179;

const u32 IDLE_SUPPLIES_RISEN = 10000;
const u32 IDLE_BEFORE_POWER_OFF = 1000;
const u32 DELAY_POWER_ON_MS = 10;

const u32 MAX_ALE_STYLE = 7;

// The marks read at power up are a complete picture of the devices only once detection and
// the scheme's list of further bad blocks are through; a power down after a power up that
// ended early has nothing sound to compare the second read with.
bool g_PowerUpMarksComplete = false;

} // namespace

// --- Power up ---------------------------------------------------------------------------------

void StdNand::PowerUp()
{
    ose::dbgprintf("StdNand::PowerUp()\n");
    // Every step below needs what initialisation builds: the engine driver, the scheme and
    // the two bad-block tables.
    if (!m_bInitialized || !m_nand_api_p || !m_bb_mgr_p || !m_PrimaryBadBlockInfo_p || !m_SecondaryBadBlockInfo_p)
        m_FlashProgAPI_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Initialization failed");

    SetUpPrePowerUp();

    const DEVPARMS* parms = m_DevParms_p;
    if (parms->DevFlags3 & FLAGS3_SUPPLY3_FIRST) {
        m_FlashProgAPI_p->Supply3Set(parms->supply3, false);
        m_FlashProgAPI_p->Supply1Set(parms->supply1, false);
    } else {
        m_FlashProgAPI_p->Supply1Set(parms->supply1, false);
        m_FlashProgAPI_p->Supply3Set(parms->supply3, false);
    }
    // The second supply commits all three.
    m_FlashProgAPI_p->Supply2Set(parms->supply2, true);

    SetUpPostPowerUp();
    m_TLStreamPos = ~static_cast<u64>(0);
}

void StdNand::SetUpPrePowerUp()
{
    ose::dbgprintf("StdNand::SetUpPrePowerUp\n");
    g_PowerUpMarksComplete = false;
    m_PowerUpFlags = 0xFF;
    m_PausedDutMask = 0;
    for (int d = 0; d < NUM_DUTS; ++d) {
        m_pdwErrorBitsAllowLeftInBlock[d] = 0xFFFFFFFF;
        m_pErrorBitsAllowLeftPerChip[d] = static_cast<s32>(m_ErrorBitsAllowedPerChip);
        for (int k = 0; k < 4; ++k)
            m_BitErrorPages[k][d] = 0;
    }
    std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
    std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);

    EngineAndPinsSetUp();
    if (m_FlashProgAPI_p->PinAvailable(m_pinSE))
        m_FlashProgAPI_p->PinLevelSet(m_pinSE, 0, 0, 0);
    // Write protect stays asserted while the supplies rise.
    m_FlashProgAPI_p->PinLevelSet(PIN_WRITE_PROTECT, 0, 0, 0);
    if (!AdapterInList(m_DevParms_p->adapter_model, PIN179_FREE_ADAPTERS, 2))
        m_FlashProgAPI_p->PinLevelSet(PIN_ADAPTER_179, 0, 0, 0);
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);
}

void StdNand::InitAPIParams(NAND_API_PARMS* p)
{
    std::memset(p, 0, sizeof *p);
    p->PageSize = m_MainWords + m_SpareWords;
    switch (m_AleStyle) {
    case 0:
        p->NumAddrBytes = 3;
        break;
    case 1:
    case 2:
    case 4:
        p->NumAddrBytes = 4;
        break;
    case 3:
    case 5:
    case 6:
    case MAX_ALE_STYLE:
        p->NumAddrBytes = 5;
        break;
    default:
        m_FlashProgAPI_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "m_AleStyle invalid");
    }
    p->DataWidth = m_DataWidth;
    p->WaitStates = m_EngineWaitStates;
    p->TwoByteReadCmd = (m_DevParms_p->DevFlags1 & FLAGS1_LARGE_PAGE) != 0 ? 1 : 0;
    p->uSdelayBusyPoll = m_uSdelayBusyPoll;
}

// The engine takes the device's geometry and timing where it is fitted; the pins are set
// either way.
void StdNand::EngineAndPinsSetUp()
{
    if (m_nand_api_p->SpeedUpInstalled()) {
        NAND_API_PARMS parms;
        InitAPIParams(&parms);
        m_nand_api_p->SetFPGADefaults();
        m_nand_api_p->SM_InitNandParameters(&parms);
    }
    m_nand_api_p->InitPins(m_CePin, m_WePin, m_OePin, m_AlePin, m_ClePin);
}

void StdNand::SetUpPostPowerUp()
{
    ose::dbgprintf("StdNand::SetUpPostPowerUp\n");
    platform::IdleLoop(IDLE_SUPPLIES_RISEN);
    SwitchToDie(0, nullptr);

    m_FlashProgAPI_p->PinLevelSet(PIN_WRITE_PROTECT, 1, 0, 0);
    if (!AdapterInList(m_DevParms_p->adapter_model, PIN179_FREE_ADAPTERS, 2))
        m_FlashProgAPI_p->PinLevelSet(PIN_ADAPTER_179, 0, 0, 0);
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);

    m_FlashProgAPI_p->PowerStateSet(true);
    ose::delay(DELAY_POWER_ON_MS);

    if (ResetDevice() != 0)
        m_FlashProgAPI_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Unknown error calling ResetDie");

    // Sockets that do not identify leave the job inside the loop; its answer is not needed.
    if (!m_NoSafetyIDCheck)
        IDCheckLoop(ID_LOOP_TRIES);

    if (BadBlockMemUpdate(m_PrimaryBadBlockInfo_p) != 0)
        m_FlashProgAPI_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Unknown error calling BadBlockMemUpdate");

    m_MarkBadResult = static_cast<u32>(m_bb_mgr_p->GetBlocksToMarkBad(
        reinterpret_cast<int*>(m_MarkBadList1_p), reinterpret_cast<u32**>(m_MarkBadList2_p), m_BlankPage_p,
        reinterpret_cast<int*>(&m_MarkBadCount)));
    if (m_MarkBadResult != BadBlockMgr::MARK_BAD_NONE) {
        if (m_BadBlockInfoCopy_p)
            m_FlashProgAPI_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Memory Leak Detected");
        m_BadBlockInfoCopy_p = new (std::nothrow) u8[m_DevBlocks];
        if (!m_BadBlockInfoCopy_p)
            MemoryRefuse(m_FlashProgAPI_p, "m_BadBlockInfoCopy_p", __LINE__, kSrcFile);
        std::memcpy(m_BadBlockInfoCopy_p, m_PrimaryBadBlockInfo_p, m_DevBlocks);
        // From now on the scheme's listed blocks count as bad in their DUTs.
        AddNewBadBlocksToTable(m_PrimaryBadBlockInfo_p);
    }
    g_PowerUpMarksComplete = true;

    m_bb_mgr_p->NewDevicesNotify();
    for (u32 b = 0; b < m_DevBlocks; ++b) {
        const u8 mask = m_PrimaryBadBlockInfo_p[b];
        if (mask != 0 && m_bb_mgr_p->ReportBadBlock(mask, b) != 0)
            m_FlashProgAPI_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Unknown error calling ReportBadBlock");
    }
    m_bb_mgr_p->ReportBackBadBlock(m_PrimaryBadBlockInfo_p);
    m_bb_mgr_p->PostBadBlockInfo();
    if (m_bb_mgr_p->BadBlocksReadNotify())
        m_FlashProgAPI_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                         "unexpected number or position of bad blocks see eventlog");

    if (ResetDevice() != 0)
        m_FlashProgAPI_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Unknown error calling ResetDie");
    PreProgVeriBlocksFlagRestore();
}

// --- Identification ---------------------------------------------------------------------------

bool StdNand::IDCheckNoDieSwitch(char* text)
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    const DEVPARMS* parms = m_DevParms_p;
    const bool lowByteOnly = (parms->DevFlags1 & FLAGS1_ID_LOW_BYTE_ONLY) != 0;

    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
    if (parms->DevFlags3 & FLAGS3_DUMMY_ID_READ) {
        stdnand::Command(m_nand_api_p, CMD_READ_ID);
        stdnand::AddressAll(m_nand_api_p, 0x00);
        stdnand::CompareValueSet(api, parms->maker_id);
    }
    stdnand::Command(m_nand_api_p, CMD_READ_ID);
    stdnand::AddressAll(m_nand_api_p, 0x00);
    stdnand::CompareValueSet(api, parms->maker_id);
    stdnand::CompareMaskSet(api, lowByteOnly ? ID_LOW_BYTE_MASK : m_BusCompMask);

    u16 failed = 0;
    bool result = true;
    u16 m = stdnand::CompareRead(m_nand_api_p);
    if (m != 0) {
        failed |= m;
        if (!MisCompare(DEV_OP_IDCHECK, static_cast<u8>(m), 0, parms->maker_id))
            result = false;
    }
    if (result) {
        // On a device with several dies this is the ID of the die selected now.
        stdnand::CompareValueSet(api, parms->device_id);
        m = stdnand::CompareRead(m_nand_api_p);
        if (m != 0) {
            failed |= m;
            if (!MisCompare(DEV_OP_IDCHECK, static_cast<u8>(m), DEVICE_ID_ADDRESS, parms->device_id))
                result = false;
        }
    }
    if (!text) {
        const u32 count = m_ExtraIDCount < static_cast<u32>(MAX_EXTRA_IDS) ? m_ExtraIDCount : MAX_EXTRA_IDS;
        for (u32 i = 0; i < count && result; ++i) {
            stdnand::CompareValueSet(api, m_ExtraID[i]);
            m = stdnand::CompareRead(m_nand_api_p);
            if (m != 0) {
                failed |= m;
                if (!MisCompare(DEV_OP_IDCHECK, static_cast<u8>(m), EXTRA_ID_ADDRESS + i, m_ExtraID[i]))
                    result = false;
            }
        }
    } else if (failed != 0) {
        // Sockets are labelled 4 - DUT index: DUT 3 is socket 1.
        char line[256];
        int len = std::snprintf(line, sizeof line, "%s", text);
        for (int d = NUM_DUTS - 1; d >= 0; --d)
            if (failed & (1u << d) && len >= 0 && len < static_cast<int>(sizeof line))
                len += std::snprintf(line + len, sizeof line - len, "%d, ", NUM_DUTS - d);
        Post2EvtLog(line);
    }
    if (lowByteOnly)
        stdnand::CompareMaskSet(api, m_BusCompMask);
    return result;
}

int StdNand::IDCheck()
{
    ose::dbgprintf("StdNand::IDCheck()\n");
    if (!m_bInitialized || !m_nand_api_p)
        m_FlashProgAPI_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Initialization failed");
    SwitchToDie(0, nullptr);
    const u32 dies = stdnand::DieCount(m_DevParms_p);
    for (u32 d = 0; d < dies; ++d) {
        SwitchToDie(d, nullptr);
        if (!IDCheckNoDieSwitch(nullptr))
            return 0;
    }
    return ResetDevice() != 0 ? 0 : 1;
}

bool StdNand::IDCheckLoop(int tries)
{
    static char loopText[] = "StdNand::IDCheckLoop(): failed on socket(s): ";
    SwitchToDie(0, nullptr);
    stdnand::CompareMaskSet(m_FlashProgAPI_p, m_BusCompMask);
    bool result = true;
    const u32 dies = stdnand::DieCount(m_DevParms_p);
    for (u32 die = 0; die < dies && result; ++die) {
        SwitchToDie(die, nullptr);
        for (int t = 0; t < tries && result; ++t) {
            if (!IDCheckNoDieSwitch(loopText))
                result = false;
            if ((m_DevParms_p->DevFlags2 & FLAGS2_RESET_AFTER_ID) && result && ResetDie() != 0)
                result = false;
            m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);
        }
    }
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);
    if (ResetDevice() != 0)
        result = false;
    return result;
}

// --- Power down -------------------------------------------------------------------------------

void StdNand::PowerDown()
{
    ose::dbgprintf("StdNand::PowerDown()\n");
    FlashProgAPI* api = m_FlashProgAPI_p;
    // Without what initialisation builds there are no chips to talk to: only the power goes.
    const bool ready = m_bInitialized && m_nand_api_p && m_bb_mgr_p && m_PrimaryBadBlockInfo_p &&
                       m_SecondaryBadBlockInfo_p;

    u32 debugMessages = 0;
    if (api->SFValueGet("Debug Messages in Eventlog", &debugMessages) && debugMessages != 0) {
        for (int i = 0; i < NUM_DUTS; ++i) {
            char line[LM_Phapi::EVTLOG_LINE_MAX + 1];
            std::snprintf(line, sizeof line, "BitErrors Skt%d-> 1:%03d 2:%03d 3:%03d 4:%03d\n", NUM_DUTS - i,
                          static_cast<int>(m_BitErrorPages[0][i]), static_cast<int>(m_BitErrorPages[1][i]),
                          static_cast<int>(m_BitErrorPages[2][i]), static_cast<int>(m_BitErrorPages[3][i]));
            api->EvtLogPost(line);
        }
    }

    if (ready) {
        SwitchToDie(0, nullptr);
        ResetDevice();

        u8 changed = 0;
        if (m_CheckBBMarkInDataFile && g_PowerUpMarksComplete && api->SysEvtPoll() == 0 &&
            BadBlockMemUpdate(m_SecondaryBadBlockInfo_p) == 0) {
            // Blocks the scheme had listed count as bad at power up already; once their
            // marks were written (or the job read the devices) they are no change.
            if (m_MarkBadResult == BadBlockMgr::MARK_BAD_COUNT ||
                (m_MarkBadResult != BadBlockMgr::MARK_BAD_NONE && m_ReadDone))
                AddNewBadBlocksToTable(m_SecondaryBadBlockInfo_p);
            m_ReadDone = false;
            const u8 active = static_cast<u8>(theLM_Phapi.ActiveDUTMaskGet() & stdnand::DUT_BITS);
            for (u32 b = 0; b < m_DevBlocks; ++b) {
                const u8 was = m_PrimaryBadBlockInfo_p[b];
                const u8 now = m_SecondaryBadBlockInfo_p[b];
                const u8 diff = static_cast<u8>((was ^ now) & active);
                if (diff == 0)
                    continue;
                char line[LM_Phapi::EVTLOG_LINE_MAX + 1];
                std::snprintf(line, sizeof line, "Inconsistent Bad Block Info: Block %d was 0x%X, now it's 0x%X\n",
                              static_cast<int>(b), static_cast<unsigned>(was), static_cast<unsigned>(now));
                api->EvtLogPost(line);
                changed = static_cast<u8>(changed | diff);
            }
        }
        if (changed != 0)
            MisCompare(DEV_OP_READ, changed, 0, 0);

        std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
        std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);
        delete[] m_BadBlockInfoCopy_p;
        m_BadBlockInfoCopy_p = nullptr;
        if (m_BlankPage_p)
            std::memset(m_BlankPage_p, 0xFF, m_PageBytes);
        m_bb_mgr_p->CleanUpGetBlocksToMarkBad(reinterpret_cast<int*>(m_MarkBadList1_p),
                                              reinterpret_cast<u32**>(m_MarkBadList2_p));
        g_PowerUpMarksComplete = false;
        m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);
    }

    api->PinLevelSet(PIN_WRITE_PROTECT, 0, 0, 0);
    platform::IdleLoop(IDLE_BEFORE_POWER_OFF);
    api->PowerStateSet(false);
    api->Supply1Set(0, false);
    api->Supply2Set(0, false);
    api->Supply3Set(0, true);
    if (ready && m_nand_api_p->SpeedUpInstalled())
        m_nand_api_p->TL_Reset();
}
