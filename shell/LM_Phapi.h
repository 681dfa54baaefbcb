// Process-wide hardware and host services: the registered host interface, the controller
// board and the FPGA's wait states, the socket masks and modes held in FPGA registers, the
// aligned-buffer pool that the algorithm, the engine driver and the schemes live in, the
// event log, debug printing, error raising, per-socket failure status and a millisecond clock.
// One object, theLM_Phapi, plus class statics and C-linkage functions for code that does not
// hold the object.
#ifndef LM_PHAPI_H
#define LM_PHAPI_H

#include "AlgorithmTypes.h"
#include "FlashProgAPI.h"

class BadBlockMgr;

class LM_Phapi {
public:
    static constexpr int MAX_SOCKET_NUM = 4;
    static constexpr u32 POOL_SIZE = 14336;
    static constexpr u32 POOL_MAX_ELEMENTS = 14;
    // Elements start on this boundary: 4 bytes on the controller; on a 64-bit build 8, so
    // objects with 8-byte members stay aligned.
    static constexpr u32 POOL_GRANULE = sizeof(void*) > 4 ? 8 : 4;
    static constexpr int MAX_INIT_CALLBACKS = 10;
    static constexpr int FC_PRINTF_BUF_SIZE = 1000;
    static constexpr int EVTLOG_LINE_MAX = 85;

    // Board types told apart by the memory controller's chip selects.
    static constexpr int BOARD_UNKNOWN = 0;
    static constexpr int BOARD_FPGA_ON_CS3 = 1;
    static constexpr int BOARD_FPGA_ON_CS0 = 2;

    // FPGA register bits.
    static constexpr u16 DUTCTRL_DUT_MASK = 0xF000;
    static constexpr u16 DUTCTRL_HW_BYTE_SWAP = 0x0800;
    static constexpr u16 DUTCTRL_READ_DUT = 0x0300;
    static constexpr u16 MODE_OSC_ENABLE = 0x1000;
    static constexpr u16 MODE_SINGLE_SKT = 0x0200;
    static constexpr u16 MODE_GNG_WS = 0x0080;
    static constexpr u16 NANDMODE_ADDR_SHIFT_32 = 0x0400;
    static constexpr u16 NANDMODE_LEGACY = 0x0010;
    static constexpr u16 NANDMODE_ADDR_SHIFT = 0x0002;
    static constexpr u16 SCOPE_TRIGGER = 0x0080;
    static constexpr u32 OSC_STOPPED = 0x80000000u;
    static constexpr u32 OSC_FREQ_FIELD = 0x00FF0000u;

    struct SOCKET_FAIL_STATUS {
        AlgorithmTypes::DEV_OP_E op;
        u64 address;
    };

    constexpr LM_Phapi()
        : m_DetectedWaitStates(8), m_BoardType(BOARD_UNKNOWN), m_DutCtrlReg_p(nullptr), m_ModeReg_p(nullptr),
          m_OscCtrlReg_p(nullptr), m_OscFreqReg_p(nullptr), m_NandModeReg_p(nullptr), m_FpgaVerReg_p(nullptr),
          m_ScopeReg_p(nullptr), m_SingleSktBase_p(nullptr), m_GangSktBase_p(nullptr), m_CompareReg_p(nullptr),
          m_MaskReg_p(nullptr), m_DebugToEvtLog(false),
          m_SocketFailStatus{{AlgorithmTypes::DEV_OP_NONE, 0}, {AlgorithmTypes::DEV_OP_NONE, 0},
                             {AlgorithmTypes::DEV_OP_NONE, 0}, {AlgorithmTypes::DEV_OP_NONE, 0}}
    {
    }

    void Initialize();
    void SetFPGAAccessWS(int ws);

    u16 ActiveDUTMaskGet();
    u16 ActiveSocketMaskGet();
    bool ActiveReadDUTGet(u16* dut);
    bool ActiveReadSocketGet(u16* socket);
    void SetGangSktMode(u16 dutMask);
    void SetSingleSktMode(u16 dut);
    void SetNandLegacyMode(bool on);
    void EnableHWByteSwap(bool on);
    void SetGNGWSBit(bool on);
    void ScopePinSet(bool on);
    void EnableAddressShift(bool on);
    void Set32BitAddressShift(int mode);
    void OSC_Control_A31(bool on, AlgorithmTypes::OSC_FREQ_E code);
    u16 FPGAVerGet();
    volatile void* SingleSktBaseAddrGet() { return m_SingleSktBase_p; }
    volatile void* GangSktBaseAddrGet() { return m_GangSktBase_p; }

    void SocketFailStatusSet(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u64 address);
    void SocketFailStatusGet(int dut, AlgorithmTypes::DEV_OP_E& op, u64& address);
    void SocketFailStatusClear();

    static void LMRegisterAPI(FlashProgAPI* api);
    static void* AlignedBufGet(u32 size);
    static void AlignedBufFree(void* p);
    // With a host registered this raises and does not return; without one it writes the
    // debug line and returns.
    static void ExceptionThrow(u32 code, u16 line, const char* file, const char* message);
    static u32 ClockMS();
    static void InitCallbackSet(void (*callback)());

    // Members, in order.
    int m_DetectedWaitStates;
    int m_BoardType;
    volatile u16* m_DutCtrlReg_p;
    volatile u16* m_ModeReg_p;
    volatile u32* m_OscCtrlReg_p;
    volatile u32* m_OscFreqReg_p;
    volatile u16* m_NandModeReg_p;
    volatile u32* m_FpgaVerReg_p;
    volatile u16* m_ScopeReg_p;
    volatile void* m_SingleSktBase_p;
    volatile void* m_GangSktBase_p;
    volatile u16* m_CompareReg_p;
    volatile u16* m_MaskReg_p;
    bool m_DebugToEvtLog;
    SOCKET_FAIL_STATUS m_SocketFailStatus[MAX_SOCKET_NUM];

    static bool m_initialized;
    static FlashProgAPI* m_flashapi_p;
    static BadBlockMgr* m_BBMgr_p;

    // The aligned-buffer pool: boundary i is the start of element i.
    alignas(8) static u8 PsHeapBuff[POOL_SIZE];
    static u8* pPsElements[POOL_MAX_ELEMENTS + 1];
    static u32 pPSCurPtrNum;

    static void (*InitializeCallBacks[MAX_INIT_CALLBACKS])();
    static int nNumInitCB;

private:
    // Memory-controller access for board detection and the FPGA's wait states.
    static BusAddr MemCtrlBase();
    u32 WaitStateRegAddr() const;
    // Register access that tolerates a register the host did not hand out.
    static u16 Rd16(volatile u16* r);
    static void Wr16(volatile u16* r, u16 v);
    static void SetBits16(volatile u16* r, u16 bits, bool on);
};

extern LM_Phapi theLM_Phapi;

extern "C" {
// Raises on the registered host, initialising the services first; does not return. Before
// any host is registered it only writes the debug line.
void ExcErrorMsg(u32 code, u16 line, const char* file, const char* message);
void Post2EvtLog(const char* text);
int fc_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
u16 ActiveDUTMaskGet();
u16 ActiveSocketMaskGet();
void ScopePinSet(bool on);
volatile void* SingleSktBaseAddrGet();
volatile void* GangSktBaseAddrGet();
int SysEvtChk();
void AddMallocInfo(void* p, int line, const char* file);
void RemoveMallocInfo(void* p);
void DumpMallocInfo();
}

#endif
