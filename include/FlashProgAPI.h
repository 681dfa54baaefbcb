// The host's interface object as the module sees it. The host owns and implements it; the
// module only calls it, through the one pointer delivered with signal 3. The order of the
// operations below is their slot order in the host's table and must not change.
#ifndef FLASH_PROG_API_H
#define FLASH_PROG_API_H

#include "AlgorithmTypes.h"

// A pin of the socket adapter, by its code.
typedef int PIN_NAME_E;

class ProgAPI {
public:
    // Supplies: apply = false stores the value; apply = true commits every stored value.
    virtual void Supply1Set(u16 value, bool apply) = 0;
    virtual void Supply2Set(u16 value, bool apply) = 0;
    virtual void Supply3Set(u16 value, bool apply) = 0;
    virtual void PinLevelSet(PIN_NAME_E pin, int level, int reserved1, int reserved2) = 0;
    virtual int SysEvtPoll() = 0; // non-zero: the operator asked to stop
    virtual void PinDriverSet(PIN_NAME_E pin, int mode, bool enable) = 0;
    virtual void DelayUs(u32 us) = 0;
    virtual void DelayMs(u32 ms) = 0;
    virtual volatile void* IoAddr0Get() = 0;     // I/O window
    virtual volatile void* GangSktAddrGet() = 0; // gang data port
    virtual volatile u16* IoAddr2Get() = 0;      // compare value register
    virtual volatile u16* IoAddr3Get() = 0;      // compare mask register (a set bit is ignored)

protected:
    ~ProgAPI() = default;
};

class FlashProgAPI : public ProgAPI {
public:
    virtual const char* ParamStrGet(int id) = 0; // 18: image size in bytes, decimal
    virtual int ParamValueGet(int id) = 0;       // 8: odd byte of a 16-bit image word first
    virtual volatile void* SingleSktAddrGet() = 0;
    virtual void PinSetupBegin(int count) = 0;
    // Takes the DUTs of the mask out of the job; false when no socket is left.
    virtual bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u32 address, u16 data) = 0;
    // list 1: program, verify, read and blank check; list 0: erase.
    virtual bool SectorSelectedGet(int list, u32 sector) = 0;
    virtual void SectorSelectSet(int list, u32 sector, bool selected) = 0;
    virtual void BusTimingSet(int timing) = 0; // 0: default
    virtual void* MemAlloc(u32 size) = 0;      // null on failure, contents not cleared
    virtual void MemFree(void* p) = 0;
    // Numeric setting by display name; false leaves *value as it was.
    virtual bool SFValueGet(const char* name, u32* value) = 0;
    // Text or data setting by display name: *data points to the host's copy.
    virtual bool SFDataGet(const char* name, void** data) = 0;
    virtual void EvtLogPost(const char* line) = 0; // one line, at most 85 characters
    virtual bool PinAvailable(PIN_NAME_E pin) = 0;
    // Ends the host call that is running; never returns.
    [[noreturn]] virtual void ExceptionRaise(u32 code, u16 line, const char* file, const char* message) = 0;
    virtual void SocketStateSet(int state, int socket) = 0; // state 4: out of the job, 1: back
    virtual const int* OperationGet() = 0;                  // word 0: 3 or 10 program, 13 verify by read count
    virtual int SocketStateGet(int socket) = 0;             // 1: active
    virtual u32 WorkSpaceGet(void** area) = 0;              // scratch area; returns its size in bytes
    // Copies image bytes from offset into *buf; with *buf null, points it at host memory
    // holding them. Returns the count available (fewer than asked: failure).
    virtual u32 ImageBufGet(u32 offset, u8** buf, u32 length) = 0;
    virtual void BusDirectionSet(int direction) = 0; // 1 command and address, 2 data
    virtual volatile void* RegAddrGet(int index) = 0;
    virtual void BBDetectStateSet(bool done) = 0;
    virtual void PowerStateSet(bool on) = 0;
    virtual void SectorSelectCommit() = 0;
    virtual int JobTypeGet() = 0; // 1: program job
    // Image stream from the programmer's storage: mode 1 position, 2 report use, 3 seek.
    virtual bool StorageStreamCtl(int mode, u64* a, u64* b, u64* c) = 0;

protected:
    ~FlashProgAPI() = default;
};

#endif
