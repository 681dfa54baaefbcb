// The zone skip that schemes 21 and 54 share.
#include "skip/BBMgr_ZoneSkip.h"

#include "support/SchemeSupport.h"

namespace {
const char kSrcFile[] = "BBMgr_ZoneSkip.cpp";
const u32 MARK_OFFSET_SETTING = 1; // "Bad Block Marker Offset" value that moves the mark
const u32 MOVED_MARK_OFFSET = 53;
const u32 MOVED_MARK_PAGE_WORDS = 2048;
} // namespace

BBMgr_ZoneSkip::BBMgr_ZoneSkip(BB_SCHEME_CTOR_PARAMS, const ZONE_SKIP_VARIANT& variant)
    : BadBlockMgr(BB_SCHEME_CTOR_ARGS), m_variant(variant)
{
    m_NumZones = static_cast<u16>(m_dev_blocks / ZONE_BLOCKS);
    if (m_variant.readsMarkOffset)
        MarkOffsetSettingApply(MARK_OFFSET_SETTING, MOVED_MARK_OFFSET, MOVED_MARK_PAGE_WORDS, __LINE__, kSrcFile);
}

BBMgr_ZoneSkip::~BBMgr_ZoneSkip() { ose::dbgprintf("%s: dtor\n", m_variant.className); }

void BBMgr_ZoneSkip::Initialize()
{
    m_NumZones = static_cast<u16>(m_dev_blocks / ZONE_BLOCKS);
    if (m_NumZones == 0)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                "Device does not contain the correct number of blocks for this method");
    BadBlockMgr::Initialize();
}

void BBMgr_ZoneSkip::BlockNumTranslate(u32 logical, u32* phys)
{
    // Zone 0 may hold a block more than the others; each later zone starts at its own block.
    const u32 extra = m_variant.firstZoneExtra;
    u32 zone = 0;
    u32 start = logical;
    if (logical >= ZONE_LOGICAL_BLOCKS + extra) {
        zone = (logical - extra) / ZONE_LOGICAL_BLOCKS;
        start = logical + ZONE_SPARE_BLOCKS * zone - extra;
    }
    SkipRuleApply(start, phys, ZONE_BLOCKS * zone);
    SkipPastEndCheck(logical, phys, __LINE__, kSrcFile);
}

u32 BBMgr_ZoneSkip::NumBlocksProgGet()
{
    const u32 room = m_dev_blocks - ZONE_SPARE_BLOCKS * m_NumZones + m_variant.firstZoneExtra;
    return m_img_blocks < room ? m_img_blocks : room;
}

u32 BBMgr_ZoneSkip::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_ZoneSkip::BadBlocksReadNotify()
{
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    const SOCKET_REJECT& how = m_variant.limitOwnCheck ? REJECT_ONCE : REJECT_EACH;
    bool refused = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        for (u32 z = 0; z < m_NumZones; z++) {
            const u32 count = ListedBadBlocksCount(d, ZONE_BLOCKS * z, ZONE_BLOCKS * z + ZONE_BLOCKS - 1);
            if (count <= m_variant.zoneBadLimit)
                continue;
            if (!SocketReject(d, how, 0, "Too many bad blocks in DUT%d (Zone %d: %d blks)",
                              static_cast<int>(SocketLabel(d, LABEL_DUT_NUMBER)), static_cast<int>(z),
                              static_cast<int>(count)))
                refused = true;
            break; // the first such zone only
        }
    }
    return refused;
}
