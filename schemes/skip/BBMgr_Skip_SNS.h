// Scheme 269: the plain skip from block 0, with up to eight small regions of the image (each
// at most a page of main-area data, the SN data) whose pages are handed out with the BCH code
// of their 1024-byte sectors recomputed, for programming and verifying alike.
//
// A page is two or more sectors of 1024 data and 32 spare bytes. After regeneration a
// sector's spare bytes 0-8 are 0xFF, 9-29 the 21 parity bytes and 30-31 0xFF; the code is
// BCH over GF(2^14) with x^14 + x^10 + x^6 + x + 1 and t = 12, over the 1024 data bytes and
// the sector's spare bytes 0-8, each byte least significant bit first, the parity packed
// highest degree first into bytes least significant bit first.
#ifndef BBMGR_SKIP_SNS_H
#define BBMGR_SKIP_SNS_H

#include "BBMgr_Skip.h"

class BBMgr_Skip_SNS : public BBMgr_Skip {
public:
    enum {
        SN_REGIONS = 8,
        SN_SECTOR_DATA = 1024,  // data bytes of a sector
        SN_SECTOR_SPARE = 32,   // its spare bytes
        SN_SECTOR_BYTES = SN_SECTOR_DATA + SN_SECTOR_SPARE,
        SN_MESSAGE_SPARE = 9,   // spare bytes 0-8 end the message
        SN_PARITY_BYTES = 21    // at spare bytes 9-29
    };
    // The logical pages a region covers; all four "no block" when the region is off.
    struct SN_UPDATE_INFO {
        u32 StartBlock, EndBlock, StartPage, EndPage;
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_SNS(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    ~BBMgr_Skip_SNS() override;

    // The spare bytes of each of the `sectors` sectors of a page regenerated.
    static void SetSpareAreaValues(u8* page, u32 sectors);
    // One sector's parity: its 1024 data bytes and spare bytes 0-8 in, spare bytes 9-29 out.
    static void iGenBch(const u8* data1024, u8* spare32);

protected:
    // Whether some region covers logical page (block, page).
    bool RegionCovers(u32 block, u32 page) const;

    u8* m_sn_page_p;    // the page handed out with new ECC
    u8* m_blank_page_p; // a page of 0xFF, the reference for a blank page
    const char* m_sn_start_str[SN_REGIONS];
    const char* m_sn_size_str[SN_REGIONS];
    u32 m_sn_start[SN_REGIONS]; // main-area bus words
    u32 m_sn_size[SN_REGIONS];
    SN_UPDATE_INFO SnUpdateinfo[SN_REGIONS];
    u32 m_sectors;              // sectors of a page
    // The blocks of the trace of each region with a Start, "no block" for the others.
    u32 m_trace_first[SN_REGIONS];
    u32 m_trace_last[SN_REGIONS];
};

#endif
