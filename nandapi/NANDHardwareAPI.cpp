// The NAND engine driver: creation, generation detection and self-tests, pins, defaults and
// the gang bus cycles that the algorithm puts on every active socket at once.
#include "NANDHardwareAPI.h"
#include "NANDHardwareRegs.h"

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/ose.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

using platform::Rd;
using platform::Wr;
using namespace nandregs;

namespace {

const char s_File[] = "NANDHardwareAPI.cpp";

// Engine register offsets from the engine base.
const BusAddr SM_CTRL_OFS = 0x80;
const BusAddr SM_CONFIG_OFS = 0x84;
const BusAddr SM_XFER_OFS = 0x88;
const BusAddr SM_COMP_Q_OFS = 0x8C;
const BusAddr SM_DATA_MASK_OFS = 0x90;
const BusAddr SM_SWITCH_MASK_OFS = 0x94;
const BusAddr SM_SWITCH_MASK2_OFS = 0x98;
const BusAddr SM_PIN_ROUTE_OFS = 0xA0;
const BusAddr SM_BITERR_OFS = 0xA4;
const BusAddr SM_EXT_PIN_OFS = 0xA8;
const BusAddr SM_BUSYWAIT_OFS = 0xAC;
const BusAddr SM_BRAM_ADDR_OFS = 0xB0;
const BusAddr SD_BRAM_ADDR_OFS = 0x250;
const BusAddr BRAM_OFS = 0x10000;
const BusAddr BRAM2_OFS = 0x12000;
const BusAddr BRAM3_OFS = 0x14000;
const BusAddr BITERR_OFS = 0x16000;
const BusAddr TL_BRAM_OFS = 0x18000;

// The controller's free-running 16-bit timer 1 counter, in its internal register block.
const BusAddr TCN1_OFS = 0x99C;

volatile u32* EngineReg(BusAddr base, BusAddr offset) { return platform::BusPtr<u32>(base + offset); }

const u32 s_BramPattern[8] = {0x12345678, 0x00000000, 0xFFFFFFFF, 0x55555555,
                              0xAAAAAAAA, 0x55AA55AA, 0x00FF00FF, 0xFF00FF00};

// Page-RAM words the self-test moves through a small buffer per bus copy.
const u32 BRAM_CHUNK_WORDS = 256;

// Writes count words of value i * mult (i counted from 0) to a page RAM.
void FillIndexed(BusAddr ram, u32 count, u32 mult)
{
    u32 chunk[BRAM_CHUNK_WORDS];
    for (u32 i = 0; i < count; i += BRAM_CHUNK_WORDS) {
        u32 n = count - i < BRAM_CHUNK_WORDS ? count - i : BRAM_CHUNK_WORDS;
        for (u32 k = 0; k < n; ++k)
            chunk[k] = (i + k) * mult;
        platform::BusCopyToRam(ram + i * 4, chunk, n * 4);
    }
}

// True when count words of a page RAM read back as i * mult.
bool CheckIndexed(BusAddr ram, u32 count, u32 mult)
{
    u32 chunk[BRAM_CHUNK_WORDS];
    for (u32 i = 0; i < count; i += BRAM_CHUNK_WORDS) {
        u32 n = count - i < BRAM_CHUNK_WORDS ? count - i : BRAM_CHUNK_WORDS;
        platform::BusCopyFromRam(chunk, ram + i * 4, n * 4);
        for (u32 k = 0; k < n; ++k) {
            if (chunk[k] != (i + k) * mult)
                return false;
        }
    }
    return true;
}

// True when count words of a page RAM read back as the words of expected.
bool CheckWords(BusAddr ram, const u32* expected, u32 count)
{
    u32 chunk[BRAM_CHUNK_WORDS];
    for (u32 i = 0; i < count; i += BRAM_CHUNK_WORDS) {
        u32 n = count - i < BRAM_CHUNK_WORDS ? count - i : BRAM_CHUNK_WORDS;
        platform::BusCopyFromRam(chunk, ram + i * 4, n * 4);
        if (std::memcmp(chunk, expected + i, n * 4) != 0)
            return false;
    }
    return true;
}

void ZeroWords(BusAddr ram, u32 count) { FillIndexed(ram, count, 0); }

} // namespace

u32 GetAdxRegValue(PIN_NAME_E pin)
{
    if (pin >= 160 && pin <= 191)
        return 1u << (pin - 160);
    return 0;
}

// --- Creation --------------------------------------------------------------------------------

