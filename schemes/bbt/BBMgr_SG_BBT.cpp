// Scheme 227: the image skipped over the whole device, the first-generation SG table in pages 0-1 of
// the two highest good blocks.
#include "bbt/BBMgr_SG_BBT.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_SG_BBT.cpp";

const PARTITION_VARIANT kVariant = SgBbtVariant("BBMgr_SG_BBT", PARTITION_VARIANT::SELECT_GAPS, kSrcFile, __LINE__);
const SG_SCHEME kScheme = {&kVariant, SG_SCHEME::SG_WHOLE_DEVICE, SG_SCHEME::SG_TABLE_GEN1, 2, true, true, true, false, 0x8400, true};

} // namespace

BadBlockMgr* BBMgr_SG_BBT::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_SG_BBT(BB_SCHEME_ARGS(p), 0);
}

BBMgr_SG_BBT::BBMgr_SG_BBT(BB_SCHEME_CTOR_PARAMS) : SgBbtMgr(BB_SCHEME_CTOR_ARGS, kScheme) {}

BB_SCHEME_REGISTER(227, "Skip_SG_BBT", BBMgr_SG_BBT, BBMgr_SG_BBT);
