// Scheme "Magellan Navigation large blocks": the own-loop skip, with a block taken as bad when
// spare byte 5 carries a mark.
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/SchemeSupport.h"

namespace {
const char kSrcFile[] = "BBMgr_Magellan_Nav_Skip.cpp";
const u32 PATTERN_ENTRIES = 64; // the last one ends the pattern
const u32 MARK_BYTE = 5;
const OWN_LOOP_SKIP_VARIANT kVariant = {"BBMgr_Magellan_Nav_Skip", nullptr, true};
} // namespace

BadBlockMgr* BBMgr_Magellan_Nav_Skip::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Magellan_Nav_Skip(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Magellan_Nav_Skip::BBMgr_Magellan_Nav_Skip(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_ARGS, kVariant)
{
}

void BBMgr_Magellan_Nav_Skip::Initialize()
{
    if (!m_SpecialBBmark_p) {
        const u16 code = MarkCodeForBus(__LINE__, kSrcFile);
        // The layout names its mark byte for x8 parts only: on a 16-bit bus no block would
        // ever be found bad.
        if (m_dev_word_size != 1)
            m_api_p->ExceptionRaise(
                ERR_SETTING, __LINE__, kSrcFile,
                "Magellan Navigation large blocks: the bad block mark is defined for 8-bit devices only");
        m_SpecialBBmark_p = MarkPatternAlloc(PATTERN_ENTRIES, __LINE__, kSrcFile);
        m_SpecialBBmark_p[MARK_BYTE] = code;
    }
    BadBlockMgr::Initialize();
}

BB_SCHEME_REGISTER(150, "Magellan Navigation large blocks", BBMgr_Magellan_Nav_Skip, BBMgr_Magellan_Nav_Skip);
