// Scheme 244: sixteen partitions, the first-generation SG table in pages 0-1 of the two
// highest good blocks.
#include "bbt/BBMgr_SG_BBT_MPF.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_SG_BBT_MPF.cpp";

const PARTITION_VARIANT kVariant = SgBbtVariant("BBMgr_SG_BBT_MPF", PARTITION_VARIANT::SELECT_EXACT, kSrcFile, __LINE__);
const SG_SCHEME kScheme = {&kVariant, SG_SCHEME::SG_PARTITIONS, SG_SCHEME::SG_TABLE_GEN1, 2, true, true, true, false, 0x8400, true};

} // namespace

BadBlockMgr* BBMgr_SG_BBT_MPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_SG_BBT_MPF(BB_SCHEME_ARGS(p), 0);
}

BBMgr_SG_BBT_MPF::BBMgr_SG_BBT_MPF(BB_SCHEME_CTOR_PARAMS) : SgBbtMgr(BB_SCHEME_CTOR_ARGS, kScheme) {}

BB_SCHEME_REGISTER(244, "Skip_SG_BBT_MPF", BBMgr_SG_BBT_MPF, BBMgr_SG_BBT_MPF);
