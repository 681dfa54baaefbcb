// Driver of the programming FPGA's NAND engine: generation detection, pins, gang bus cycles
// on all sockets at once, and the engine's page state machine with its page buffers, compare
// and bit-error registers and the mass-storage stream.
//
// Every register, port and RAM is reached through the platform's bus accessors; the pointers
// kept here carry bus addresses and are never dereferenced.
#ifndef NAND_HARDWARE_API_H
#define NAND_HARDWARE_API_H

#include "FlashProgAPI.h"
#include "platform/types.h"

// Level of a pin as the algorithm drives it.
enum PIN_LEVEL_E {
    PIN_LEVEL_LOW = 0,
    PIN_LEVEL_HIGH = 1
};

// The record from which the engine is configured for a device.
struct NAND_API_PARMS {
    u32 PageSize;       // bus words per page, spare area included
    u32 NumAddrBytes;
    u32 DataWidth;      // 8 or 16
    u32 WaitStates;
    u8 TwoByteReadCmd;  // bool
    u8 filler[3];
    u32 uSdelayBusyPoll; // microseconds
};

// The pin's bit in the pin control register: pins 160 to 191 map to bits 0 to 31.
u32 GetAdxRegValue(PIN_NAME_E pin);

class NANDHardwareAPI {
public:
    // Size of the stream's page RAM in bytes.
    static const u32 TL_PAGE_RAM_SIZE = 0x4800;

    static NANDHardwareAPI* CreateObj();
    static void DeleteObj(NANDHardwareAPI* obj);

    NANDHardwareAPI();
    // Restoring the defaults can raise a host error, which must reach the host's call.
    virtual ~NANDHardwareAPI() noexcept(false);

    int Initialize(FlashProgAPI* api, bool directPinMode);

    bool SpeedUpInstalled() const { return m_SpeedUp; }
    bool IsDUTSpecificCESupported() const { return m_SpeedUp && m_FPGARevision >= 5; }
    bool IsTLSupported() const { return m_TLRevision >= 2 || m_FPGAVersion == 0xF117; }
    bool HasBitErrRecords() const { return m_FPGA_BitErr_p != nullptr; }

    // The bits set in v: the error bits of a compared word, wherever the processor counts them.
    static int BitCount(u32 v);

    [[noreturn]] void ExceptionThrow(u32 code, u16 line, const char* file, const char* message);

