// Scheme 253 ("HUMAX IP8855E Ubi Style"): the UBI partitions of scheme 250 with erase-counter
// pages in UBI's own big-endian order and the reflected BCH-8 spare code, and a record per
// socket in page 0 of block 0 that tells the boot loader where the second and third partitions
// start on that socket.
#ifndef BBMGR_IP8855E_MICRON_UBI_H
#define BBMGR_IP8855E_MICRON_UBI_H

#include "mpf/BBMgr_HUMAXUBI.h"

class BBMgr_IP8855E_MICRON_UBI : public BBMgr_HUMAXUBI {
public:
    enum {
        RECORD_BYTES = 60,          // the record's own bytes; the rest of its page is 0xFF
        RECORD_PAGES_PER_BLOCK = 64 // the record's start addresses count pages of this many per block
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_IP8855E_MICRON_UBI(BB_SCHEME_CTOR_PARAMS);

    virtual void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
    virtual bool BadBlocksReadNotify();
    virtual ~BBMgr_IP8855E_MICRON_UBI();

    // The reflected BCH-8 code of each 512-byte sector at spare bytes 12 + 13 s onward.
    virtual void CalculateSpareData(const u8* main, u8* spare);
    // The code of one sector already reversed into the division's register.
    void CalculateECC(const u8* sector, u8* ecc);

    u8* m_Record_p[BB_MAX_DUTS]; // per DUT, page 0 of block 0 (main and spare)

protected:
    virtual u32 SpareCodeBytes();
    // Device block 0 holds the record: a partition may begin there only as a plain one whose
    // first image block is the image's first, which is left out of the selection.
    virtual void LayoutCheck();

private:
    void RecordBuild(u32 dut);
};

#endif
