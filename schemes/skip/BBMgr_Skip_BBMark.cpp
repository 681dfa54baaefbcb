// Scheme "Skip with Specail Bad Block Mark": the own-loop skip, with a block taken as bad only
// when spare bytes 0 and 5 and the spare byte at "Bad Block Marker Offset" all carry a mark
// (on a 16-bit bus, spare words 0, 5 and the offset's, compared as "Bad Block Mark Masks"
// says).
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/SchemeSupport.h"

namespace {
const char kSrcFile[] = "BBMgr_Skip_BBMark.cpp";
const char kMarkerOffset[] = "Bad Block Marker Offset";
const char kMarkMasks[] = "Bad Block Mark Masks";
const u32 PATTERN_ENTRIES = 32; // the last one ends the pattern
const u32 FIXED_MARKS[] = {0, 5};
const OWN_LOOP_SKIP_VARIANT kVariant = {"BBMgr_Skip_BBMark", nullptr, true};
} // namespace

BadBlockMgr* BBMgr_Skip_BBMark::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_BBMark(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_BBMark::BBMgr_Skip_BBMark(BB_SCHEME_CTOR_PARAMS) : BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_ARGS, kVariant) {}

void BBMgr_Skip_BBMark::Initialize()
{
    BadBlockMgr::Initialize();
    if (m_SpecialBBmark_p)
        return; // built once

    u32 offset = 0;
    SFValueGetPrivate(kMarkerOffset, &offset, __LINE__, kSrcFile);
    u32 masks = 0;
    m_api_p->SFValueGet(kMarkMasks, &masks);
    // The last entry ends the pattern: an offset there or past it has no entry.
    if (offset >= PATTERN_ENTRIES - 1)
        SettingRefuse(m_api_p, kMarkerOffset, __LINE__, kSrcFile);

    // The byte on x8; on x16 the mask setting picks the word or one of its bytes. A mask
    // with no code would leave every block good.
    u16 code = MarkCodeForBus(__LINE__, kSrcFile);
    if (m_dev_word_size == 2) {
        static const u16 codesByMask[] = {MARK_WORD_AND, MARK_LOW_BYTE_AND, MARK_HIGH_BYTE_AND};
        if (masks >= sizeof codesByMask / sizeof codesByMask[0])
            SettingRefuse(m_api_p, kMarkMasks, __LINE__, kSrcFile);
        code = codesByMask[masks];
    }
    u16* pattern = MarkPatternAlloc(PATTERN_ENTRIES, __LINE__, kSrcFile);
    for (u32 at : FIXED_MARKS)
        pattern[at] = code;
    pattern[offset] = code;
    if (m_dev_word_size == 2) {
        // Words 1 to 4 are never examined on this bus, whatever the offset.
        for (u32 at = 1; at <= 4; at++)
            pattern[at] = MARK_NOT_EXAMINED;
    }
    m_SpecialBBmark_p = pattern;
}

BB_SCHEME_REGISTER(60, "Skip with Specail Bad Block Mark", BBMgr_Skip_BBMark, BBMgr_Skip_BBMark);
