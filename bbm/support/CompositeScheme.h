// What a composite scheme needs: its inner schemes built by their IDs through the registry,
// its own construction values to build them with, and, for an inner scheme that owns a region
// of the device, the host that scheme sees.
//
// An inner scheme built for a region of the device counts that region's blocks from 0, as if
// the region were a device of its own (its device and image block counts are the region's).
// Its calls to the host carry its own numbers; a RegionHost passes every call on to the real
// host and moves the numbers that name blocks of the device or bytes of the image by the
// region's first block: the block selection, the image's bytes and the image's size. So the
// host selects the blocks that are really programmed, and the inner scheme looks at the image
// where its region's data stands.
#ifndef SUPPORT_COMPOSITE_SCHEME_H
#define SUPPORT_COMPOSITE_SCHEME_H

#include "BadBlockMgr.h"

class RegionHost : public FlashProgAPI {
public:
    RegionHost();

    // The host the calls go to, the region's first device block and the bytes of one block in
    // the image (main and spare area of all its pages).
    void RegionSet(FlashProgAPI* host, u32 firstBlock, u32 blockBytes);
    u32 FirstBlock() const { return m_first_block; }

    void Supply1Set(u16 value, bool apply) override;
    void Supply2Set(u16 value, bool apply) override;
    void Supply3Set(u16 value, bool apply) override;
    void PinLevelSet(PIN_NAME_E pin, int level, int reserved1, int reserved2) override;
    int SysEvtPoll() override;
    void PinDriverSet(PIN_NAME_E pin, int mode, bool enable) override;
    void DelayUs(u32 us) override;
    void DelayMs(u32 ms) override;
    volatile void* IoAddr0Get() override;
    volatile void* GangSktAddrGet() override;
    volatile u16* IoAddr2Get() override;
    volatile u16* IoAddr3Get() override;
    // The image's size (parameter 18) is what lies from the region's first block on.
    const char* ParamStrGet(int id) override;
    int ParamValueGet(int id) override;
    volatile void* SingleSktAddrGet() override;
    void PinSetupBegin(int count) override;
    bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u32 address, u16 data) override;
    bool SectorSelectedGet(int list, u32 sector) override;
    void SectorSelectSet(int list, u32 sector, bool selected) override;
    void BusTimingSet(int timing) override;
    void* MemAlloc(u32 size) override;
    void MemFree(void* p) override;
    bool SFValueGet(const char* name, u32* value) override;
    bool SFDataGet(const char* name, void** data) override;
    void EvtLogPost(const char* line) override;
    bool PinAvailable(PIN_NAME_E pin) override;
    [[noreturn]] void ExceptionRaise(u32 code, u16 line, const char* file, const char* message) override;
    void SocketStateSet(int state, int socket) override;
    const int* OperationGet() override;
    int SocketStateGet(int socket) override;
    u32 WorkSpaceGet(void** area) override;
    u32 ImageBufGet(u32 offset, u8** buf, u32 length) override;
    void BusDirectionSet(int direction) override;
    volatile void* RegAddrGet(int index) override;
    void BBDetectStateSet(bool done) override;
    void PowerStateSet(bool on) override;
    void SectorSelectCommit() override;
    int JobTypeGet() override;
    bool StorageStreamCtl(int mode, u64* a, u64* b, u64* c) override;

private:
    RegionHost(const RegionHost&);
    RegionHost& operator=(const RegionHost&);

    u64 RegionBytes() const { return static_cast<u64>(m_first_block) * m_block_bytes; }

    FlashProgAPI* m_host_p;
    u32 m_first_block;
    u32 m_block_bytes;
    char m_size_text[24]; // the region's part of the image's size, as the host gives sizes
};

class CompositeScheme {
public:
    // The scheme registered under `id`, built from params (the event log names it, as the
    // registry does for the job's scheme). An ID nobody registered is error 553 "Unsupported
    // ID=0x..", a scheme that cannot be asked or built 553 "Error, BBM not contructed", both
    // naming the composite's file.
    static BadBlockMgr* Build(BadBlockMgr::BB_SCHEME_PARAMS* params, int id, const char* file);
    // The thirteen values the scheme was built from.
    static BadBlockMgr::BB_SCHEME_PARAMS ParamsOf(const BadBlockMgr& scheme);
    // An inner scheme through DeleteObj; the pointer is null afterwards.
    static void Delete(BadBlockMgr** scheme);
};

#endif
