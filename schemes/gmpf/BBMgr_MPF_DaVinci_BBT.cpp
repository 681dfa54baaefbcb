// Scheme 318: the DaVinci table writer with the image's table pages and Reed-Solomon codes.
#include "gmpf/BBMgr_MPF_DaVinci_BBT.h"

#include "gmpf/GmpfSectorEcc.h"
#include "support/SchemeSupport.h"

#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_MPF_DaVinci_BBT.cpp";

const PARTITION_VARIANT kVariant = GmpfEccBbtVariant("BBMgr_MPF_DaVinci_BBT", kSrcFile, __LINE__);
// The signature and version are the image's: the placement only puts the table bytes.
const GMPF_ECC_BBT_LAYOUT kLayout = {{0, 0, 0, 0, 0}, 2048, 2112, 8192,
                                     "The BB table page needs pages of 2048 + 64 bytes and at most 8192 blocks",
                                     __LINE__};

} // namespace

BadBlockMgr* BBMgr_MPF_DaVinci_BBT::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MPF_DaVinci_BBT(BB_SCHEME_ARGS(p), 0);
}

BBMgr_MPF_DaVinci_BBT::BBMgr_MPF_DaVinci_BBT(BB_SCHEME_CTOR_PARAMS) : GmpfEccBbtMgr(BB_SCHEME_CTOR_ARGS, kVariant, kLayout)
{
}

void BBMgr_MPF_DaVinci_BBT::TablePageStart(u32 /*dut*/, u8* page, const u8* image, BbtSignaturePage::COPY_E /*copy*/)
{
    // Without an image page (a pass that hands none) the page starts erased.
    if (image)
        std::memcpy(page, image, m_page_sz_bytes);
    else
        std::memset(page, 0xFF, m_page_sz_bytes);
}

void BBMgr_MPF_DaVinci_BBT::TableCodeStore(u32 dut, u8* page)
{
    for (u32 j = 0; j < m_page_sz_bytes / SECTOR_ECC_DATA_BYTES; j++) {
        const u32 at = CODE_AT + CODE_STRIDE * j;
        if (at + SECTOR_RS_BYTES > m_page_sz_bytes)
            break;
        u8* c = page + at;
        Compute512_ReedSolomon(page + SECTOR_ECC_DATA_BYTES * j, c);
        Post(1, "ecc-tbl0 Check Dut: %x Row: %x  %X %X %X %X %X %X %X %X %X %X", static_cast<unsigned>(dut),
             static_cast<unsigned>(j), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]);
    }
}

void BBMgr_MPF_DaVinci_BBT::MapsList()
{
    if (m_DebugLevel >= 1)
        GmpfEccBbtMgr::MapsList();
}

BB_SCHEME_REGISTER(318, "MPF DavinCi with Bbt", BBMgr_MPF_DaVinci_BBT, BBMgr_MPF_DaVinci_BBT);
