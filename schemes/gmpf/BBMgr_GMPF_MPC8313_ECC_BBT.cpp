// Scheme 291: the controller-ECC table writer with the MPC8313 sector code.
#include "gmpf/BBMgr_GMPF_MPC8313_ECC_BBT.h"

#include "gmpf/GmpfSectorEcc.h"
#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_GMPF_MPC8313_ECC_BBT.cpp";

const PARTITION_VARIANT kVariant = GmpfEccBbtVariant("BBMgr_GMPF_MPC8313_ECC_BBT", kSrcFile, __LINE__);
// The table bytes the code covers (page bytes 0..511) hold 2048 blocks.
const GMPF_ECC_BBT_LAYOUT kLayout = {{0, 0, 523, 527, 0}, 0, 528, 2048,
                                     "The BB table page needs pages of 528 bytes or more and at most 2048 blocks",
                                     __LINE__};
const u32 CODE_AT = 518;

} // namespace

BadBlockMgr* BBMgr_GMPF_MPC8313_ECC_BBT::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_GMPF_MPC8313_ECC_BBT(BB_SCHEME_ARGS(p), 0);
}

BBMgr_GMPF_MPC8313_ECC_BBT::BBMgr_GMPF_MPC8313_ECC_BBT(BB_SCHEME_CTOR_PARAMS)
    : GmpfEccBbtMgr(BB_SCHEME_CTOR_ARGS, kVariant, kLayout)
{
}

void BBMgr_GMPF_MPC8313_ECC_BBT::TableCodeStore(u32 /*dut*/, u8* page)
{
    // Sector 0's code only: the next sector's would land on the signature.
    SectorCodesStore(page, Compute512_MPC8313, CODE_AT, SECTOR_HAMMING_BYTES, 1);
}

BB_SCHEME_REGISTER(291, "Generic MPF NFC BBT ECC", BBMgr_GMPF_MPC8313_ECC_BBT, BBMgr_GMPF_MPC8313_ECC_BBT);