    // Pins.
    void InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E oe, PIN_NAME_E ale, PIN_NAME_E cle);
    void PinSet(PIN_NAME_E pin, PIN_LEVEL_E level);
    void SetDataPins(u16 value, bool drive);
    void ExtPinSet(PIN_NAME_E pin, PIN_LEVEL_E level, u8 dutMask);
    void ExtPinEnable(bool on);

    void RestoreHWDefaults();
    void SetFPGADefaults();
    void SM_InitNandParameters(const NAND_API_PARMS* p);
    void SM_Clear();

    // Gang bus cycles on every active DUT.
    void SetCLE(bool on);
    void SetALE(bool on);
    void AddrWriteSet(const u16 bytes[4]);
    void DataWriteBuff8(const u8* data, u32 count);
    void DataWriteBuff16(const u16* data, u32 count);
    u16 DataCompareBuff8(const u8* data, u32 count);
    u16 DataCompareBuff16(const u16* data, u32 count);
    // Compares that count the erroneous bits of each DUT; a DUT fails once its count exceeds
    // allowed, and firstFail (may be null) receives index | count << 24 where it did.
    u16 DataCompareBuff8(const u8* data, u32 count, int allowed, u32 firstFail[4]);
    u16 DataCompareBuff16(const u16* data, u32 count, int allowed, u32 firstFail[4]);

    // Page buffers and the page state machine.
    void CopyData2BRAM(const u8* src, bool second, u32 nbytes);
    void SM_SetNandAddr(const u32 set[5], bool second);
    void SM_SetSwitchMask(int mux, int input);
    void SM_ResetSwitchMask();
    void SM_SetInterleavedVerify(bool on);
    void SM_DataWriteBuff8(u32 count, bool second);
    u32 SM_DataCompareBuff8(u32 count, bool second, bool form);
    u8 SM_ProgData_GetResult();
    u8 SM_VerData_GetResult();
    void TL_StartOp(AlgorithmTypes::DEV_OP_E op, u32 count, u32 bramAddr, bool form, bool setCount, bool second);
    u32 GetBitErrStatus(u8 counts[][4], u16 mainBytes, u16 spareBytes);

    // Mass-storage stream.
    void SD_MassStorageLoad(int pages);
    void SD_MassStorageLoad(bool half);
    void SD_MassStorageSetNumPages(int pages);
    void SD_MassStorageWaitDone();
    void TL_MassStorageSetBRAMAddr(u32 addr);
    void TL_MassStorageSetAddrWrapMode(int on);
    bool TL_MassStorageGetCurrentBRAMBuffer();
    void TL_SetBRAM_Mux(int mux);
    void TL_DataInputSel(int input);
    void TL_CopyBRAMBuffer(u8* dest, u32 nBytes, u32 byte_addr, bool setCount);
    void TL_Reset();

    // Registers and state; the algorithm's own register steps reach them directly.
    FlashProgAPI* m_api_p;
    PIN_NAME_E m_PinCE;
    PIN_NAME_E m_PinWE;
    PIN_NAME_E m_PinOE;
    PIN_NAME_E m_PinALE;
    PIN_NAME_E m_PinCLE;
    u32 m_SwitchMask;
    u32 m_SwitchMask2;
    u32 m_AleMask;
    u32 m_CleMask;
    u32 m_DataMask;
    u32 m_HalfPageRam;
    u32 m_SecondBufOffset;
    u16 m_FPGAVersion;
    u8 m_FPGARevision;
    u8 m_TLRevision;
    u8 m_DataWidth;
    bool m_DirectPinMode;
    bool m_SpeedUp;
    u8 m_ErrBitsAllowedPerSector;
    u8 m_SectorStructure;

    // Host registers and socket windows.
    volatile u32* m_PinCtrlReg_p;
    volatile u16* m_DutAddrReg_p[4];
    volatile u16* m_DutDataReg_p[4];
    volatile u16* m_DutAddrEnableReg_p;
    volatile u16* m_NandModeReg_p;
    volatile u16* m_PinSelectReg_p;
    volatile u32* m_PinCfgReg_p;
    volatile u16* m_PinCfg2Reg_p;
    volatile u16* m_ExtPinEnableReg_p;
    volatile u16* m_SingleSkt_p;
    volatile u16* m_GangSkt_p;
    volatile u16* m_CompareReg_p;

    // Engine registers and RAMs.
    volatile u32* m_SM_CTRL_REG;
    volatile u32* m_SM_CONFIG_REG;
    volatile u32* m_SM_XFER_REG;
    volatile u32* m_SM_COMP_Q_REG;
    volatile u32* m_SM_DATA_MASK_REG;
    volatile u32* m_SM_SWITCH_MASK_REG;
    volatile u32* m_SM_SWITCH_MASK2_REG;
    volatile u32* m_SM_PIN_ROUTE_REG;
    volatile u32* m_SM_BITERR_REG;
    volatile u32* m_SM_EXT_PIN_REG;
    volatile u32* m_SM_BUSYWAIT_REG;
    volatile u32* m_SM_BRAM_ADDR_REG;
    volatile u32* m_SD_BRAM_ADDR_REG;
    volatile u32* m_FPGA_BRAM_p;
    volatile u32* m_FPGA_BRAM2_p;
    volatile u32* m_FPGA_BRAM3_p;
    volatile u32* m_FPGA_BitErr_p; // null when the engine keeps no bit-error records

private:
    bool IsTranslaneFPGA() const { return m_FPGAVersion == 0xF112 || m_FPGAVersion == 0xF117; }
    BusAddr SecondBufAddr() const;
    void FPGARegisterTest();
    void FPGATest_BRAM();
    void SM_BufferStart(u32 count, bool second, u32 startBit);
    u8 SM_WaitResult(u32 maxReads, const char* who);
    void CountBitErrors(u32 index, u16 value, u16 bits, int allowed, int errors[4], u32 firstFail[4]);
    void ThrowF(u32 code, u16 line, const char* file, const char* format, ...)
        __attribute__((format(printf, 5, 6), noreturn));
};

#endif
