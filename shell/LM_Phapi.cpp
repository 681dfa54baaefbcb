// Hardware and host services shared by the algorithm, the engine driver and the schemes.
#include "LM_Phapi.h"

#include "ErrorCodes.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/ose.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Errors raised here name this file.
const char kSrcFile[] = "LM_Phapi.cpp";

// Source lines that the host sees with each error of this unit.
const u16 LINE_POOL_ELEMENTS = 136;
const u16 LINE_POOL_BYTES = 153;
const u16 LINE_BOARD_UNDETERMINED = 240;
const u16 LINE_BOARD_UNKNOWN = 291;
const u16 LINE_WAIT_STATES = 298;
const u16 LINE_DETECTED_WAIT_STATES = 320;
const u16 LINE_SINGLE_SOCKET = 402;
const u16 LINE_GANG_MASK = 438;
const u16 LINE_DUT_NEGATIVE = 880;
const u16 LINE_DUT_PAST_LAST = 881;

// Memory-controller chip-select registers, from the internal memory map base.
const u32 MC_BR0 = 0x100;
const u32 MC_OR0 = 0x104;
const u32 MC_BR3 = 0x118;
const u32 MC_OR3 = 0x11C;
const u32 MC_BASE_MASK = 0xFFF00000u;
const u32 FPGA_CS_BASE = 0xFA400000u;
const u32 OR_WAIT_STATES = 0x000000F0u;
const u32 OR3_NEEDS_PATCH = 0x00008000u;

char g_fcPrintfBuf[LM_Phapi::FC_PRINTF_BUF_SIZE];

// The debug allocation list.
struct MALLOC_INFO {
    void* pointer;
    u32 line;
    char file[100];
};
MALLOC_INFO** g_MallocInfo = nullptr;
u16 g_MallocInfoCount = 0;

// ClockMS: the last microsecond reading and the milliseconds lost to wraps so far.
u32 g_ClockLastUs = 0;
u32 g_ClockWrapMs = 0;
const u32 CLOCK_WRAP_MS = 4294967; // 2^32 microseconds

void LazyInit()
{
    if (!LM_Phapi::m_initialized)
        theLM_Phapi.Initialize();
}

void PostPiece(const char* piece)
{
    LazyInit();
    if (LM_Phapi::m_flashapi_p) {
        LM_Phapi::m_flashapi_p->EvtLogPost(piece);
    } else {
        // No host to post to yet: keep the line in the debug output rather than lose it.
        ose::dbgwrite(piece, static_cast<int>(std::strlen(piece)));
        ose::dbgwrite("\n", 1);
    }
}

// One line: nothing when empty, else pieces of exactly the line limit, then the rest.
void PostLine(char* line)
{
    size_t len = std::strlen(line);
    while (len > static_cast<size_t>(LM_Phapi::EVTLOG_LINE_MAX)) {
        char piece[LM_Phapi::EVTLOG_LINE_MAX + 1];
        std::memcpy(piece, line, LM_Phapi::EVTLOG_LINE_MAX);
        piece[LM_Phapi::EVTLOG_LINE_MAX] = '\0';
        PostPiece(piece);
        line += LM_Phapi::EVTLOG_LINE_MAX;
        len -= LM_Phapi::EVTLOG_LINE_MAX;
    }
    if (len > 0)
        PostPiece(line);
}

} // namespace

bool LM_Phapi::m_initialized = false;
FlashProgAPI* LM_Phapi::m_flashapi_p = nullptr;
BadBlockMgr* LM_Phapi::m_BBMgr_p = nullptr;
alignas(8) u8 LM_Phapi::PsHeapBuff[LM_Phapi::POOL_SIZE];
u8* LM_Phapi::pPsElements[LM_Phapi::POOL_MAX_ELEMENTS + 1];
u32 LM_Phapi::pPSCurPtrNum = 0;
void (*LM_Phapi::InitializeCallBacks[LM_Phapi::MAX_INIT_CALLBACKS])();
int LM_Phapi::nNumInitCB = 0;

