// Scheme 319: the partitions of scheme 303 with STM table blocks
// (StmBbtBlock) in the two highest good blocks, a bootloader run in partition 1 and at most two
// bad blocks among the last four, the tables read back from programmed devices.
#include "bbt/BBMgr_Skip_BBT_MPF_BCH18_STM.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_Skip_BBT_MPF_BCH18_STM.cpp";

const PARTITION_VARIANT kVariant = SgBbtVariant("BBMgr_Skip_BBT_MPF_BCH18_STM", PARTITION_VARIANT::SELECT_GAPS, kSrcFile, __LINE__);
const SG_SCHEME kScheme = {&kVariant, SG_SCHEME::SG_PARTITIONS, SG_SCHEME::SG_TABLE_STM, 0, true, true, false, true, SgBbtMgr::STM_WORK_SPACE, false};

} // namespace

BadBlockMgr* BBMgr_Skip_BBT_MPF_BCH18_STM::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_BBT_MPF_BCH18_STM(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_BBT_MPF_BCH18_STM::BBMgr_Skip_BBT_MPF_BCH18_STM(BB_SCHEME_CTOR_PARAMS) : SgBbtMgr(BB_SCHEME_CTOR_ARGS, kScheme) {}

BB_SCHEME_REGISTER(319, "Skip BBT MPF BCH18 STM", BBMgr_Skip_BBT_MPF_BCH18_STM, BBMgr_Skip_BBT_MPF_BCH18_STM);
