// The NAND engine driver's page operations: page buffers and address sets, the engine's page
// state machine with its result and bit-error registers, the compares that count erroneous
// bits on the processor, and the registers of the mass-storage stream.
#include "NANDHardwareAPI.h"
#include "NANDHardwareRegs.h"

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "platform/bus.h"
#include "platform/ose.h"

#include <cstdio>
#include <cstring>

using platform::Rd;
using platform::Wr;
using namespace nandregs;

namespace {

const char s_File[] = "NANDHardwareAPI_SM.cpp";

// Storage-stream registers and the stream's page RAM as the processor reads it.
volatile u32* const SD_CTRL_REG = platform::BusPtr<u32>(0xFA800218);
volatile u32* const SD_COUNT_A_REG = platform::BusPtr<u32>(0xFA800228);
volatile u32* const SD_COUNT_B_REG = platform::BusPtr<u32>(0xFA800240);
const BusAddr TL_STORAGE_WINDOW = 0xFA824000;

const u32 SD_CTRL_BUSY = 0x400;
const u32 SD_CTRL_ERRORS[3] = {0x800, 0x1000, 0x2000};
const u32 SD_CTRL_HALF = 0x4000;
const u32 SD_CTRL_LOAD = 0x20000;
const u32 SD_CTRL_WRAP = 0x800000;
const u32 SD_CTRL_PAGES = 0x3F000000;
const u32 SD_CTRL_MUX = 0xC0000000;

const u32 XFER_SECOND_BUF = 0x20000000;

// The second page buffer inside a shared page RAM, in bytes from its start.
const u32 SHARED_SECOND_BUF_OFS = 0x1000;

u32 PagesField(int pages) { return (static_cast<u32>(pages - 1) & 0x3F) << 24; }

} // namespace

// --- Page buffers and addresses --------------------------------------------------------------

BusAddr NANDHardwareAPI::SecondBufAddr() const
{
    if (m_FPGARevision >= 4 || IsTranslaneFPGA())
        return platform::BusAddrOf(m_FPGA_BRAM3_p);
    return platform::BusAddrOf(m_FPGA_BRAM_p) + SHARED_SECOND_BUF_OFS;
}