NANDHardwareAPI* NANDHardwareAPI::CreateObj()
{
    void* mem = LM_Phapi::AlignedBufGet(sizeof(NANDHardwareAPI));
    if (!mem) {
        ExcErrorMsg(ERR_SETTING, __LINE__, s_File, "No enough memory for NANDHardwareAPI");
        return nullptr;
    }
    return new (mem) NANDHardwareAPI();
}

void NANDHardwareAPI::DeleteObj(NANDHardwareAPI* obj)
{
    if (!obj)
        return;
    obj->~NANDHardwareAPI();
    LM_Phapi::AlignedBufFree(obj);
}

NANDHardwareAPI::NANDHardwareAPI()
{
    // Zero every member first (the object sits in pool memory that is not cleared), then the
    // members that start with a value of their own.
    m_api_p = nullptr;
    m_PinCE = m_PinWE = m_PinOE = m_PinALE = m_PinCLE = 0;
    m_SwitchMask = m_SwitchMask2 = 0;
    m_AleMask = m_CleMask = 0;
    m_DataMask = 0;
    m_HalfPageRam = 0;
    m_SecondBufOffset = 0;
    m_FPGAVersion = 12;
    m_FPGARevision = 0;
    m_TLRevision = 0;
    m_DataWidth = 8;
    m_DirectPinMode = false;
    m_SpeedUp = false;
    m_ErrBitsAllowedPerSector = 0;
    m_SectorStructure = 0;
    m_PinCtrlReg_p = nullptr;
    for (int i = 0; i < 4; ++i) {
        m_DutAddrReg_p[i] = nullptr;
        m_DutDataReg_p[i] = nullptr;
    }
    m_DutAddrEnableReg_p = nullptr;
    m_NandModeReg_p = nullptr;
    m_PinSelectReg_p = nullptr;
    m_PinCfgReg_p = nullptr;
    m_PinCfg2Reg_p = nullptr;
    m_ExtPinEnableReg_p = nullptr;
    m_SingleSkt_p = nullptr;
    m_GangSkt_p = nullptr;
    m_CompareReg_p = nullptr;
    m_SM_CTRL_REG = m_SM_CONFIG_REG = m_SM_XFER_REG = m_SM_COMP_Q_REG = nullptr;
    m_SM_DATA_MASK_REG = m_SM_SWITCH_MASK_REG = m_SM_SWITCH_MASK2_REG = nullptr;
    m_SM_PIN_ROUTE_REG = m_SM_BITERR_REG = m_SM_EXT_PIN_REG = nullptr;
    m_SM_BUSYWAIT_REG = m_SM_BRAM_ADDR_REG = m_SD_BRAM_ADDR_REG = nullptr;
    m_FPGA_BRAM_p = m_FPGA_BRAM2_p = m_FPGA_BRAM3_p = nullptr;
    m_FPGA_BitErr_p = nullptr;
}

NANDHardwareAPI::~NANDHardwareAPI() noexcept(false) { RestoreHWDefaults(); }

void NANDHardwareAPI::ExceptionThrow(u32 code, u16 line, const char* file, const char* message)
{
    if (m_api_p)
        m_api_p->ExceptionRaise(code, line, file, message);
    // Only reachable when the driver is used before it knows its host: the services raise on
    // the registered host if there is one; with none there is nobody to end the call.
    LM_Phapi::ExceptionThrow(code, line, file, message);
    std::abort();
}

void NANDHardwareAPI::ThrowF(u32 code, u16 line, const char* file, const char* format, ...)
{
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ExceptionThrow(code, line, file, text);
}

// --- Detection -------------------------------------------------------------------------------