// Constant-initialised, so the services are in place before any other static initialiser of
// the module runs, whatever the link order.
LM_Phapi theLM_Phapi;

// --- Register helpers ---------------------------------------------------------------------

u16 LM_Phapi::Rd16(volatile u16* r) { return r ? platform::Rd(r) : 0; }

void LM_Phapi::Wr16(volatile u16* r, u16 v)
{
    if (r)
        platform::Wr(r, v);
}

void LM_Phapi::SetBits16(volatile u16* r, u16 bits, bool on)
{
    u16 v = Rd16(r);
    Wr16(r, on ? static_cast<u16>(v | bits) : static_cast<u16>(v & ~bits));
}

BusAddr LM_Phapi::MemCtrlBase() { return platform::ReadIMMR() & 0xFFFF0000u; }

u32 LM_Phapi::WaitStateRegAddr() const { return MemCtrlBase() + (m_BoardType == BOARD_FPGA_ON_CS3 ? MC_OR3 : MC_OR0); }

// --- Initialisation -----------------------------------------------------------------------

void LM_Phapi::Initialize()
{
    FlashProgAPI* api = m_flashapi_p;
    // Everything below asks the host; before one registers there is nothing to do.
    if (!api)
        return;

    m_DutCtrlReg_p = static_cast<volatile u16*>(api->RegAddrGet(6));
    m_ModeReg_p = static_cast<volatile u16*>(api->RegAddrGet(5));
    m_NandModeReg_p = static_cast<volatile u16*>(api->RegAddrGet(26));
    m_FpgaVerReg_p = static_cast<volatile u32*>(api->RegAddrGet(12));
    // The scope register sits at a fixed offset in the DUT control register's block.
    m_ScopeReg_p = m_DutCtrlReg_p
        ? platform::BusPtr<u16>((platform::BusAddrOf(m_DutCtrlReg_p) & 0xFFFF0000u) | 0x000Cu)
        : nullptr;
    m_SingleSktBase_p = api->SingleSktAddrGet();
    m_GangSktBase_p = api->GangSktAddrGet();
    m_CompareReg_p = api->IoAddr2Get();
    m_MaskReg_p = api->IoAddr3Get();
    m_OscCtrlReg_p = static_cast<volatile u32*>(api->RegAddrGet(8));
    m_OscFreqReg_p = static_cast<volatile u32*>(api->RegAddrGet(21));

    // Which chip select the FPGA sits on tells the board, and holds its wait states.
    BusAddr mc = MemCtrlBase();
    u32 br3 = platform::BusRead32(mc + MC_BR3);
    u32 br0 = platform::BusRead32(mc + MC_BR0);
    if ((br3 & MC_BASE_MASK) == FPGA_CS_BASE) {
        m_BoardType = BOARD_FPGA_ON_CS3;
        m_DetectedWaitStates = static_cast<int>((platform::BusRead32(mc + MC_OR3) & OR_WAIT_STATES) >> 4);
    } else if ((br0 & MC_BASE_MASK) == FPGA_CS_BASE) {
        m_BoardType = BOARD_FPGA_ON_CS0;
        m_DetectedWaitStates = static_cast<int>((platform::BusRead32(mc + MC_OR0) & OR_WAIT_STATES) >> 4);
    } else {
        m_BoardType = BOARD_UNKNOWN;
        ExceptionThrow(ERR_BOARD, LINE_BOARD_UNDETERMINED, kSrcFile, "unable to determine Controller Board type");
    }

    u32 value = 0;
    if (api->SFValueGet("Debug Messages in Eventlog", &value))
        m_DebugToEvtLog = value != 0;

    SocketFailStatusClear();
    m_initialized = true;

    for (int i = 0; i < nNumInitCB; ++i) {
        ose::dbgprintf("LM_Phapi: InitializeCallBack_%i\n", i);
        if (InitializeCallBacks[i])
            InitializeCallBacks[i]();
    }
}

