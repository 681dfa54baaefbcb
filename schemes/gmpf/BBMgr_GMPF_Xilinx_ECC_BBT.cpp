// Scheme 289: the controller-ECC table writer with the Xilinx sector code.
#include "gmpf/BBMgr_GMPF_Xilinx_ECC_BBT.h"

#include "gmpf/GmpfSectorEcc.h"
#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_GMPF_Xilinx_ECC_BBT.cpp";

const PARTITION_VARIANT kVariant = GmpfEccBbtVariant("BBMgr_GMPF_Xilinx_ECC_BBT", kSrcFile, __LINE__);
// The table bytes stay in the main area: 8192 blocks.
const GMPF_ECC_BBT_LAYOUT kLayout = {{0, 0, 2056, 2060, 2}, 2048, 2112, 8192,
                                     "The BB table page needs pages of 2048 + 64 bytes and at most 8192 blocks",
                                     __LINE__};
const u32 CODE_AT = 2100;

} // namespace

BadBlockMgr* BBMgr_GMPF_Xilinx_ECC_BBT::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_GMPF_Xilinx_ECC_BBT(BB_SCHEME_ARGS(p), 0);
}

BBMgr_GMPF_Xilinx_ECC_BBT::BBMgr_GMPF_Xilinx_ECC_BBT(BB_SCHEME_CTOR_PARAMS)
    : GmpfEccBbtMgr(BB_SCHEME_CTOR_ARGS, kVariant, kLayout)
{
}

void BBMgr_GMPF_Xilinx_ECC_BBT::TableCodeStore(u32 /*dut*/, u8* page)
{
    SectorCodesStore(page, Compute512_Xil, CODE_AT, SECTOR_HAMMING_BYTES, 0);
}

BB_SCHEME_REGISTER(289, "Generic MPF NFC BBT ECC", BBMgr_GMPF_Xilinx_ECC_BBT, BBMgr_GMPF_Xilinx_ECC_BBT);