void NANDHardwareAPI::CopyData2BRAM(const u8* src, bool second, u32 nbytes)
{
    const BusAddr dst = second ? SecondBufAddr() : platform::BusAddrOf(m_FPGA_BRAM_p);
    const u32 whole = nbytes & ~3u;
    platform::BusCopyToRam(dst, src, whole);
    // The page RAM takes whole words; a short tail is read byte by byte, so nothing past
    // the caller's buffer (which may end with the image window) is touched, and the rest of
    // its word is padded as erased flash.
    if (whole != nbytes) {
        u8 tail[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        for (u32 i = whole; i < nbytes; ++i)
            tail[i - whole] = src[i];
        platform::BusCopyToRam(dst + whole, tail, sizeof tail);
    }
}

void NANDHardwareAPI::SM_SetNandAddr(const u32 set[5], bool second)
{
    volatile u32* ram = m_FPGA_BRAM2_p + (second ? 8 : 0);
    for (int i = 0; i < 5; ++i)
        Wr(ram + i, set[i]);
}

void NANDHardwareAPI::SM_SetSwitchMask(int mux, int input)
{
    Wr(m_SM_DATA_MASK_REG, m_DataMask);
    Wr(m_SM_SWITCH_MASK_REG, m_SwitchMask);
    Wr(m_SM_SWITCH_MASK2_REG, m_SwitchMask2);
    TL_DataInputSel(input);
    TL_SetBRAM_Mux(mux);
}

void NANDHardwareAPI::SM_ResetSwitchMask()
{
    Wr(m_SM_DATA_MASK_REG, 0);
    Wr(m_SM_SWITCH_MASK_REG, 0);
    Wr(m_SM_SWITCH_MASK2_REG, 0);
    TL_DataInputSel(0);
    TL_SetBRAM_Mux(0);
}

void NANDHardwareAPI::SM_SetInterleavedVerify(bool on)
{
    if (on)
        SetBits32(m_SM_CONFIG_REG, 0x20);
    else
        ClearBits32(m_SM_CONFIG_REG, 0x20);
}

// --- State machine ---------------------------------------------------------------------------

// The transfer's size and page buffer, then the start bit: the engine starts on that write.
void NANDHardwareAPI::SM_BufferStart(u32 count, bool second, u32 startBit)
{
    u32 xfer = count & 0xFFFF;
    if (second)
        xfer |= XFER_SECOND_BUF | (m_SecondBufOffset << 16);
    Wr(m_SM_XFER_REG, xfer);
    if (IsTranslaneFPGA())
        Wr(m_SM_BRAM_ADDR_REG, second ? m_HalfPageRam : 0);
    SetBits32(m_SM_CTRL_REG, startBit);
}

void NANDHardwareAPI::SM_DataWriteBuff8(u32 count, bool second) { SM_BufferStart(count, second, SM_CTRL_START_PROG); }

u32 NANDHardwareAPI::SM_DataCompareBuff8(u32 count, bool second, bool form)
{
    SM_BufferStart(count, second, form ? SM_CTRL_START_COMP : SM_CTRL_START_COMP2);
    return 0;
}

// Polls the state machine until it is idle. Returns 0 when it finished; on a time-out the
// failing DUTs (bits 0-3) and the DUTs that timed out (bits 4-7), 0xFF when the machine
// itself hung.
u8 NANDHardwareAPI::SM_WaitResult(u32 maxReads, const char* who)
{
    u32 v = 0;
    for (u32 i = 0; i < maxReads; ++i) {
        v = Rd(m_SM_CTRL_REG);
        if ((v & 0xFF) == 0)
            return 0;
    }
    if (v & SM_CTRL_BUSY) {
        ose::dbgprintf("%s: SM timeout\n", who);
        return 0xFF;
    }
    if (v & SM_CTRL_DUT_TIMEOUT) {
        const u32 m = (v & SM_CTRL_DUT_TIMEOUT) >> 4;
        ose::dbgprintf("%s: DUT timeout, mask 0x%X\n", who, m);
        return static_cast<u8>(m | (m << 4));
    }
    ose::dbgprintf("%s: unexpected failure \n", who);
    return 0xFF;
}

u8 NANDHardwareAPI::SM_ProgData_GetResult()
{
    const u8 result = SM_WaitResult(1000001, "ProgData_GetResult");
    if (result != 0) {
        SetBits32(m_SM_CTRL_REG, SM_CTRL_RESET);
        ClearBits32(m_SM_CTRL_REG, SM_CTRL_RESET);
    }
    return result;
}

u8 NANDHardwareAPI::SM_VerData_GetResult()
{
    // Only the DUT bits of the compare result are handed on; bits 4-7 of the result are
    // the time-out bits.
    u32 result = SM_WaitResult(100001, "VerData_GetResult");
    if (result != 0) {
        result |= Rd(m_SM_COMP_Q_REG) & 0xF;
        SetBits32(m_SM_CTRL_REG, SM_CTRL_RESET);
        ClearBits32(m_SM_CTRL_REG, SM_CTRL_RESET);
    }
    const u32 q = Rd(m_SM_COMP_Q_REG);
    if (q > 0xFF) {
        ose::dbgprintf("VerData_GetResult: SM_COMP_Q_REG return 0x%X\n", q);
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "VerData_GetResult: invalid SM_COMP_Q_REG");
    }
    result |= q & 0xF;
    return static_cast<u8>(result);
}

void NANDHardwareAPI::TL_StartOp(AlgorithmTypes::DEV_OP_E op, u32 count, u32 bramAddr, bool form, bool setCount,
                                 bool second)
{
    if (Rd(m_SM_CTRL_REG) & SM_CTRL_BUSY)
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "TL_StartOp: SM is busy!");
    const bool x16 = m_DataWidth == 16;
    if (setCount) {
        const u32 n = x16 ? count * 2 : count;
        Wr(SD_COUNT_A_REG, n);
        Wr(SD_COUNT_B_REG, n);
    }
    Wr(m_SM_XFER_REG, (count & 0xFFFF) | (second ? XFER_SECOND_BUF : 0));
    const u32 addr = bramAddr % TL_PAGE_RAM_SIZE;
    Wr(m_SM_BRAM_ADDR_REG, x16 ? addr / 2 : addr);
    switch (op) {
    case AlgorithmTypes::DEV_OP_PROGRAM:
        SetBits32(m_SM_CTRL_REG, SM_CTRL_START_PROG);
        break;
    case AlgorithmTypes::DEV_OP_BLANKCHECK:
    case AlgorithmTypes::DEV_OP_VERIFY:
        SetBits32(m_SM_CTRL_REG, form ? SM_CTRL_START_COMP : SM_CTRL_START_COMP2);
        break;
    default:
        break;
    }
}

// --- Compares counted by the processor -------------------------------------------------------

int NANDHardwareAPI::BitCount(u32 v)
{
    int n = 0;
    for (; v; v &= v - 1)
        ++n;
    return n;
}

