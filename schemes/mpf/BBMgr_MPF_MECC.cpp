// Scheme 234: the relocating partition frame with the table partition and its sector codes.
#include "mpf/BBMgr_MPF_MECC.h"

#include "mpf/ComputeECC_V1.h"
#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_MPF_MECC.cpp";

const PARTITION_VARIANT kVariant = MpfFrameVariant("BBMgr_MPF_MECC", kSrcFile, __LINE__);
const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_ENTRIES, MpfFrameMgr::MARK_ENTRIES, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

} // namespace

BadBlockMgr* BBMgr_MPF_MECC::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MPF_MECC(BB_SCHEME_ARGS(p), 0);
}

BBMgr_MPF_MECC::BBMgr_MPF_MECC(BB_SCHEME_CTOR_PARAMS) : MpfFrameMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks, FRAME_TABLES)
{
    m_BBTEnabled = 0;
}

void BBMgr_MPF_MECC::FrameSettingsRead()
{
    // Without the setting the scheme keeps its table partition; any other value than 0 keeps
    // none.
    u32 value = 0;
    m_BBTEnabled = m_api_p->SFValueGet("BBT Enabled", &value) && value != 0 ? 1 : 0;
    DebugLevelRead();
    Post(0, "BBMgr_MPF_MECC was built on %s %s    Bbt-P?:%d dbg:%d", __DATE__, __TIME__, static_cast<int>(m_BBTEnabled),
         static_cast<int>(m_DebugLevel));
}

bool BBMgr_MPF_MECC::TableKept()
{
    return m_BBTEnabled == 0;
}

void BBMgr_MPF_MECC::TablePageFitCheck()
{
    if (m_page_sz_bytes < PAGE_BYTES_MIN)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "The BB table page needs pages of 1056 bytes or more");
    if (m_dev_blocks > TABLE_BLOCKS_MAX)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "The BB table page holds at most 4096 blocks");
}

void BBMgr_MPF_MECC::TableCodeStore(u32 /*dut*/, u8* page)
{
    ComputeECC_V1(page, page + CODE0_AT, 0);
    const u8* c = page + CODE0_AT;
    Post(2, "ecc-tbl0Check %X %X %X %X %X %X %X %X %X", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
    ComputeECC_V1(page, page + CODE1_AT, SECTOR1_AT);
    c = page + CODE1_AT;
    Post(1, "ecc-tbl1Check %X %X %X %X %X %X %X %X %X", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
}

BB_SCHEME_REGISTER(234, "MPF MECC", BBMgr_MPF_MECC, BBMgr_MPF_MECC);