void LM_Phapi::SetFPGAAccessWS(int ws)
{
    if (m_BoardType == BOARD_UNKNOWN) {
        ExceptionThrow(ERR_BOARD, LINE_BOARD_UNKNOWN, kSrcFile, "unknown Controller Board type");
        return;
    }
    if (ws == -1) {
        ws = m_DetectedWaitStates;
        if (ws < 0 || ws > 15) {
            ExceptionThrow(ERR_ARGUMENT, LINE_DETECTED_WAIT_STATES, kSrcFile, nullptr);
            return;
        }
    } else if (ws < 0 || ws > 15) {
        ExceptionThrow(ERR_ARGUMENT, LINE_WAIT_STATES, kSrcFile, nullptr);
        return;
    }
    BusAddr orAddr = WaitStateRegAddr();
    u32 v = platform::BusRead32(orAddr);
    platform::BusWrite32(orAddr, (v & ~OR_WAIT_STATES) | (static_cast<u32>(ws) << 4));

    if (m_BoardType == BOARD_FPGA_ON_CS3) {
        v = platform::BusRead32(orAddr);
        if (v & OR3_NEEDS_PATCH) {
            platform::BusWrite32(orAddr, v & ~OR3_NEEDS_PATCH);
            ose::dbgprintf("LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n");
        }
    }
}

void LM_Phapi::LMRegisterAPI(FlashProgAPI* api)
{
    if (!api)
        return;
    m_flashapi_p = api;
    if (!m_initialized)
        theLM_Phapi.Initialize();
}

void LM_Phapi::InitCallbackSet(void (*callback)())
{
    if (nNumInitCB >= MAX_INIT_CALLBACKS) {
        ose::dbgprintf("LM_Phapi::InitCallbackSet: Max exceeded\n");
        return;
    }
    InitializeCallBacks[nNumInitCB++] = callback;
}

// --- Socket masks and modes ---------------------------------------------------------------

u16 LM_Phapi::ActiveDUTMaskGet() { return static_cast<u16>((Rd16(m_DutCtrlReg_p) & DUTCTRL_DUT_MASK) >> 12); }

u16 LM_Phapi::ActiveSocketMaskGet()
{
    // Socket s is DUT 5 - s: the four bits in reverse order.
    u16 dut = ActiveDUTMaskGet();
    u16 skt = 0;
    for (int n = 0; n < MAX_SOCKET_NUM; ++n)
        if (dut & (1u << n))
            skt = static_cast<u16>(skt | (1u << (MAX_SOCKET_NUM - 1 - n)));
    return skt;
}

bool LM_Phapi::ActiveReadDUTGet(u16* dut)
{
    u16 field = static_cast<u16>((Rd16(m_DutCtrlReg_p) & DUTCTRL_READ_DUT) >> 8);
    if (dut)
        *dut = static_cast<u16>(field + 1);
    return (Rd16(m_ModeReg_p) & MODE_SINGLE_SKT) != 0;
}

bool LM_Phapi::ActiveReadSocketGet(u16* socket)
{
    u16 dut = 0;
    bool single = ActiveReadDUTGet(&dut);
    if (socket)
        *socket = static_cast<u16>(5 - dut);
    return single;
}

void LM_Phapi::SetGangSktMode(u16 dutMask)
{
    if (dutMask > 15) {
        ExceptionThrow(ERR_ARGUMENT, LINE_GANG_MASK, kSrcFile, nullptr);
        return;
    }
    SetBits16(m_ModeReg_p, MODE_SINGLE_SKT, false);
    u16 v = Rd16(m_DutCtrlReg_p);
    Wr16(m_DutCtrlReg_p, static_cast<u16>((v & ~DUTCTRL_DUT_MASK) | (dutMask << 12)));
}

