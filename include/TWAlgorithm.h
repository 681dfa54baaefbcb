// Base of every algorithm object: the host interface, the device records, the algorithm's
// kind and the host addresses, with the operations the host calls first. The host holds an
// algorithm by this part; the order of the virtual operations is part of its interface.
#ifndef TW_ALGORITHM_H
#define TW_ALGORITHM_H

#include "AlgorithmTypes.h"
#include "DeviceRecords.h"
#include "FlashProgAPI.h"

// Aligned to 8 so that, in an algorithm with the image-paging interface at its start, this
// part lies 8 bytes after the object's start on every build: the host finds that interface 8
// bytes before the part it holds, and on a 32-bit controller the interface's table pointer
// alone is only 4 bytes.
class alignas(8) TWAlgorithm : public AlgorithmTypes {
public:
    // Bit 31 of the type word: the object lives in the aligned-buffer pool.
    static constexpr u32 ALGO_TYPE_IN_POOL = 0x80000000u;
    static constexpr u32 ALGO_TYPE_KIND_MASK = 0x0000FFFFu;
    static constexpr int NUM_HOST_ADDR = 8;

    TWAlgorithm(DEVPARMS* parms, DEVPINS* pins);
    TWAlgorithm(DEVPARMS* parms, DEVPINS* pins, ALGO_TYPE_E type, PROG_API_TYPE_E apiType);

    virtual void ProgApiPtrSet(ProgAPI* api);
    virtual void Initialize();
    virtual DEVPARMS* GetDevParms() { return m_DevParms_p; }
    virtual DEVPINS* GetDevPins() { return m_DevPins_p; }
    // The whole type word; algorithms that live in the pool return its kind bits only.
    virtual ALGO_TYPE_E AlgoTypeGet() { return static_cast<ALGO_TYPE_E>(m_AlgoType); }
    virtual PROG_API_TYPE_E APITypeGet() { return m_APIType; }
    virtual void PowerUp();
    virtual void PowerDown();

    // Destroys an algorithm the host no longer needs (signal 4), by its kind.
    static void AlgorithmDestruct(TWAlgorithm* alg);

protected:
    // No virtual destructor: the host destroys algorithms only through AlgorithmDestruct.
    ~TWAlgorithm() = default;

    ProgAPI* m_ProgAPI_p;
    DEVPARMS* m_DevParms_p;
    DEVPINS* m_DevPins_p;
    u32 m_AlgoType;
    PROG_API_TYPE_E m_APIType;
    // I/O window, gang port (three times over), compare register, mask register.
    volatile void* m_HostAddr[NUM_HOST_ADDR];
};

#endif