int NANDHardwareAPI::Initialize(FlashProgAPI* api, bool directPinMode)
{
    m_DirectPinMode = directPinMode;
    m_api_p = api;
    if (!api)
        return 1;

    m_SingleSkt_p = static_cast<volatile u16*>(api->SingleSktAddrGet());
    m_GangSkt_p = static_cast<volatile u16*>(api->GangSktAddrGet());
    m_CompareReg_p = api->IoAddr2Get();
    m_PinCtrlReg_p = static_cast<volatile u32*>(api->RegAddrGet(4));
    for (int i = 0; i < 4; ++i)
        m_DutAddrReg_p[i] = static_cast<volatile u16*>(api->RegAddrGet(i));
    for (int i = 0; i < 4; ++i)
        m_DutDataReg_p[i] = static_cast<volatile u16*>(api->RegAddrGet(13 + i));
    m_DutAddrEnableReg_p = static_cast<volatile u16*>(api->RegAddrGet(7));
    m_NandModeReg_p = static_cast<volatile u16*>(api->RegAddrGet(26));
    m_PinSelectReg_p = static_cast<volatile u16*>(api->RegAddrGet(21));
    m_PinCfgReg_p = static_cast<volatile u32*>(api->RegAddrGet(8));
    m_PinCfg2Reg_p = static_cast<volatile u16*>(api->RegAddrGet(9));
    m_ExtPinEnableReg_p = static_cast<volatile u16*>(api->RegAddrGet(5));

    const BusAddr base = platform::BusAddrOf(m_PinCtrlReg_p) & 0xFFFF0000u;
    m_SM_CTRL_REG = EngineReg(base, SM_CTRL_OFS);
    m_SM_CONFIG_REG = EngineReg(base, SM_CONFIG_OFS);
    m_SM_XFER_REG = EngineReg(base, SM_XFER_OFS);
    m_SM_COMP_Q_REG = EngineReg(base, SM_COMP_Q_OFS);
    m_SM_DATA_MASK_REG = EngineReg(base, SM_DATA_MASK_OFS);
    m_SM_SWITCH_MASK_REG = EngineReg(base, SM_SWITCH_MASK_OFS);
    m_SM_SWITCH_MASK2_REG = EngineReg(base, SM_SWITCH_MASK2_OFS);
    m_SM_PIN_ROUTE_REG = EngineReg(base, SM_PIN_ROUTE_OFS);
    m_SM_BITERR_REG = EngineReg(base, SM_BITERR_OFS);
    m_SM_EXT_PIN_REG = EngineReg(base, SM_EXT_PIN_OFS);
    m_SM_BUSYWAIT_REG = EngineReg(base, SM_BUSYWAIT_OFS);
    m_SM_BRAM_ADDR_REG = EngineReg(base, SM_BRAM_ADDR_OFS);
    m_SD_BRAM_ADDR_REG = EngineReg(base, SD_BRAM_ADDR_OFS);
    m_FPGA_BRAM_p = EngineReg(base, BRAM_OFS);
    m_FPGA_BRAM2_p = EngineReg(base, BRAM2_OFS);
    m_FPGA_BRAM3_p = EngineReg(base, BRAM3_OFS);
    m_FPGA_BitErr_p = nullptr;
    m_SpeedUp = false;
    m_TLRevision = 0;

    const u32 ver = Rd(static_cast<volatile u32*>(api->RegAddrGet(12)));
    m_FPGAVersion = static_cast<u16>(ver & 0xFFFF);
    m_FPGARevision = static_cast<u8>(ver >> 24);

    char text[128];
    std::snprintf(text, sizeof text, "FPGA version (0x%X; revision %d)\n", m_FPGAVersion, m_FPGARevision);
    ose::dbgprintf("%s", text);
    Post2EvtLog(text);

    switch (m_FPGAVersion) {
    case 0xF019:
        std::snprintf(text, sizeof text, "Using Nandx16 TSOP FPGA (0x%X)\n", m_FPGAVersion);
        Post2EvtLog(text);
        break;
    case 0xF110:
    case 0xF111:
    case 0xF116:
        std::snprintf(text, sizeof text, "Using Nand accelerated FPGA (0x%X; revision %d)\n", m_FPGAVersion,
                      m_FPGARevision);
        Post2EvtLog(text);
        m_SpeedUp = true;
        if (m_FPGARevision < 3 && m_FPGAVersion != 0xF116) {
            std::snprintf(text, sizeof text, "obsolete FPGA revision 0x%X", m_FPGARevision);
            ose::dbgprintf("%s", text);
            m_SpeedUp = false;
            ExcErrorMsg(ERR_ASSERT, __LINE__, s_File, text);
            return 1;
        }
        if (m_FPGAVersion == 0xF116)
            m_FPGA_BitErr_p = EngineReg(base, BITERR_OFS);
        break;
    case 0xF112:
    case 0xF117:
        m_TLRevision = m_FPGARevision;
        m_FPGARevision = 0;
        std::snprintf(text, sizeof text, "Using Nand-TL FPGA (0x%X; revision %d)\n", m_FPGAVersion, m_TLRevision);
        Post2EvtLog(text);
        m_SpeedUp = true;
        if (m_TLRevision < 2 && m_FPGAVersion != 0xF117) {
            std::snprintf(text, sizeof text, "obsolete FPGA revision 0x%X", m_TLRevision);
            ose::dbgprintf("%s", text);
            m_SpeedUp = false;
            ExcErrorMsg(ERR_ASSERT, __LINE__, s_File, text);
            return 1;
        }
        if (m_FPGAVersion == 0xF117)
            m_FPGA_BitErr_p = EngineReg(base, BITERR_OFS);
        m_FPGA_BRAM_p = EngineReg(base, TL_BRAM_OFS);
        m_FPGA_BRAM3_p = EngineReg(base, TL_BRAM_OFS + TL_PAGE_RAM_SIZE / 2);
        if (platform::BusAddrOf(m_FPGA_BRAM3_p) - platform::BusAddrOf(m_FPGA_BRAM_p) != TL_PAGE_RAM_SIZE / 2)
            ExceptionThrow(ERR_ASSERT, __LINE__, s_File,
                           "assert failed: (DWORD)m_FPGA_BRAM3_p - (DWORD)m_FPGA_BRAM_p == TL_PAGE_RAM_SIZE/2");
        break;
    default:
        if ((m_FPGAVersion & 0xF000) == 0) {
            if (m_FPGAVersion < 8) {
                std::snprintf(text, sizeof text,
                              "I expect to see a standard FPGA version 8 or higher, but this is version 0x%X\n",
                              m_FPGAVersion);
                Post2EvtLog(text);
                ExceptionThrow(ERR_SETTING, __LINE__, s_File, "wrong FPGA version");
            }
            std::snprintf(text, sizeof text, "Using standard FPGA (0x%X)\n", m_FPGAVersion);
            Post2EvtLog(text);
        }
        break;
    }

    if (!LM_Phapi::m_initialized)
        theLM_Phapi.Initialize();
    theLM_Phapi.SetFPGAAccessWS(-1);

    if (m_SpeedUp)
        FPGARegisterTest();

    u32 value = 0;
    api->SFValueGet("Error bits allowed per sector", &value);
    m_ErrBitsAllowedPerSector = static_cast<u8>(value);
    if (m_ErrBitsAllowedPerSector > 0 && !m_FPGA_BitErr_p) {
        m_ErrBitsAllowedPerSector = 0;
        ExceptionThrow(ERR_SETTING, __LINE__, s_File,
                       "!!!!!System or FPGA or 16bits can't support Error Bits for Sector, DISABLED IT!!!!!\n");
    }
    if (m_ErrBitsAllowedPerSector > 0)
        ose::dbgprintf("ErrBitsAllowedPerSector = #%d \n", m_ErrBitsAllowedPerSector);
    else
        ose::dbgprintf("Error Bits Checking for Sector Disabled\n");

    value = 0;
    api->SFValueGet("sector structure for error bits", &value);
    m_SectorStructure = static_cast<u8>(value);
    if (m_ErrBitsAllowedPerSector > 0) {
        switch (value) {
        case 0:
            ose::dbgprintf("Sector Structre for Error Bits: 528B (continuous from main area to spare area)\n");
            break;
        case 1:
            ose::dbgprintf("Sector Structre for Error Bits:  528B (512B of main area + 16 of spare area)\n");
            break;
        case 2:
            ose::dbgprintf("Sector Structre for Error Bits: AutoSize (continuous from main area to spare area)\n");
            break;
        case 3:
            ose::dbgprintf("Sector Structre for Error Bits:  AutoSize (512B of main area + num of spare area)\n");
            break;
        default:
            ExceptionThrow(ERR_SETTING, __LINE__, s_File,
                           "!Not supported option of 'sector structure for error bits' !\n");
        }
    }
    return 0;
}