// Each byte (bus word) goes to the compare register and the gang data port is read; for every
// DUT that differed and is still within its allowance the differing bits are counted from
// its data register. A DUT fails once its count exceeds the allowance and is not counted
// further; firstFail records where that happened.
void NANDHardwareAPI::CountBitErrors(u32 index, u16 value, u16 bits, int allowed, int errors[4], u32 firstFail[4])
{
    Wr(m_CompareReg_p, value);
    const u16 differs = Rd(m_GangSkt_p);
    for (int n = 0; n < 4; ++n) {
        if (!(differs & (1u << n)) || errors[n] > allowed)
            continue;
        const u16 expected = Rd(m_CompareReg_p);
        const u16 got = Rd(m_DutDataReg_p[n]);
        errors[n] += BitCount(static_cast<u16>(expected ^ got) & bits);
        if (firstFail && errors[n] > allowed)
            firstFail[n] = index | (static_cast<u32>(errors[n]) << 24);
    }
}

namespace {

void ClearFirstFail(u32 firstFail[4])
{
    if (firstFail) {
        for (int n = 0; n < 4; ++n)
            firstFail[n] = 0;
    }
}

u16 ExceededMask(const int errors[4], int allowed)
{
    u16 fail = 0;
    for (int n = 0; n < 4; ++n) {
        if (errors[n] > allowed)
            fail |= static_cast<u16>(1u << n);
    }
    return fail;
}

} // namespace

u16 NANDHardwareAPI::DataCompareBuff8(const u8* data, u32 count, int allowed, u32 firstFail[4])
{
    int errors[4] = {0, 0, 0, 0};
    ClearFirstFail(firstFail);
    for (u32 i = 0; i < count; ++i)
        CountBitErrors(i, data[i], 0xFF, allowed, errors, firstFail);
    return ExceededMask(errors, allowed);
}

u16 NANDHardwareAPI::DataCompareBuff16(const u16* data, u32 count, int allowed, u32 firstFail[4])
{
    int errors[4] = {0, 0, 0, 0};
    ClearFirstFail(firstFail);
    for (u32 i = 0; i < count; ++i)
        CountBitErrors(i, data[i], 0xFFFF, allowed, errors, firstFail);
    return ExceededMask(errors, allowed);
}

// --- Bit errors ------------------------------------------------------------------------------

u32 NANDHardwareAPI::GetBitErrStatus(u8 counts[][4], u16 mainBytes, u16 spareBytes)
{
    const u32 summary = Rd(m_SM_BITERR_REG);
    const u32 sectors = mainBytes / 512u;
    // A main area smaller than one sector has no automatic size of its own.
    const u32 autoSize = (sectors != 0 && spareBytes > sectors) ? (mainBytes + spareBytes) / sectors : 528u;
    if (!m_FPGA_BitErr_p || summary == 0 || m_ErrBitsAllowedPerSector == 0 || !counts)
        return summary;

    const u16 active = ActiveDUTMaskGet() & 0xF;
    u32 expected = 0;
    for (int n = 0; n < 4; ++n) {
        if (active & (1u << n))
            expected += (summary >> (8 * n)) & 0xFF;
    }
    if (expected == 0)
        return summary;
    ose::dbgprintf("dwErrBRegValue = 0x%X\n", summary);

    const u32 pageBytes = static_cast<u32>(mainBytes) + spareBytes;
    u32 assigned = 0;
    for (u32 r = 0; assigned < expected && r < 255; ++r) {
        const u32 record = Rd(m_FPGA_BitErr_p + r);
        ose::dbgprintf("ErrBRecord = 0x%X\n", record);
        const u32 offset = (record >> 16) * (m_DataWidth / 8u);
        for (int n = 0; n < 4; ++n) {
            const u32 c = (record >> (4 * n)) & 0xF;
            if (!(active & (1u << n)) || c == 0)
                continue;
            assigned += c;
            // A position outside the page names no sector; booking it would write past the
            // caller's rows.
            if (offset >= pageBytes)
                continue;
            u32 sector;
            switch (m_SectorStructure) {
            case 0:
                sector = offset / 528;
                break;
            case 1:
                sector = offset < mainBytes ? offset / 512 : (offset - mainBytes) / 16;
                break;
            case 2:
                sector = offset / autoSize;
                break;
            case 3:
                sector = offset < mainBytes ? offset / 512 : (offset - mainBytes) / (autoSize - 512);
                break;
            default:
                ExceptionThrow(ERR_SETTING, __LINE__, s_File,
                               "!Not supported option of 'sector structure for error bits' !\n");
            }
            counts[sector][n] = static_cast<u8>(counts[sector][n] + c);
        }
    }
    return summary;
}

// --- Mass-storage stream ---------------------------------------------------------------------

void NANDHardwareAPI::SD_MassStorageLoad(int pages)
{
    const u32 v = Rd(SD_CTRL_REG);
    if (v & SD_CTRL_BUSY)
        ExceptionThrow(ERR_SETTING, __LINE__, s_File, nullptr);
    Wr(SD_CTRL_REG, (v & ~SD_CTRL_PAGES) | PagesField(pages) | SD_CTRL_LOAD);
}

