// Scheme 272: sixteen partitions, the second-generation SG table in pages 0-3 of
// the two highest good blocks, read back from programmed devices.
#include "bbt/BBMgr_Skip_SG_BBT_MPF_V2.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_Skip_SG_BBT_MPF_V2.cpp";

const PARTITION_VARIANT kVariant = SgBbtVariant("BBMgr_Skip_SG_BBT_MPF_V2", PARTITION_VARIANT::SELECT_GAPS, kSrcFile, __LINE__);
const SG_SCHEME kScheme = {&kVariant, SG_SCHEME::SG_PARTITIONS, SG_SCHEME::SG_TABLE_GEN2, 4, true, true, true, true, 0x8400, false};

} // namespace

BadBlockMgr* BBMgr_Skip_SG_BBT_MPF_V2::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_SG_BBT_MPF_V2(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_SG_BBT_MPF_V2::BBMgr_Skip_SG_BBT_MPF_V2(BB_SCHEME_CTOR_PARAMS) : SgBbtMgr(BB_SCHEME_CTOR_ARGS, kScheme) {}

BB_SCHEME_REGISTER(272, "Skip SG BBT MPF V2", BBMgr_Skip_SG_BBT_MPF_V2, BBMgr_Skip_SG_BBT_MPF_V2);