// --- Self-tests ------------------------------------------------------------------------------

void NANDHardwareAPI::FPGARegisterTest()
{
    ose::dbgprintf("FPGARegisterTest\n");
    volatile u16* regs[7] = {m_CompareReg_p,    m_DutAddrReg_p[0],    m_DutAddrReg_p[1], m_DutAddrReg_p[2],
                             m_DutAddrReg_p[3], m_DutAddrEnableReg_p, m_PinCfg2Reg_p};
    u16 saved[7];
    for (int r = 0; r < 7; ++r)
        saved[r] = Rd(regs[r]);

    u16 table[11] = {0x1234, 0x0000, 0xFFFF, 0x5555, 0xAA55, 0x55AA, 0x00FF, 0xFF00, 0xABCD, 0xDEAD, 0xBEEF};
    int code = 0;
    for (int pass = 0; pass < 1000; ++pass) {
        for (int k = 0; k < 4; ++k) {
            for (int r = 0; r < 7; ++r)
                Wr(regs[r], table[k + r]);
            for (int r = 0; r < 7; ++r) {
                u16 back = Rd(regs[r]);
                // Only the low byte of the pin configuration register holds what was written.
                u16 mask = r == 6 ? 0x00FF : 0xFFFF;
                if ((back & mask) != (table[k + r] & mask))
                    code = r + 1;
            }
        }
        for (int i = 0; i < 11; ++i)
            table[i] = static_cast<u16>(table[i] + 1);
    }
    for (int r = 0; r < 7; ++r)
        Wr(regs[r], saved[r]);

    if (code != 0)
        ThrowF(ERR_ASSERT, __LINE__, s_File, "FPGARegisterTest failed - code %d\n", code);
    FPGATest_BRAM();
}

