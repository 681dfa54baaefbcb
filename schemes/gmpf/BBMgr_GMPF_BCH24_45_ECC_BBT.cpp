// Scheme 304: the controller-ECC table writer whose controller codes the page itself.
#include "gmpf/BBMgr_GMPF_BCH24_45_ECC_BBT.h"

#include "support/SchemeSupport.h"

namespace {

// Supplies the variant and layout records that the base GmpfEccBbtMgr works from and registers the
// class as scheme 304; no method here handles a page itself.
const char kSrcFile[] = "BBMgr_GMPF_BCH24_45_ECC_BBT.cpp";

const PARTITION_VARIANT kVariant = GmpfEccBbtVariant("BBMgr_GMPF_BCH24_45_ECC_BBT", kSrcFile, __LINE__);
// Four blocks share a table byte, so 8192 blocks take 8192 / 4 = 2048 bytes and end ahead of the
// signature at 2059.
const GMPF_ECC_BBT_LAYOUT kLayout = {{0, 0, 2059, 2063, 0}, 2048, 2112, 8192,
                                     "The BB table page needs pages of 2048 + 64 bytes and at most 8192 blocks",
                                     __LINE__};

} // namespace

BadBlockMgr* BBMgr_GMPF_BCH24_45_ECC_BBT::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_GMPF_BCH24_45_ECC_BBT(BB_SCHEME_ARGS(p), 0);
}

BBMgr_GMPF_BCH24_45_ECC_BBT::BBMgr_GMPF_BCH24_45_ECC_BBT(BB_SCHEME_CTOR_PARAMS)
    : GmpfEccBbtMgr(BB_SCHEME_CTOR_ARGS, kVariant, kLayout)
{
}

BB_SCHEME_REGISTER(304, "Generic MPF NFC BBT ECC", BBMgr_GMPF_BCH24_45_ECC_BBT, BBMgr_GMPF_BCH24_45_ECC_BBT);
