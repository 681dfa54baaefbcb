// Scheme 303: the partitions and table of scheme 272, the table in
// pages 0-1 only.
#include "bbt/BBMgr_Skip_SG_BBT_MPF_V2_2PBBT.h"

#include "support/SchemeSupport.h"

namespace {

// Registers scheme 303 by handing SgBbtMgr a constant record; the class itself adds only Construct
// and a constructor.
const char kSrcFile[] = "BBMgr_Skip_SG_BBT_MPF_V2_2PBBT.cpp";

const PARTITION_VARIANT kVariant = SgBbtVariant("BBMgr_Skip_SG_BBT_MPF_V2_2PBBT", PARTITION_VARIANT::SELECT_GAPS, kSrcFile, __LINE__);
// The 2 after the table kind is the one field that differs in value from scheme 272's record,
// which has 4 there; the variant pointer leads to this scheme's own name.
const SG_SCHEME kScheme = {&kVariant, SG_SCHEME::SG_PARTITIONS, SG_SCHEME::SG_TABLE_GEN2, 2, true, true, true, true, 0x8400, false};

} // namespace

BadBlockMgr* BBMgr_Skip_SG_BBT_MPF_V2_2PBBT::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_SG_BBT_MPF_V2_2PBBT(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_SG_BBT_MPF_V2_2PBBT::BBMgr_Skip_SG_BBT_MPF_V2_2PBBT(BB_SCHEME_CTOR_PARAMS) : SgBbtMgr(BB_SCHEME_CTOR_ARGS, kScheme) {}

BB_SCHEME_REGISTER(303, "Skip SG BBT MPF V2 2PBBT", BBMgr_Skip_SG_BBT_MPF_V2_2PBBT, BBMgr_Skip_SG_BBT_MPF_V2_2PBBT);