void NANDHardwareAPI::FPGATest_BRAM()
{
    ose::dbgprintf("FPGATest_BRAM\n");
    const u32 patternWords = TL_PAGE_RAM_SIZE / 4;
    u32* pattern = static_cast<u32*>(m_api_p->MemAlloc(TL_PAGE_RAM_SIZE));
    if (!pattern)
        ExceptionThrow(ERR_SETTING, __LINE__, s_File, "No enough memory for FPGATest_BRAM");
    for (u32 i = 0; i < patternWords; ++i)
        pattern[i] = s_BramPattern[i % 8];

    const bool tl = IsTranslaneFPGA();
    const bool second = m_FPGARevision >= 4;
    const BusAddr bram = platform::BusAddrOf(m_FPGA_BRAM_p);
    const BusAddr bram2 = platform::BusAddrOf(m_FPGA_BRAM2_p);
    const BusAddr bram3 = platform::BusAddrOf(m_FPGA_BRAM3_p);
    int code = 0;

    for (u32 r = 0; r < 1000 && code == 0; ++r) {
        if (!tl) {
            FillIndexed(bram, 0x800, r);
            if (second)
                FillIndexed(bram3, 0x800, r + 1);
            if (!CheckIndexed(bram, 0x800, r))
                code = 1;
            else if (second && !CheckIndexed(bram3, 0x800, r + 1))
                code = 2;
        } else {
            FillIndexed(bram, 0x1200, r);
            if (!CheckIndexed(bram, 0x1200, r))
                code = 2;
        }
    }

    for (int pass = 0; pass < 100 && code == 0; ++pass) {
        if (!tl) {
            platform::BusCopyToRam(bram, pattern, 0x800 * 4);
            platform::BusCopyToRam(bram2, pattern, 16 * 4);
            if (second)
                platform::BusCopyToRam(bram3, pattern + 0x800, 0x800 * 4);
            if (!CheckWords(bram, pattern, 0x800))
                code = 50;
            else if (!CheckWords(bram2, pattern, 16))
                code = 51;
            else if (second && !CheckWords(bram3, pattern + 0x800, 0x800))
                code = 52;
        } else {
            platform::BusCopyToRam(bram, pattern, 0x1200 * 4);
            if (!CheckWords(bram, pattern, 0x1200))
                code = 3;
        }
        for (u32 i = 0; i < 0x1000; ++i)
            pattern[i] += static_cast<u32>(std::rand());
    }

    ZeroWords(bram, tl ? 0x1200 : 0x800);
    ZeroWords(bram2, 16);
    if (second)
        ZeroWords(bram3, 0x800);
    m_api_p->MemFree(pattern);

    if (code != 0)
        ThrowF(ERR_ASSERT, __LINE__, s_File, "Reset to solve: BRAM failed - code %d", code);
}

// --- Pins ------------------------------------------------------------------------------------

