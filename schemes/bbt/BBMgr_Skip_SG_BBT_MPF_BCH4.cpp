// Scheme 309: the partitions and table-block places of scheme 303, no table
// written, the makers' marks read.
#include "bbt/BBMgr_Skip_SG_BBT_MPF_BCH4.h"

#include "support/SchemeSupport.h"

namespace {

// Supplies one constant settings record to SgBbtMgr and registers the class that carries it as
// scheme 309. The class overrides nothing, so its behaviour comes from the base class and this
// record.
const char kSrcFile[] = "BBMgr_Skip_SG_BBT_MPF_BCH4.cpp";

const PARTITION_VARIANT kVariant = SgBbtVariant("BBMgr_Skip_SG_BBT_MPF_BCH4", PARTITION_VARIANT::SELECT_GAPS, kSrcFile, __LINE__);
// Next to scheme 303's record, the table kind is SG_TABLE_NONE, the number after it 0 instead of
// 2, and the second and fourth flags are off.
const SG_SCHEME kScheme = {&kVariant, SG_SCHEME::SG_PARTITIONS, SG_SCHEME::SG_TABLE_NONE, 0, true, false, true, false, 0x8400, false};

} // namespace

BadBlockMgr* BBMgr_Skip_SG_BBT_MPF_BCH4::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_SG_BBT_MPF_BCH4(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_SG_BBT_MPF_BCH4::BBMgr_Skip_SG_BBT_MPF_BCH4(BB_SCHEME_CTOR_PARAMS) : SgBbtMgr(BB_SCHEME_CTOR_ARGS, kScheme) {}

BB_SCHEME_REGISTER(309, "Skip SG BBT MPF BCH4", BBMgr_Skip_SG_BBT_MPF_BCH4, BBMgr_Skip_SG_BBT_MPF_BCH4);
