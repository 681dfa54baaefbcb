// The flash algorithm interface. Every operation an algorithm does not support raises error
// 33 on the host with its own line and this header's path, so an algorithm overrides only
// what it supports. The order of the virtual operations is part of the host interface.
#ifndef FLASH_ALG_H
#define FLASH_ALG_H

#include "ErrorCodes.h"
#include "TWAlgorithm.h"

class FlashAlg : public TWAlgorithm {
public:
    FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects);
    FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, ALGO_TYPE_E type, PROG_API_TYPE_E apiType);

    void ProgApiPtrSet(ProgAPI* api) override;
    void PowerUp() override { NotSupported(28); }
    void PowerDown() override { NotSupported(34); }

    virtual int IDCheck() { NotSupported(40); return 0; }
    virtual int BlankCheck() { NotSupported(47); return 2; }
    virtual int Erase() { NotSupported(54); return 2; }
    virtual int Program() { NotSupported(61); return 2; }
    virtual int Protect() { NotSupported(68); return 2; }
    virtual int Verify() { NotSupported(75); return 2; }
    virtual DEVSECTORS* GetDevSectors() { return m_DevSectors_p; }
    // The count of the device parameters, not of the sector table.
    virtual u32 GetNumSectors() { return m_DevParms_p ? m_DevParms_p->num_sectors : 0; }
    virtual int Read() { NotSupported(82); return 2; }
    virtual int Function1(void*, int) { NotSupported(115); return 0; }
    virtual int Function2(void*, int) { NotSupported(124); return 0; }
    virtual int Function3(void*, int) { NotSupported(133); return 0; }
    virtual int Op1(void*, int) { NotSupported(142); return 0; }
    virtual int Op2(void*, int) { NotSupported(151); return 0; }
    virtual int Op3(void*, int) { NotSupported(160); return 0; }
    virtual int EraseBlock(int) { NotSupported(90); return 0; }
    virtual int ProgramBlock(int) { NotSupported(98); return 0; }
    virtual int ProtectBlock(int) { NotSupported(106); return 0; }

protected:
    ~FlashAlg() = default;

    // Raises error 33 on the host held here; with none yet, only the debug line is written.
    void NotSupported(u16 line, const char* file = "include/FlashAlg");

    FlashProgAPI* m_FlashProgAPI_p; // the same object as m_ProgAPI_p
    DEVSECTORS* m_DevSectors_p;
};

#endif
