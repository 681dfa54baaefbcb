// Scheme 215: SMP partitions with a special range walked in pairs of blocks.
#include "skip/BBMgr_SkipMPF_V21.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_SkipMPF_V21.cpp";

const u16 LINE_ODD_RANGE = 202;
const u16 LINE_MISSING_COUNT = 297;
const u16 LINE_MISSING_START = 303;
const u16 LINE_MISSING_END = 304;
const u16 LINE_MISSING_LENGTH = 305;
const u16 LINE_END_PAST_DEVICE = 326;
const u16 LINE_BUS_WIDTH = 473;
const u16 LINE_ASSERT_END = 644;
const u16 LINE_ASSERT_START = 645;

// The range a job gets without its settings; on a device smaller than it no partition holds
// it, and the layout is scheme 66's.
const u32 DEFAULT_RANGE_START = 509;
const u32 DEFAULT_RANGE_END = 3708;

// Scheme 66's selection and places; the pairs come from the special range.
const PARTITION_VARIANT kSkipMPFV21 = BBMgr_SkipMPF::SmpVariant(
    "BBMgr_SkipMPF_V21", kSrcFile, PARTITION_VARIANT::SELECT_TAILS, false,
    {LINE_MISSING_COUNT, 0, 0, 0, LINE_MISSING_START, LINE_MISSING_END, LINE_MISSING_LENGTH, LINE_END_PAST_DEVICE, 0,
     0, LINE_ASSERT_END, LINE_ASSERT_START});

} // namespace

BadBlockMgr* BBMgr_SkipMPF_V21::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_SkipMPF_V21(BB_SCHEME_ARGS(p), 0);
}

BBMgr_SkipMPF_V21::BBMgr_SkipMPF_V21(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SkipMPF(BB_SCHEME_CTOR_ARGS, kSkipMPFV21, SMP_MAX_PARTITIONS)
{
    m_SpecialRangeStart = DEFAULT_RANGE_START;
    m_SpecialRangeEnd = DEFAULT_RANGE_END;
    m_SpecialPairs.first = m_SpecialRangeStart;
    m_SpecialPairs.last = m_SpecialRangeEnd;
}

void BBMgr_SkipMPF_V21::Initialize()
{
    BadBlockMgr::Initialize();
    m_SpecialRangeStart = DEFAULT_RANGE_START;
    m_SpecialRangeEnd = DEFAULT_RANGE_END;
    m_api_p->SFValueGet("SWP: Special Range Start Block", &m_SpecialRangeStart);
    m_api_p->SFValueGet("SWP: Special Range End Block", &m_SpecialRangeEnd);
    if (((m_SpecialRangeEnd - m_SpecialRangeStart + 1) & 1) != 0)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_ODD_RANGE, kSrcFile,
                                "The special Range must have even number of blocks!");
    m_SpecialPairs.first = m_SpecialRangeStart;
    m_SpecialPairs.last = m_SpecialRangeEnd;
    LayoutInitialize(LINE_BUS_WIDTH);
}

const PARTITION_PAIRS* BBMgr_SkipMPF_V21::PartitionPairs(u32 partition)
{
    const bool holdsRange = m_dwPartitionStart[partition] <= m_SpecialRangeStart &&
                            m_SpecialRangeEnd <= m_dwPartitionEnd[partition];
    return holdsRange ? &m_SpecialPairs : nullptr;
}

BB_SCHEME_REGISTER(215, "Skip with Partition V21 style", BBMgr_SkipMPF_V21, BBMgr_SkipMPF_V21);
