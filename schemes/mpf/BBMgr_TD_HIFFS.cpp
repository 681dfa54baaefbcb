// Scheme 214: HiFFS reserve area with a bad-block map sector.
#include "mpf/BBMgr_TD_HIFFS.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "mpf/HiFFSMapSector.h"
#include "platform/ose.h"
#include "support/ImageContent.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char kSrcFile[] = "BBMgr_TD_HIFFS.cpp";

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;
const u32 kLogLineMax = 85;

} // namespace

BadBlockMgr* BBMgr_TD_HIFFS::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_TD_HIFFS(BB_SCHEME_ARGS(p), 0);
}

BBMgr_TD_HIFFS::BBMgr_TD_HIFFS(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    ose::dbgprintf("BBMgr_TD_HIFFS: ctor\n");
    m_MapLogBlk_1 = kNoBlock;
    m_MapLogBlk_2 = kNoBlock;
    m_ReservedStart = kNoBlock;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_Map_PhyBlk_1[d] = kNoBlock;
        m_Map_PhyBlk_2[d] = kNoBlock;
        m_MapSector0_p[d] = nullptr;
        m_MapSector1_p[d] = nullptr;
    }
    m_bUnplacedChecked = false;
}

BBMgr_TD_HIFFS::~BBMgr_TD_HIFFS()
{
    ose::dbgprintf("BBMgr_TD_HIFFS: dtor\n");
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        delete[] m_MapSector0_p[d];
        delete[] m_MapSector1_p[d];
        m_MapSector0_p[d] = nullptr;
        m_MapSector1_p[d] = nullptr;
    }
}

u32 BBMgr_TD_HIFFS::NumBlocksProgGet() { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }

u32 BBMgr_TD_HIFFS::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_TD_HIFFS::Initialize()
{
    BadBlockMgr::Initialize();
    ose::dbgprintf("BBMgr_TD_HIFFS::Initialize()\n");

    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_MapSector0_p[d])
            m_MapSector0_p[d] = new (std::nothrow) u8[m_page_sz_bytes];
        if (!m_MapSector1_p[d])
            m_MapSector1_p[d] = new (std::nothrow) u8[m_page_sz_bytes];
        if (!m_MapSector0_p[d] || !m_MapSector1_p[d])
            MemoryRefuse(m_api_p, "the map sector pages", __LINE__, kSrcFile);
        std::memset(m_MapSector0_p[d], 0xFF, m_page_sz_bytes);
        std::memset(m_MapSector1_p[d], 0xFF, m_page_sz_bytes);
    }

    char text[2 * kLogLineMax];
    // The sector has room for the two map blocks and BAD_BLOCKS_MAX replacements: a larger
    // maximum would lose the highest entries.
    if (m_blk_bad_max > BAD_BLOCKS_MAX) {
        std::snprintf(text, sizeof text,
                      "ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #%d\n",
                      static_cast<int>(m_blk_bad_max));
        MgrLogMsg(text, static_cast<int>(sizeof text));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Too many bad block allowed");
    }
    // The reserve area and both map blocks lie inside the device and inside the blocks walked.
    const u32 reserve = m_blk_bad_max + MAP_BLOCKS;
    if (NumBlocksProgGet() < reserve) {
        std::snprintf(text, sizeof text, "The HiFFS reserve area needs %d blocks, the layout has %d",
                      static_cast<int>(reserve), static_cast<int>(NumBlocksProgGet()));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }
    if (m_mainarea_sz_bytes < HiFFSMapSector::SECTOR_BYTES) {
        std::snprintf(text, sizeof text, "The HiFFS map sector needs pages of %d bytes, the device has %d",
                      static_cast<int>(HiFFSMapSector::SECTOR_BYTES), static_cast<int>(m_mainarea_sz_bytes));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }

    const u32 n = NumBlocksProgGet() - m_blk_bad_max;
    m_MapLogBlk_1 = n - 1;
    m_MapLogBlk_2 = n - 2;
    m_ReservedStart = m_dev_blocks - reserve;
    std::snprintf(text, sizeof text,
                  "The two sectors(#%d, #%d) of sector table are reserved as 'BBM map blocks' and there should be "
                  "empty in your data file\n",
                  static_cast<int>(m_MapLogBlk_1), static_cast<int>(m_MapLogBlk_2));
    MgrLogMsg(text, static_cast<int>(sizeof text));
    // The image blocks whose place is in the reserve area are not written: the replacements
    // go there.
    for (u32 b = m_ReservedStart; b < NumBlocksProgGet(); b++)
        if (IsUnplaced(b) && b != m_MapLogBlk_1 && b != m_MapLogBlk_2)
            m_api_p->SectorSelectSet(1, b, false);
    m_api_p->SectorSelectSet(1, m_MapLogBlk_1, true);
    m_api_p->SectorSelectSet(1, m_MapLogBlk_2, true);
    m_api_p->SectorSelectCommit();
}

bool BBMgr_TD_HIFFS::IsUnplaced(u32 logical)
{
    return logical == m_MapLogBlk_1 || logical == m_MapLogBlk_2 ||
           (logical >= m_ReservedStart && logical < NumBlocksProgGet());
}