void LM_Phapi::SetSingleSktMode(u16 dut)
{
    if (dut > 4) {
        ExceptionThrow(ERR_ARGUMENT, LINE_SINGLE_SOCKET, kSrcFile, nullptr);
        return;
    }
    SetBits16(m_ModeReg_p, MODE_SINGLE_SKT, true);
    u16 v = static_cast<u16>(Rd16(m_DutCtrlReg_p) & ~(DUTCTRL_DUT_MASK | DUTCTRL_READ_DUT));
    if (dut >= 1)
        v = static_cast<u16>(v | ((dut - 1) << 8) | (1u << (12 + dut - 1)));
    Wr16(m_DutCtrlReg_p, v);
}

void LM_Phapi::SetNandLegacyMode(bool on) { SetBits16(m_NandModeReg_p, NANDMODE_LEGACY, on); }
void LM_Phapi::EnableHWByteSwap(bool on) { SetBits16(m_DutCtrlReg_p, DUTCTRL_HW_BYTE_SWAP, on); }
void LM_Phapi::SetGNGWSBit(bool on) { SetBits16(m_ModeReg_p, MODE_GNG_WS, on); }
void LM_Phapi::ScopePinSet(bool on) { SetBits16(m_ScopeReg_p, SCOPE_TRIGGER, on); }

void LM_Phapi::EnableAddressShift(bool on)
{
    // A hardware byte swap already moves the address lines: the shift then means the opposite.
    bool swapped = (Rd16(m_DutCtrlReg_p) & DUTCTRL_HW_BYTE_SWAP) != 0;
    SetBits16(m_NandModeReg_p, NANDMODE_ADDR_SHIFT, swapped ? on : !on);
}

void LM_Phapi::Set32BitAddressShift(int mode)
{
    u16 v = static_cast<u16>(Rd16(m_NandModeReg_p) & ~(NANDMODE_ADDR_SHIFT_32 | NANDMODE_ADDR_SHIFT));
    if (mode == 1)
        v = static_cast<u16>(v | NANDMODE_ADDR_SHIFT_32);
    else if (mode == 0)
        v = static_cast<u16>(v | NANDMODE_ADDR_SHIFT);
    Wr16(m_NandModeReg_p, v);
}

void LM_Phapi::OSC_Control_A31(bool on, AlgorithmTypes::OSC_FREQ_E code)
{
    if (!m_OscCtrlReg_p || !m_OscFreqReg_p)
        return;
    if (on) {
        platform::Wr(m_OscCtrlReg_p, platform::Rd(m_OscCtrlReg_p) & ~OSC_STOPPED);
        u32 f = platform::Rd(m_OscFreqReg_p);
        platform::Wr(m_OscFreqReg_p, (f & ~OSC_FREQ_FIELD) | ((static_cast<u32>(code) & 0xFFu) << 16));
        SetBits16(m_ModeReg_p, MODE_OSC_ENABLE, true);
    } else {
        SetBits16(m_ModeReg_p, MODE_OSC_ENABLE, false);
        platform::Wr(m_OscCtrlReg_p, platform::Rd(m_OscCtrlReg_p) | OSC_STOPPED);
    }
}

u16 LM_Phapi::FPGAVerGet() { return m_FpgaVerReg_p ? static_cast<u16>(platform::Rd(m_FpgaVerReg_p) & 0xFFFFu) : 0; }

// --- Socket failure status ----------------------------------------------------------------

void LM_Phapi::SocketFailStatusSet(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u64 address)
{
    for (int n = 0; n < MAX_SOCKET_NUM; ++n) {
        if (dutMask & (1u << n)) {
            m_SocketFailStatus[n].op = op;
            m_SocketFailStatus[n].address = address;
        }
    }
}