void NANDHardwareAPI::InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E oe, PIN_NAME_E ale, PIN_NAME_E cle)
{
    m_PinCE = ce;
    m_PinWE = we;
    m_PinOE = oe;
    m_PinALE = ale;
    m_PinCLE = cle;
    m_SwitchMask = 0;
    m_SwitchMask2 = 0;
    // The routing register belongs to the engine; an FPGA without one has nothing to route.
    if (m_SpeedUp)
        Wr(m_SM_PIN_ROUTE_REG, 0);
    m_api_p->PinSetupBegin(16);

    if (m_DirectPinMode) {
        theLM_Phapi.SetNandLegacyMode(true);
        SetBits32(m_PinCfgReg_p, 0x0F);
        SetBits32(m_PinCfgReg_p, 0x30);
        ClearBits32(m_PinCfgReg_p, 0xC0);
        ClearBits16(m_PinCfg2Reg_p, 0x03);
        SetBits16(m_NandModeReg_p, 0x100);
        m_CleMask = 0x10;
        m_AleMask = 0x20;
        m_SwitchMask = 0xF0;
        m_SwitchMask2 = 0;
        // The direct adapters wire the NAND strobes to these pins only.
        if (we != 166 || oe != 167 || ale != 165 || cle != 164)
            ExceptionThrow(ERR_ASSERT, __LINE__, s_File, nullptr);
    } else {
        if (oe == 5 || oe == 9) {
            m_SwitchMask2 |= 0x1;
        } else if (oe == 187) {
            Wr(m_PinSelectReg_p, static_cast<u16>((Rd(m_PinSelectReg_p) & 0xF000) | 0x800));
            m_SwitchMask |= 0x08000000;
            if (m_SpeedUp)
                SetBits32(m_SM_PIN_ROUTE_REG, 0x00400000);
        } else {
            ExceptionThrow(ERR_NOT_SUPPORTED, __LINE__, s_File, "unsupported setting for OE pin");
        }
        if (we == 6 || we == 10) {
            m_SwitchMask2 |= 0x2;
        } else if (we == 186) {
            Wr(m_PinSelectReg_p, static_cast<u16>((Rd(m_PinSelectReg_p) & 0xFC00) | 0x100));
            m_SwitchMask |= 0x04000000;
        } else {
            ExceptionThrow(ERR_NOT_SUPPORTED, __LINE__, s_File, "unsupported setting for WE pin");
        }

        if (!m_SpeedUp) {
            m_AleMask = GetAdxRegValue(ale);
            if (m_AleMask == 0)
                ExceptionThrow(ERR_NOT_SUPPORTED, __LINE__, s_File, "unsupported setting for ALE pin");
            m_CleMask = GetAdxRegValue(cle);
            if (m_CleMask == 0)
                ExceptionThrow(ERR_NOT_SUPPORTED, __LINE__, s_File, "unsupported setting for CLE pin");
        } else {
            if (ale == 178) {
                m_AleMask = 0x40000;
            } else if (ale == 188) {
                m_AleMask = 0x10000000;
                SetBits32(m_SM_PIN_ROUTE_REG, 0x02000000);
            } else if (ale == 190) {
                m_AleMask = 0x40000000;
                SetBits32(m_SM_PIN_ROUTE_REG, 0x20000000);
            } else {
                ExceptionThrow(ERR_NOT_SUPPORTED, __LINE__, s_File, "unsupported setting for ALE pin");
            }
            m_SwitchMask |= m_AleMask;
            if (cle == 177) {
                m_CleMask = 0x20000;
            } else if (cle == 189) {
                m_CleMask = 0x20000000;
                SetBits32(m_SM_PIN_ROUTE_REG, 0x0C000000);
            } else {
                ExceptionThrow(ERR_NOT_SUPPORTED, __LINE__, s_File, "unsupported setting for CLE pin");
            }
            m_SwitchMask |= m_CleMask;
        }

        m_api_p->PinDriverSet(ale, 1, false);
        m_api_p->PinDriverSet(cle, 1, false);
        m_api_p->PinDriverSet(ce, 1, true);
        m_api_p->PinDriverSet(we, 4, true);
        m_api_p->PinDriverSet(oe, 4, true);
    }

    ClearBits32(m_PinCtrlReg_p, m_CleMask);
    ClearBits32(m_PinCtrlReg_p, m_AleMask);
}

void NANDHardwareAPI::PinSet(PIN_NAME_E pin, PIN_LEVEL_E level)
{
    if (m_DirectPinMode && pin == 8) {
        if (level == PIN_LEVEL_LOW)
            ClearBits32(m_PinCtrlReg_p, ActiveDUTMaskGet() & 0xF);
        else if (level == PIN_LEVEL_HIGH)
            SetBits32(m_PinCtrlReg_p, 0xF);
        else
            ExceptionThrow(ERR_SETTING, __LINE__, s_File, nullptr);
        return;
    }
    m_api_p->PinLevelSet(pin, level, 0, 0);
}

void NANDHardwareAPI::SetDataPins(u16 value, bool drive)
{
    if (!m_DirectPinMode)
        return;
    SetBits32(m_PinCtrlReg_p, 0x40);
    SetBits32(m_PinCfgReg_p, 0x40);
    if (drive)
        Wr(m_GangSkt_p, value);
    else
        (void)Rd(m_GangSkt_p);
    ClearBits32(m_PinCfgReg_p, 0x40);
}

