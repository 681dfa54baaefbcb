// The boot-area reserve pool that schemes 127 and 169 share.
#include "skip/BBMgr_BootAreaPool.h"

#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>

namespace {

const char kSrcFile[] = "BBMgr_BootAreaPool.cpp";
const char kAllowedSetting[] = "# of Allowable Bad Blocks in Boot Area";

// The boot storage area of each page geometry the layout knows.
struct BOOT_AREA_ROW {
    u32 pageWords;    // main-area words per page
    u32 pagesPerBlk;
    u32 areaBlocks;   // A
    u32 reserveBlocks; // R
};
const BOOT_AREA_ROW findNumBootBlocks[] = {
    {512, 32, 1024, 32},
    {2048, 64, 512, 32},
    {4096, 64, 256, 16},
};

} // namespace

BBMgr_BootAreaPool::BBMgr_BootAreaPool(BB_SCHEME_CTOR_PARAMS, const BOOT_AREA_POOL_VARIANT& variant)
    : BadBlockMgr(BB_SCHEME_CTOR_ARGS), m_variant(variant)
{
    m_BootAreaBlocks = 0;
    m_ReserveBlocks = 0;
    for (const BOOT_AREA_ROW& row : findNumBootBlocks) {
        if (row.pageWords == m_page_size && row.pagesPerBlk == m_pages_per_blk) {
            m_BootAreaBlocks = row.areaBlocks;
            m_ReserveBlocks = row.reserveBlocks;
            break;
        }
    }
    if (m_BootAreaBlocks == 0)
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile,
                                "Device with these parameters is not found in table");
    m_AllowedBadBlocks = m_ReserveBlocks;
    for (int d = 0; d < BB_MAX_DUTS; d++)
        m_BlockMap_p[d] = nullptr;
    m_imageChecked = false;
}

BBMgr_BootAreaPool::~BBMgr_BootAreaPool()
{
    ose::dbgprintf("%s: dtor\n", m_variant.className);
    BlockMapsFree(m_BlockMap_p);
}

void BBMgr_BootAreaPool::Initialize()
{
    BadBlockMgr::Initialize();
    // The user part's replacements come from the area's top: the area must lie on the device.
    if (m_BootAreaBlocks > m_dev_blocks) {
        char text[120];
        std::snprintf(text, sizeof text, "%s: a boot storage area of %d blocks needs a device of as many blocks",
                      m_variant.className, static_cast<int>(m_BootAreaBlocks));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }
    if (m_variant.configurable)
        m_api_p->SFValueGet(kAllowedSetting, &m_AllowedBadBlocks);
    // The reserve and the rest of the device are never programmed from the image.
    BlockRangeDeselect(m_BootAreaBlocks - m_ReserveBlocks, m_dev_blocks);
    m_api_p->SectorSelectCommit();
    BlockMapsAlloc(m_BlockMap_p, __LINE__, kSrcFile);
}

void BBMgr_BootAreaPool::BlockNumTranslate(u32 logical, u32* phys) { BlockMapsLookup(m_BlockMap_p, logical, phys); }

u32 BBMgr_BootAreaPool::NumBlocksProgGet()
{
    const u32 user = m_BootAreaBlocks - m_ReserveBlocks;
    return m_img_blocks < user ? m_img_blocks : user;
}

u32 BBMgr_BootAreaPool::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_BootAreaPool::BadBlocksReadNotify()
{
    bool refused = BadBlockMgr::BadBlocksReadNotify(); // the steps below run whatever it answers
    const u32 area = m_BootAreaBlocks;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const int socket = static_cast<int>(SocketLabel(d));
        const u32 n = m_variant.configurable ? ListedBadBlocksCount(d, 0, area - 1) : m_bb_listed[d];
        const u32 limit = m_variant.configurable ? m_AllowedBadBlocks : m_ReserveBlocks;
        if (n > limit &&
            !SocketReject(d, REJECT_EACH, 0, m_variant.limitLine, socket, static_cast<int>(n)))
            refused = true;
        // A reserve that runs out fails this socket alone, whether or not its limit did.
        if (!MapBuild(d) &&
            !SocketReject(d, REJECT_ONCE, 0, m_variant.limitLine, socket, static_cast<int>(n)))
            refused = true;
    }
    m_imageChecked = false;
    return refused;
}

bool BBMgr_BootAreaPool::MapBuild(u32 d)
{
    u32* map = m_BlockMap_p[d];
    if (!map)
        return true; // Initialize has not run: nothing is placed
    const u32 area = m_BootAreaBlocks;
    const u32 user = area - m_ReserveBlocks;
    for (u32 j = 0; j < area; j++)
        map[j] = j;
    const BB_TABLE_ENTRY* list = m_bb_table_p[d];
    const u32 listed = list ? m_bb_listed[d] : 0;
    // The k-th bad user block takes the (k + 1)-th good block counted down from the area's top.
    for (u32 k = 0; k < listed && list[k].bad_blk < user; k++) {
        u32 h = area - 1 - k;
        for (u32 i = listed; i > 0; i--) {
            const u32 e = list[i - 1].bad_blk;
            if (e < area && e >= h)
                h--;
        }
        if (h < user) {
            BlockMapClear(map);
            return false;
        }
        map[list[k].bad_blk] = h;
    }
    return true;
}

void BBMgr_BootAreaPool::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (!m_imageChecked && ImageContent::ImagePassRunning(m_api_p)) {
        ImageBeyondAreaCheck();
        m_imageChecked = true;
    }
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
}

void BBMgr_BootAreaPool::ImageBeyondAreaCheck()
{
    // The blocks from the reserve on are out of the job's selection, so the algorithm does not
    // look at what the image holds there.
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, kSrcFile);
    const u32 user = m_BootAreaBlocks - m_ReserveBlocks;
    u32 leftOut = 0;
    char text[120];
    for (u32 b = user; b < m_img_blocks && image.InImage(b); b++) {
        if (image.BlockHoldsData(b)) {
            std::snprintf(text, sizeof text, "Image block %d holds data, but the boot storage area ends at block %d",
                          static_cast<int>(b), static_cast<int>(user - 1));
            m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, __LINE__, kSrcFile, text);
        }
        leftOut++;
    }
    if (leftOut) {
        std::snprintf(text, sizeof text, "%d erased image blocks left out: the boot storage area ends at block %d",
                      static_cast<int>(leftOut), static_cast<int>(user - 1));
        m_api_p->EvtLogPost(text);
    }
}