void NANDHardwareAPI::SD_MassStorageLoad(bool half)
{
    const u32 v = Rd(SD_CTRL_REG);
    Wr(SD_CTRL_REG, (v & ~SD_CTRL_HALF) | (half ? SD_CTRL_HALF : 0) | SD_CTRL_LOAD);
}

void NANDHardwareAPI::SD_MassStorageSetNumPages(int pages)
{
    Wr(SD_CTRL_REG, (Rd(SD_CTRL_REG) & ~SD_CTRL_PAGES) | PagesField(pages));
}

void NANDHardwareAPI::SD_MassStorageWaitDone()
{
    u32 v = Rd(SD_CTRL_REG);
    for (u32 reads = 1; (v & SD_CTRL_BUSY) && reads < 750002; ++reads)
        v = Rd(SD_CTRL_REG);
    if (v & SD_CTRL_BUSY)
        ExceptionThrow(ERR_SETTING, __LINE__, s_File, nullptr);
    for (int i = 0; i < 3; ++i) {
        if (v & SD_CTRL_ERRORS[i])
            ExceptionThrow(ERR_SETTING, __LINE__, s_File, nullptr);
    }
}

void NANDHardwareAPI::TL_MassStorageSetBRAMAddr(u32 addr)
{
    char text[32];
    if (Rd(SD_CTRL_REG) & SD_CTRL_BUSY)
        ExceptionThrow(ERR_SETTING, __LINE__, s_File, "SM_BUSY\n");
    Wr(m_SD_BRAM_ADDR_REG, addr * 2);
    for (int i = 0; i < 10; ++i) {
        if (Rd(SD_CTRL_REG) & SD_CTRL_BUSY) {
            std::snprintf(text, sizeof text, "SM_BUSY: i=%03d\n", i);
            ExceptionThrow(ERR_SETTING, __LINE__, s_File, text);
        }
    }
    for (int i = 0; i < 10000; ++i) {
        if ((Rd(m_SD_BRAM_ADDR_REG) & ~7u) != addr * 2) {
            std::snprintf(text, sizeof text, "i=%03d\n", i);
            ExceptionThrow(ERR_SETTING, __LINE__, s_File, text);
        }
    }
}

void NANDHardwareAPI::TL_MassStorageSetAddrWrapMode(int on)
{
    if (on != 0)
        SetBits32(SD_CTRL_REG, SD_CTRL_WRAP);
    else
        ClearBits32(SD_CTRL_REG, SD_CTRL_WRAP);
}

bool NANDHardwareAPI::TL_MassStorageGetCurrentBRAMBuffer() { return (Rd(SD_CTRL_REG) & SD_CTRL_HALF) != 0; }

void NANDHardwareAPI::TL_SetBRAM_Mux(int mux)
{
    if (mux != 0 && mux != 2)
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "assert failed: false");
    const u32 v = Rd(SD_CTRL_REG) & ~SD_CTRL_MUX;
    Wr(SD_CTRL_REG, mux == 2 ? v | 0x80000000u : v);
}

void NANDHardwareAPI::TL_DataInputSel(int input)
{
    if (input == 0)
        ClearBits32(m_SM_CTRL_REG, SM_CTRL_STREAM_INPUT);
    else if (input == 1)
        SetBits32(m_SM_CTRL_REG, SM_CTRL_STREAM_INPUT);
    else
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "assert failed: false");
}

void NANDHardwareAPI::TL_CopyBRAMBuffer(u8* dest, u32 nBytes, u32 byte_addr, bool setCount)
{
    if (nBytes % 4 != 0)
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "assert failed: (nBytes%4)==0");
    if (byte_addr % 4 != 0)
        ExceptionThrow(ERR_ASSERT, __LINE__, s_File, "assert failed: (byte_addr%4)==0");
    if (setCount) {
        Wr(SD_COUNT_A_REG, nBytes);
        Wr(SD_COUNT_B_REG, nBytes);
    }
    // The window wraps at the end of the page RAM.
    u32 addr = byte_addr % TL_PAGE_RAM_SIZE;
    while (nBytes > 0) {
        const u32 run = nBytes < TL_PAGE_RAM_SIZE - addr ? nBytes : TL_PAGE_RAM_SIZE - addr;
        platform::BusCopyFromRam(dest, TL_STORAGE_WINDOW + addr, run);
        dest += run;
        nBytes -= run;
        addr = 0;
    }
}

void NANDHardwareAPI::TL_Reset()
{
    TL_MassStorageSetAddrWrapMode(0);
    SM_ResetSwitchMask();
    SD_MassStorageSetNumPages(16);
}
