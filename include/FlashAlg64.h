// The flash algorithm with image paging and the 64-bit device description. The object starts
// with its image-paging part; the host holds the TWAlgorithm part inside the FlashAlg part,
// reached with the casts between the bases. Every operation here is a default that raises
// error 33 with its own line and this header's path.
#ifndef FLASH_ALG64_H
#define FLASH_ALG64_H

#include "Alg64.h"
#include "AlgImagePaging.h"
#include "FlashAlg.h"

class FlashAlg64 : public AlgImagePaging, public FlashAlg, public Alg64 {
public:
    FlashAlg64(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, ALGO_TYPE_E type)
        : FlashAlg(parms, pins, sects, type, PROG_API_TYPE_FLASH)
    {
    }
    FlashAlg64(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, DEVPARMS_64* parms64, ALGO_TYPE_E type)
        : FlashAlg(parms, pins, nullptr, type, PROG_API_TYPE_FLASH), Alg64(groups, parms64)
    {
    }
    ~FlashAlg64() override = default;

    // Added to the image-paging table after IsSupported.
    virtual int ReadSecProt() { NotSupported64(96); return 2; }

    int Program(ImagePageInfo&) override { NotSupported64(60); return 2; }
    int Verify(ImagePageInfo&) override { NotSupported64(74); return 2; }
    int VerifySecProt() override { NotSupported64(90); return 2; }
    int Read(ImagePageInfo&) override { NotSupported64(81); return 2; }

    // The argument-less forms keep the FlashAlg defaults.
    using FlashAlg::Program;
    using FlashAlg::Verify;
    using FlashAlg::Read;

    void PowerUp() override { NotSupported64(27); }
    void PowerDown() override { NotSupported64(33); }
    int IDCheck() override { NotSupported64(39); return 0; }
    int BlankCheck() override { NotSupported64(46); return 2; }
    int Erase() override { NotSupported64(53); return 2; }
    int Protect() override { NotSupported64(67); return 2; }
    int Function1(void*, int) override { NotSupported64(133); return 0; }
    int Function2(void*, int) override { NotSupported64(142); return 0; }
    int Function3(void*, int) override { NotSupported64(151); return 0; }
    int Op1(void*, int) override { NotSupported64(160); return 0; }
    int Op2(void*, int) override { NotSupported64(169); return 0; }
    int Op3(void*, int) override { NotSupported64(178); return 0; }
    int EraseBlock(int) override { NotSupported64(108); return 0; }
    int ProgramBlock(int) override { NotSupported64(116); return 0; }
    int ProtectBlock(int) override { NotSupported64(124); return 0; }

    // The object's start from the part the host holds, and back.
    static FlashAlg64* FromTWAlgorithm(TWAlgorithm* alg)
    {
        return alg ? static_cast<FlashAlg64*>(static_cast<FlashAlg*>(alg)) : nullptr;
    }
    static TWAlgorithm* ToTWAlgorithm(FlashAlg64* alg)
    {
        return alg ? static_cast<TWAlgorithm*>(static_cast<FlashAlg*>(alg)) : nullptr;
    }

protected:
    void NotSupported64(u16 line) { NotSupported(line, "include/FlashAlg64"); }
};

#endif
