// Scheme 257: frame partitions with the on-chip ECC from a settable block.
#include "mpf/BBMgr_MPF_IECC.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_MPF_IECC.cpp";

const PARTITION_VARIANT kVariant = MpfFrameVariant("BBMgr_MPF_IECC", kSrcFile, __LINE__);
const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_ENTRIES, MpfFrameMgr::MARK_ENTRIES, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);
const int ON_CHIP_ECC_ALL_DUTS = 15;

} // namespace

BadBlockMgr* BBMgr_MPF_IECC::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MPF_IECC(BB_SCHEME_ARGS(p), 0);
}

BBMgr_MPF_IECC::BBMgr_MPF_IECC(BB_SCHEME_CTOR_PARAMS)
    : MpfFrameMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks, FRAME_NO_TABLES)
{
    m_IntEccStartBlock = 0;
}

void BBMgr_MPF_IECC::FrameSettingsRead()
{
    DebugLevelRead();
    m_IntEccStartBlock = 0;
    m_api_p->SFValueGet("Internal ECC Starting Block #", &m_IntEccStartBlock);
    Post(0, "BBMgr_MPF_IECC was built on %s %s  Int. ECC Block# :%d dbg:%d", __DATE__, __TIME__,
         static_cast<int>(m_IntEccStartBlock), static_cast<int>(m_DebugLevel));
}

int BBMgr_MPF_IECC::QueryExpOnChipECCState(int block)
{
    return static_cast<u32>(block) >= m_IntEccStartBlock ? ON_CHIP_ECC_ALL_DUTS : 0;
}

BB_SCHEME_REGISTER(257, "MPF IECC", BBMgr_MPF_IECC, BBMgr_MPF_IECC);
