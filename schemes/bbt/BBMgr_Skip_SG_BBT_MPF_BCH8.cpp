// Scheme 314: the partitions of scheme 303 only.
#include "bbt/BBMgr_Skip_SG_BBT_MPF_BCH8.h"

#include "support/SchemeSupport.h"

namespace {

// Registers scheme 314 as an SgBbtMgr that differs from its siblings only in the constant record
// its constructor passes down.
const char kSrcFile[] = "BBMgr_Skip_SG_BBT_MPF_BCH8.cpp";

// Defined before kScheme, which stores its address; both are static, so the pointer stays valid
// for as long as managers use the record.
const PARTITION_VARIANT kVariant = SgBbtVariant("BBMgr_Skip_SG_BBT_MPF_BCH8", PARTITION_VARIANT::SELECT_GAPS, kSrcFile, __LINE__);
const SG_SCHEME kScheme = {&kVariant, SG_SCHEME::SG_PARTITIONS, SG_SCHEME::SG_TABLE_NONE, 0, false, false, false, false, 0, false};

} // namespace

BadBlockMgr* BBMgr_Skip_SG_BBT_MPF_BCH8::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_SG_BBT_MPF_BCH8(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_SG_BBT_MPF_BCH8::BBMgr_Skip_SG_BBT_MPF_BCH8(BB_SCHEME_CTOR_PARAMS) : SgBbtMgr(BB_SCHEME_CTOR_ARGS, kScheme) {}

BB_SCHEME_REGISTER(314, "Skip SG BBT MPF BCH8", BBMgr_Skip_SG_BBT_MPF_BCH8, BBMgr_Skip_SG_BBT_MPF_BCH8);
