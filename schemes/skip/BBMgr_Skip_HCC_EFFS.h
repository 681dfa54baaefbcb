// Scheme "Skip HCC EFFS": the plain skip placement, with the last page of the image's first
// block replaced by a page that lists the socket's bad blocks for the target's EFFS flash
// file system: two signatures, a CRC of the list area and, in the spare area, a bit-position
// code of the whole main area.
#ifndef BBMGR_SKIP_HCC_EFFS_H
#define BBMGR_SKIP_HCC_EFFS_H

#include "BBMgr_Skip.h"

class BBMgr_Skip_HCC_EFFS : public BBMgr_Skip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_HCC_EFFS(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_Skip_HCC_EFFS() override;

    // The list page's CRC over len bytes into out[0..3], low byte first; no data gives the
    // initial value 1.
    static void CalculateECC_Page63_CRC32(u8* out, const u8* data, u32 len);
    // One byte step of that CRC.
    static u32 CRC32Helper(u32 crc, u8 byte);
    // The bit-position code of len bytes (whole 32-bit words, at most 8192 bytes) into
    // out[0..3], low byte first: the XOR of (k + 1) x 0xFFFF over every bit k that is set.
    static void CalculateECC_SpareArea(u8* out, const u8* data, u32 len);
    // DUT d's list page from its bad-block list, into buf of pageBytes (a 2048-byte main area
    // and at least 12 spare bytes).
    static void ListPageBuild(u8* buf, u32 pageBytes, const BB_TABLE_ENTRY* list, u32 listed);

    static const u32 MAIN_BYTES = 2048; // the layout's main area

    u32 m_page_bytes;              // a page with its spare area, in bytes
    u8* m_list_page_p[BB_MAX_DUTS]; // per DUT, the list page
};

#endif