bool BBMgr_TD_HIFFS::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    m_bUnplacedChecked = false;

    // The two lowest good blocks of the reserve area hold the map.
    BlockNumTranslate_Skip(m_ReservedStart + 1, m_Map_PhyBlk_1, m_ReservedStart);
    BlockNumTranslate_Skip(m_ReservedStart, m_Map_PhyBlk_2, m_ReservedStart);
    ose::dbgprintf("m_Map_PhyBlk_1[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", static_cast<unsigned>(m_Map_PhyBlk_1[0]),
                   static_cast<unsigned>(m_Map_PhyBlk_1[1]), static_cast<unsigned>(m_Map_PhyBlk_1[2]),
                   static_cast<unsigned>(m_Map_PhyBlk_1[3]));
    ose::dbgprintf("m_Map_PhyBlk_2[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", static_cast<unsigned>(m_Map_PhyBlk_2[0]),
                   static_cast<unsigned>(m_Map_PhyBlk_2[1]), static_cast<unsigned>(m_Map_PhyBlk_2[2]),
                   static_cast<unsigned>(m_Map_PhyBlk_2[3]));
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        MapSectorBuild(d);
    return false;
}

void BBMgr_TD_HIFFS::MapSectorBuild(u32 d)
{
    const u32 count = m_blk_bad_max + MAP_BLOCKS;
    u32 entries[HiFFSMapSector::ENTRIES];
    for (u32 k = 0; k < count; k++)
        entries[k] = HiFFSMapSector::ENTRY_FREE;
    // A DUT whose map blocks ran past the device has failed; its entries keep what they are.
    const u32 maps[MAP_BLOCKS] = {m_Map_PhyBlk_1[d], m_Map_PhyBlk_2[d]};
    for (u32 m = 0; m < MAP_BLOCKS; m++)
        if (maps[m] >= m_ReservedStart && maps[m] - m_ReservedStart < count)
            entries[maps[m] - m_ReservedStart] = HiFFSMapSector::ENTRY_MAP_BLOCK;

    BB_TABLE_ENTRY* list = m_bb_table_p[d];
    const u32 listed = list ? m_bb_listed[d] : 0;
    for (u32 i = 0; i < listed; i++) {
        const u32 b = list[i].bad_blk;
        if (b >= m_ReservedStart) {
            list[i].repl_blk = b;
            if (b - m_ReservedStart < count)
                entries[b - m_ReservedStart] = HiFFSMapSector::ENTRY_BAD;
            continue;
        }
        // The next good block down from the last replacement (from the device's end for the
        // first). The list is ascending, so one pass from its end steps over a run of bad
        // blocks below r.
        u32 r = (i == 0 ? m_dev_blocks : list[i - 1].repl_blk) - 1;
        for (u32 j = listed; j-- > 0;)
            if (list[j].bad_blk == r)
                r--;
        list[i].repl_blk = r;
        if (r >= m_ReservedStart && r - m_ReservedStart < count)
            entries[r - m_ReservedStart] = b & HiFFSMapSector::ENTRY_BLOCK_MASK;
    }
    // The copy in m_MapLogBlk_2 has copy byte 1, the one in m_MapLogBlk_1 copy byte 0; their
    // checksums differ by one.
    HiFFSMapSector::Write(m_MapSector1_p[d], 1, 0, entries, count);
    HiFFSMapSector::Write(m_MapSector0_p[d], 0, 0, entries, count);
}

void BBMgr_TD_HIFFS::BlockNumTranslate(u32 logical, u32* phys)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (logical == m_MapLogBlk_1) {
            phys[d] = m_Map_PhyBlk_1[d];
            continue;
        }
        if (logical == m_MapLogBlk_2) {
            phys[d] = m_Map_PhyBlk_2[d];
            continue;
        }
        // An image block whose place is in the reserve area has none.
        if (logical >= m_dev_blocks || IsUnplaced(logical)) {
            phys[d] = kNoBlock;
            continue;
        }
        phys[d] = logical;
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        const u32 listed = list ? m_bb_listed[d] : 0;
        for (u32 i = 0; i < listed; i++) {
            if (list[i].bad_blk == logical) {
                phys[d] = list[i].repl_blk;
                break;
            }
        }
    }
}

void BBMgr_TD_HIFFS::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (!m_bUnplacedChecked && ImageContent::ImagePassRunning(m_api_p)) {
        UnplacedImageCheck();
        m_bUnplacedChecked = true;
    }
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block != m_MapLogBlk_1 && block != m_MapLogBlk_2)
        return;
    if (page != 0) {
        // The rest of a map block stays erased: the image's pages there are erased too, or
        // the check above refused the image.
        mode = DATA_MODE_GANG;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            data[d] = nullptr;
        return;
    }
    mode = DATA_MODE_PER_SOCKET;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        data[d] = block == m_MapLogBlk_1 ? m_MapSector0_p[d] : m_MapSector1_p[d];
}

void BBMgr_TD_HIFFS::UnplacedImageCheck()
{
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, kSrcFile);
    char why[100];
    std::snprintf(why, sizeof why, "the HiFFS map and reserve area from block %d take its place",
                  static_cast<int>(m_ReservedStart));
    for (u32 b = 0; b < NumBlocksProgGet(); b++)
        if (IsUnplaced(b))
            image.LeftOutCheck(b, why, __LINE__);
    image.LeftOutPost("the HiFFS map and reserve area take their place");
}

u32 BBMgr_TD_HIFFS::GetNumBlocksPreProg() { return MAP_BLOCKS; }

u32 BBMgr_TD_HIFFS::GetPreProgBlock(u32 index, u32* phys)
{
    if (index >= MAP_BLOCKS)
        return BadBlockMgr::GetPreProgBlock(index, phys);
    const u32* maps = index == 0 ? m_Map_PhyBlk_2 : m_Map_PhyBlk_1;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        phys[d] = maps[d];
    return index == 0 ? m_MapLogBlk_2 : m_MapLogBlk_1;
}

BB_SCHEME_REGISTER(214, "MTK_MTD_MP", BBMgr_TD_HIFFS, BBMgr_TD_HIFFS);
