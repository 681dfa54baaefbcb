// The own-loop skip shape that thirteen skip schemes share.
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>

namespace {
const char kSrcFile[] = "BBMgr_OwnLoopSkip.cpp";
const u32 LARGE_PAGE_SPARE_WORDS = 64;
} // namespace

BBMgr_OwnLoopSkip::BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_PARAMS, const OWN_LOOP_SKIP_VARIANT& variant)
    : BadBlockMgr(BB_SCHEME_CTOR_ARGS), m_variant(variant)
{
    m_SpecialBBmark_p = nullptr;
    m_emptyPagesChecked = false;
}

BBMgr_OwnLoopSkip::~BBMgr_OwnLoopSkip()
{
    ose::dbgprintf("%s: dtor\n", m_variant.className);
    MarkPatternFree(&m_SpecialBBmark_p);
}

void BBMgr_OwnLoopSkip::BlockNumTranslate(u32 logical, u32* phys) { BlockNumTranslate(logical, phys, 0); }

void BBMgr_OwnLoopSkip::BlockNumTranslate(u32 logical, u32* phys, u32 startBlock)
{
    BlockNumTranslate_Skip(logical, phys, startBlock);
}

u32 BBMgr_OwnLoopSkip::NumBlocksProgGet() { return SkipBlocksCount(); }

u32 BBMgr_OwnLoopSkip::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_OwnLoopSkip::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    const MLC_EMPTY_PAGES* empty = m_variant.emptyPages;
    if (empty && block == 0 && !m_emptyPagesChecked && ImageContent::ImagePassRunning(m_api_p)) {
        EmptyPagesImageCheck();
        m_emptyPagesChecked = true;
    }
    BadBlockMgr::PageDataGet(block, page, mode, data, info); // gang
    if (!empty || block != 0)
        return;
    // The rule follows the image's first block wherever the skip puts it.
    for (u32 i = 0; i < empty->count; i++) {
        if (empty->pages[i] == page) {
            for (int d = 0; d < BB_MAX_DUTS; d++)
                data[d] = nullptr;
            return;
        }
    }
}

void BBMgr_OwnLoopSkip::EmptyPagesImageCheck()
{
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, kSrcFile);
    const MLC_EMPTY_PAGES* empty = m_variant.emptyPages;
    for (u32 i = 0; i < empty->count; i++) {
        const u32 page = empty->pages[i];
        if (page < m_pages_per_blk && image.PagesHoldData(0, page, 1)) {
            char text[120];
            std::snprintf(text, sizeof text, "Image block 0 page %d holds data, but the scheme leaves that page empty",
                          static_cast<int>(page));
            m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, __LINE__, kSrcFile, text);
        }
    }
}

void BBMgr_OwnLoopSkip::NewDevicesNotify()
{
    BadBlockMgr::NewDevicesNotify();
    m_emptyPagesChecked = false;
}

bool BBMgr_OwnLoopSkip::HasSpecialBBmark() { return m_variant.specialMark; }

u16* BBMgr_OwnLoopSkip::GetSpecialBBmark() { return m_SpecialBBmark_p; }

void BBMgr_OwnLoopSkip::LargePageCheck(u16 line, const char* file)
{
    if (m_spare_sz != LARGE_PAGE_SPARE_WORDS)
        m_api_p->ExceptionRaise(ERR_SETTING, line, file, "Only Large page devices supportted by this BBM now");
}