void LM_Phapi::SocketFailStatusGet(int dut, AlgorithmTypes::DEV_OP_E& op, u64& address)
{
    if (dut < 0 || dut >= MAX_SOCKET_NUM) {
        op = AlgorithmTypes::DEV_OP_NONE;
        address = 0;
        if (dut < 0)
            ExceptionThrow(ERR_ASSERT, LINE_DUT_NEGATIVE, kSrcFile, "assert failed: nDUT>=0");
        else
            ExceptionThrow(ERR_ASSERT, LINE_DUT_PAST_LAST, kSrcFile, "assert failed: nDUT<MAX_SOCKET_NUM");
        return;
    }
    op = m_SocketFailStatus[dut].op;
    address = m_SocketFailStatus[dut].address;
}

void LM_Phapi::SocketFailStatusClear()
{
    for (int n = 0; n < MAX_SOCKET_NUM; ++n) {
        m_SocketFailStatus[n].op = AlgorithmTypes::DEV_OP_NONE;
        m_SocketFailStatus[n].address = 0;
    }
}

// --- Aligned-buffer pool ------------------------------------------------------------------

void* LM_Phapi::AlignedBufGet(u32 size)
{
    if (pPSCurPtrNum >= POOL_MAX_ELEMENTS) {
        ExceptionThrow(ERR_POOL, LINE_POOL_ELEMENTS, kSrcFile, "too many elements allocated");
        return nullptr;
    }
    u32 requested = size;
    if (size == 0)
        size = 1;
    if (pPSCurPtrNum == 0) {
        std::uintptr_t b = reinterpret_cast<std::uintptr_t>(PsHeapBuff);
        std::uintptr_t r = (b + POOL_GRANULE - 1) & ~static_cast<std::uintptr_t>(POOL_GRANULE - 1);
        pPsElements[0] = PsHeapBuff + (r - b);
    }
    u8* start = pPsElements[pPSCurPtrNum];
    // Sizes are compared with the room left, so that no request wraps the arithmetic.
    u32 room = static_cast<u32>((PsHeapBuff + POOL_SIZE) - start);
    if (size > room || ((size + POOL_GRANULE - 1) & ~(POOL_GRANULE - 1)) > room) {
        char msg[48];
        std::snprintf(msg, sizeof msg, "unable to alloc %d bytes", static_cast<int>(requested));
        ExceptionThrow(ERR_POOL, LINE_POOL_BYTES, kSrcFile, msg);
        return nullptr;
    }
    u32 rounded = (size + POOL_GRANULE - 1) & ~(POOL_GRANULE - 1);
    ++pPSCurPtrNum;
    pPsElements[pPSCurPtrNum] = start + rounded;
    return start;
}

void LM_Phapi::AlignedBufFree(void*)
{
    // Elements go in the reverse order they came; an extra release finds nothing to free.
    if (pPSCurPtrNum > 0)
        --pPSCurPtrNum;
}

// --- Errors, clock ------------------------------------------------------------------------

void LM_Phapi::ExceptionThrow(u32 code, u16 line, const char* file, const char* message)
{
    if (m_flashapi_p)
        m_flashapi_p->ExceptionRaise(code, line, file, message);
    if (message)
        ose::dbgprintf("Error at %s line %d: %s\n", file ? file : "", line, message);
    else
        ose::dbgprintf("Error at %s line %d\n", file ? file : "", line);
}

u32 LM_Phapi::ClockMS()
{
    u32 now = ose::clock();
    if (now < g_ClockLastUs)
        g_ClockWrapMs += CLOCK_WRAP_MS;
    g_ClockLastUs = now;
    return now / 1000 + g_ClockWrapMs;
}

// --- C-linkage services -------------------------------------------------------------------