void NANDHardwareAPI::ExtPinSet(PIN_NAME_E pin, PIN_LEVEL_E level, u8 dutMask)
{
    if (!IsDUTSpecificCESupported())
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "assert failed: IsDUTSpecificCESupported()==true");
    u32 shift;
    switch (pin) {
    case 225: shift = 0; break;
    case 226: shift = 4; break;
    case 227: shift = 8; break;
    case 228: shift = 12; break;
    case 4:
    case 8: shift = 16; break;
    case 26: shift = 20; break;
    default: ExceptionThrow(ERR_ARGUMENT, __LINE__, s_File, nullptr);
    }
    const u32 bits = static_cast<u32>(dutMask & 0xF) << shift;
    if (level == PIN_LEVEL_LOW)
        ClearBits32(m_SM_EXT_PIN_REG, bits);
    else if (level == PIN_LEVEL_HIGH)
        SetBits32(m_SM_EXT_PIN_REG, bits);
    else
        ExceptionThrow(ERR_ARGUMENT, __LINE__, s_File, nullptr);
}

void NANDHardwareAPI::ExtPinEnable(bool on)
{
    if (!IsDUTSpecificCESupported())
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "assert failed: IsDUTSpecificCESupported()==true");
    if (!on) {
        ClearBits16(m_ExtPinEnableReg_p, 0x4000);
        return;
    }
    const u16 used = Rd(m_ExtPinEnableReg_p);
    u32 mask = 0;
    if (used & 0x0004) mask |= 0x000F0000;
    if (used & 0x0008) mask |= 0x0000000F;
    if (used & 0x0010) mask |= 0x000000F0;
    if (used & 0x0020) mask |= 0x00000F00;
    if (used & 0x0040) mask |= 0x0000F000;
    if (used & 0x8000) mask |= 0x00F00000;
    Wr(m_SM_EXT_PIN_REG, mask);
    SetBits16(m_ExtPinEnableReg_p, 0x4000);
}

// --- Defaults --------------------------------------------------------------------------------

void NANDHardwareAPI::RestoreHWDefaults()
{
    // A driver that never reached its host has nothing to restore.
    if (!m_api_p || !m_NandModeReg_p)
        return;
    theLM_Phapi.SetNandLegacyMode(false);
    theLM_Phapi.SetFPGAAccessWS(-1);
    m_api_p->BusTimingSet(0);
    ClearBits16(m_NandModeReg_p, 0x100);
    if (m_SpeedUp) {
        SM_ResetSwitchMask();
        SM_Clear();
    }
}

void NANDHardwareAPI::SetFPGADefaults()
{
    Wr(m_SM_CONFIG_REG, 0);
    Wr(m_SM_XFER_REG, 0);
    Wr(m_SM_DATA_MASK_REG, 0);
    Wr(m_SM_SWITCH_MASK_REG, 0);
    Wr(m_SM_SWITCH_MASK2_REG, 0);
    Wr(m_SM_XFER_REG, 0);
    Wr(m_SM_PIN_ROUTE_REG, 0);
    SM_Clear();
    if (IsDUTSpecificCESupported())
        ExtPinEnable(false);
    volatile u32* regs[7] = {m_SM_CONFIG_REG,       m_SM_XFER_REG, m_SM_DATA_MASK_REG, m_SM_SWITCH_MASK_REG,
                             m_SM_SWITCH_MASK2_REG, m_SM_XFER_REG, m_SM_PIN_ROUTE_REG};
    for (int i = 0; i < 7; ++i) {
        if (Rd(regs[i]) != 0)
            ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "SetFPGADefaults: Register reset fail");
    }
}

void NANDHardwareAPI::SM_InitNandParameters(const NAND_API_PARMS* p)
{
    m_DataMask = 0;
    m_DataWidth = static_cast<u8>(p->DataWidth);
    u32 word = p->NumAddrBytes & 7;
    if (p->TwoByteReadCmd)
        word |= 0x10;
    if (p->DataWidth == 8) {
        m_DataMask = 0xFF;
        m_SecondBufOffset = m_FPGARevision >= 4 ? 0x4000 : 0x1000;
        m_HalfPageRam = 0x2400;
        word |= 0x300;
    } else if (p->DataWidth == 16) {
        m_DataMask = 0xFFFF;
        m_SecondBufOffset = m_FPGARevision >= 4 ? 0x1000 : 0x800;
        m_HalfPageRam = 0x1200;
        word |= 0x400;
    } else {
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "unsupported data width");
    }

    word |= (p->WaitStates & 7) << 12;
    Wr(m_SM_CONFIG_REG, word);
    Wr(m_FPGA_BRAM_p, 0); // a write elsewhere, so the read-back comes from the register
    if (Rd(m_SM_CONFIG_REG) != word)
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "SM_COUNT_REG verify fail");

    const u32 xfer = p->PageSize & 0xFFFF;
    Wr(m_SM_XFER_REG, xfer);
    Wr(m_FPGA_BRAM_p, 0);
    if (Rd(m_SM_XFER_REG) != xfer)
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "m_SM_START_ADDR_REG verify fail");

    const u32 cfg = Rd(m_SM_CONFIG_REG);
    const u32 size = Rd(m_SM_XFER_REG);
    ose::dbgprintf("NandAPI params: PageSize=%d\tNumAddrBytes=%d\tTwoByteReadCmd=%d\tWaitStates=%d\n",
                   static_cast<int>(size & 0xFFFF), static_cast<int>(cfg & 7), static_cast<int>((cfg >> 4) & 1),
                   static_cast<int>((cfg >> 12) & 7));

    const bool busyWaitReg =
        m_SpeedUp && (((m_FPGAVersion == 0xF110 || m_FPGAVersion == 0xF111) && m_FPGARevision >= 6) ||
                      m_FPGAVersion == 0xF116);
    if (busyWaitReg) {
        Wr(m_SM_BUSYWAIT_REG, p->uSdelayBusyPoll * 48);
        ose::dbgprintf("*m_SM_BUSYWAIT_REG = #%d(clks at 48Mhz)\n", static_cast<int>(Rd(m_SM_BUSYWAIT_REG)));
    } else if (p->uSdelayBusyPoll != 0) {
        ose::dbgprintf("*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #%d!!!!!\n",
                       static_cast<int>(p->uSdelayBusyPoll));
    }
}

void NANDHardwareAPI::SM_Clear()
{
    SetBits32(m_SM_CTRL_REG, SM_CTRL_RESET);
    // The reset needs one tick of the controller's timer. A timer that never moves must not
    // hang the call: after this many reads the checks below decide.
    const BusAddr tcn1 = (platform::ReadIMMR() & 0xFFFF0000u) + TCN1_OFS;
    const u16 start = platform::BusRead16(tcn1);
    for (u32 i = 0; i < 1000000 && platform::BusRead16(tcn1) == start; ++i) {
    }
    Wr(m_SM_CTRL_REG, 0);
    Wr(m_SM_XFER_REG, 0);
    const u32 ctrl = Rd(m_SM_CTRL_REG);
    if (ctrl & 1)
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "Clear: SM busy fail");
    if (ctrl != 0)
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "Clear: SM reset failed");
    if (Rd(m_SM_COMP_Q_REG) != 0)
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "Clear: Compare result reset failed");
    if (Rd(m_SM_BITERR_REG) != 0)
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "Clear: BitError result reset failed");
}

// --- Gang bus cycles -------------------------------------------------------------------------

void NANDHardwareAPI::SetCLE(bool on)
{
    if (on)
        SetBits32(m_PinCtrlReg_p, m_CleMask);
    else
        ClearBits32(m_PinCtrlReg_p, m_CleMask);
}

void NANDHardwareAPI::SetALE(bool on)
{
    if (on)
        SetBits32(m_PinCtrlReg_p, m_AleMask);
    else
        ClearBits32(m_PinCtrlReg_p, m_AleMask);
}

void NANDHardwareAPI::AddrWriteSet(const u16 bytes[4])
{
    for (int i = 0; i < 4; ++i)
        Wr(m_DutAddrReg_p[i], bytes[i]);
    const u16 enable = Rd(m_DutAddrEnableReg_p);
    Wr(m_DutAddrEnableReg_p, 0xFFFF);
    SetALE(true);
    Wr(m_GangSkt_p, 0);
    SetALE(false);
    Wr(m_DutAddrEnableReg_p, enable);
    for (int i = 0; i < 4; ++i)
        Wr(m_DutAddrReg_p[i], 0);
}

// The data cycles go out in the buffer's memory order, one 16-bit port write per byte (or
// bus word), however the buffer is aligned.

void NANDHardwareAPI::DataWriteBuff8(const u8* data, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        Wr(m_GangSkt_p, data[i]);
}

void NANDHardwareAPI::DataWriteBuff16(const u16* data, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        Wr(m_GangSkt_p, data[i]);
}

// Each read of the gang data port returns the DUTs whose byte differed from the compare
// register; only DUT bits 0-3 are handed on.
u16 NANDHardwareAPI::DataCompareBuff8(const u8* data, u32 count)
{
    u16 fail = 0;
    for (u32 i = 0; i < count; ++i) {
        Wr(m_CompareReg_p, data[i]);
        fail |= Rd(m_GangSkt_p);
    }
    return fail & 0xF;
}

u16 NANDHardwareAPI::DataCompareBuff16(const u16* data, u32 count)
{
    u16 fail = 0;
    for (u32 i = 0; i < count; ++i) {
        Wr(m_CompareReg_p, data[i]);
        fail |= Rd(m_GangSkt_p);
    }
    return fail & 0xF;
}