extern "C" {

void ExcErrorMsg(u32 code, u16 line, const char* file, const char* message)
{
    LazyInit();
    LM_Phapi::ExceptionThrow(code, line, file, message);
}

void Post2EvtLog(const char* text)
{
    if (!text)
        return;
    size_t len = std::strlen(text);
    char* copy = new char[len + 1];
    std::memcpy(copy, text, len + 1);

    char* line = copy;
    for (;;) {
        // A line feed anywhere ends the line before any carriage return does.
        char* end = std::strchr(line, '\n');
        if (!end)
            end = std::strchr(line, '\r');
        if (!end) {
            PostLine(line);
            break;
        }
        char* next = end;
        while (*next == '\n' || *next == '\r')
            *next++ = '\0';
        PostLine(line);
        line = next;
    }
    delete[] copy;
}

int fc_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(g_fcPrintfBuf, sizeof g_fcPrintfBuf, format, args);
    va_end(args);
    if (n < 0) {
        g_fcPrintfBuf[0] = '\0';
        n = 0;
    } else if (n >= static_cast<int>(sizeof g_fcPrintfBuf)) {
        n = static_cast<int>(sizeof g_fcPrintfBuf) - 1;
    }
    if (LM_Phapi::m_initialized && theLM_Phapi.m_DebugToEvtLog)
        Post2EvtLog(g_fcPrintfBuf);
    else
        ose::dbgwrite(g_fcPrintfBuf, n);
    return n;
}

u16 ActiveDUTMaskGet()
{
    LazyInit();
    return theLM_Phapi.ActiveDUTMaskGet();
}

u16 ActiveSocketMaskGet()
{
    LazyInit();
    return theLM_Phapi.ActiveSocketMaskGet();
}

void ScopePinSet(bool on)
{
    LazyInit();
    theLM_Phapi.ScopePinSet(on);
}

volatile void* SingleSktBaseAddrGet()
{
    LazyInit();
    return theLM_Phapi.SingleSktBaseAddrGet();
}

volatile void* GangSktBaseAddrGet()
{
    LazyInit();
    return theLM_Phapi.GangSktBaseAddrGet();
}

int SysEvtChk()
{
    LazyInit();
    return LM_Phapi::m_flashapi_p ? LM_Phapi::m_flashapi_p->SysEvtPoll() : 0;
}

void AddMallocInfo(void* p, int line, const char* file)
{
    // The count is 16 bits: a full list takes no more records.
    if (g_MallocInfoCount == 0xFFFF)
        return;
    MALLOC_INFO* rec = new MALLOC_INFO;
    rec->pointer = p;
    rec->line = static_cast<u32>(line);
    rec->file[0] = '\0';
    if (file) {
        std::strncpy(rec->file, file, sizeof rec->file - 1);
        rec->file[sizeof rec->file - 1] = '\0';
    }
    MALLOC_INFO** grown = new MALLOC_INFO*[g_MallocInfoCount + 1];
    for (u16 i = 0; i < g_MallocInfoCount; ++i)
        grown[i] = g_MallocInfo[i];
    grown[g_MallocInfoCount] = rec;
    delete[] g_MallocInfo;
    g_MallocInfo = grown;
    ++g_MallocInfoCount;
}

void RemoveMallocInfo(void* p)
{
    for (u16 i = 0; i < g_MallocInfoCount; ++i) {
        if (g_MallocInfo[i]->pointer == p) {
            delete g_MallocInfo[i];
            for (u16 j = i; j + 1 < g_MallocInfoCount; ++j)
                g_MallocInfo[j] = g_MallocInfo[j + 1];
            // An emptied list gives its array back rather than keeping it to the end.
            if (--g_MallocInfoCount == 0) {
                delete[] g_MallocInfo;
                g_MallocInfo = nullptr;
            }
            return;
        }
    }
}

void DumpMallocInfo()
{
    ose::dbgprintf("DumpMallocInfo:\n");
    for (u16 i = 0; i < g_MallocInfoCount; ++i)
        ose::dbgprintf("MALLOC: p=0x%X, %s line %d\n",
                       static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(g_MallocInfo[i]->pointer)),
                       g_MallocInfo[i]->file, static_cast<int>(g_MallocInfo[i]->line));
}

} // extern "C"
