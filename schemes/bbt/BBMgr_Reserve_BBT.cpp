// The reserved-area scheme: replacements chosen from the top of the area down, a relocation
// table page per socket, and translation through it.
#include "BBMgr_Reserve_BBT.h"

#include "BBSchemeRegister.h"
#include "ECC_Monahans_6BYTE.h"
#include "ErrorCodes.h"
#include "RelocationTablePage.h"
#include "platform/ose.h"
#include "support/ImageContent.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_Reserve_BBT.cpp";

const char kReservedName[] = "MON: Number of Reserved blocks";
const char kNextName[] = "MON: Next Block of Reserved Area";
const char kForceName[] = "MON: Force filling FF to reserved bad block tables";

const u32 kSpareBytes = 64;       // the one spare area this layout has
const u32 kCodeSpareOffset = 40;  // the first sector code's place in the spare area
const u32 kForcedPages = 23;      // pages before the table page that the setting leaves erased
const u32 kCheckedBlock = 4015;   // a block the layout's devices must have good

} // namespace

BadBlockMgr* BBMgr_Reserve_BBT::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Reserve_BBT(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Reserve_BBT::BBMgr_Reserve_BBT(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    m_reserved_blocks = 0;
    m_next_reserved_block = m_dev_blocks;
    m_update_ecc = false;
    m_force_ff_tables = false;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        m_repl_blocks[d] = nullptr;
        m_table_page[d] = nullptr;
    }
    m_tables_built = 0;
    m_area_checked = false;
}

BBMgr_Reserve_BBT::~BBMgr_Reserve_BBT()
{
    BuffersFree();
    ose::dbgprintf("BBMgr_Monahans_AtmelECC: dtor\n");
}

void BBMgr_Reserve_BBT::BuffersFree()
{
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_repl_blocks[d])
            m_api_p->MemFree(m_repl_blocks[d]);
        if (m_table_page[d])
            m_api_p->MemFree(m_table_page[d]);
        m_repl_blocks[d] = nullptr;
        m_table_page[d] = nullptr;
    }
    m_tables_built = 0;
}

void BBMgr_Reserve_BBT::Initialize()
{
    ose::dbgprintf("BBMgr_Monahans_AtmelECC::Initialize () m_dev_word_size = #%dByte\n",
                   static_cast<int>(m_dev_word_size));
    BadBlockMgr::Initialize();

    if (m_spare_sz * m_dev_word_size != kSpareBytes)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Only Large page devices supportted by this BBM now");

    if (!m_api_p->SFValueGet(kReservedName, &m_reserved_blocks))
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                "Missed Special Feature 'MON: Number of Reserved blocks'");
    if (m_reserved_blocks > m_dev_blocks)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                "the value of 'MON: Number of Reserved blocks' is over range!");
    const u32 mainBytes = m_page_size * m_dev_word_size;
    if (RelocationTablePage::TableBytes(m_reserved_blocks) >= mainBytes)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "No Enough space for the BB table\n");
    ose::dbgprintf("Number of Reserved blocks=#%d\n", static_cast<int>(m_reserved_blocks));

    u32 value = 0;
    m_update_ecc = m_api_p->SFValueGet(m_spec_func_spare_area_type, &value) && value != 0;
    if (m_update_ecc) {
        ose::dbgprintf("Need to Update ECC field\n");
        // One code per sector behind the first 40 spare bytes: more sectors than fit would
        // write past the page.
        const u32 sectors = mainBytes / ECC_MONAHANS_SECTOR_BYTES;
        if (kCodeSpareOffset + ECC_MONAHANS_CODE_BYTES * sectors > kSpareBytes)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                    "Spare area codes of the BB table need a main area of 2048 bytes at most");
    }
    value = 0;
    m_force_ff_tables = m_api_p->SFValueGet(kForceName, &value) && value == 1;

    // The area holds the replacements, so it lies on the device and above block 0, which
    // holds the table.
    const bool nextSet = m_api_p->SFValueGet(kNextName, &m_next_reserved_block);
    if (!nextSet)
        m_next_reserved_block = m_dev_blocks;
    if (m_next_reserved_block > m_dev_blocks || m_next_reserved_block <= m_reserved_blocks)
        SettingRefuse(m_api_p, nextSet ? kNextName : kReservedName, __LINE__, kSrcFile);

    // The algorithm must not walk the area: its blocks belong to the replacements.
    for (u32 b = m_next_reserved_block - m_reserved_blocks; b < m_next_reserved_block; b++)
        m_api_p->SectorSelectSet(1, b, false);
    m_api_p->SectorSelectCommit();

    BuffersFree();
    const u32 replBytes = 4 * (m_reserved_blocks ? m_reserved_blocks : 1);
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        m_repl_blocks[d] = static_cast<u32*>(m_api_p->MemAlloc(replBytes));
        m_table_page[d] = static_cast<u8*>(m_api_p->MemAlloc(m_total_page_sz_bytes));
        if (!m_repl_blocks[d] || !m_table_page[d])
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "No Enough memory allocated\n");
        for (u32 i = 0; i < replBytes / 4; i++)
            m_repl_blocks[d][i] = BB_NO_BLOCK;
        std::memset(m_table_page[d], 0xFF, m_total_page_sz_bytes);
    }
}

u32 BBMgr_Reserve_BBT::NumBlocksProgGet()
{
    const u32 room = m_dev_blocks - m_reserved_blocks;
    return m_img_blocks < room ? m_img_blocks : room;
}

u32 BBMgr_Reserve_BBT::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_Reserve_BBT::HasUnplacedBadBlock(int d, u32* block)
{
    // Below the area every bad block has its replacement; the area's own blocks are not
    // walked; but with the area below the device's top, image blocks lie above it, and the
    // table has no replacement for one of them.
    const u32 walked = NumBlocksProgGet();
    for (u32 i = 0; i < m_bb_listed[d]; i++) {
        const u32 b = m_bb_table_p[d][i].bad_blk;
        if (b >= m_next_reserved_block && b < walked) {
            *block = b;
            return true;
        }
    }
    return false;
}

bool BBMgr_Reserve_BBT::BadBlocksReadNotify()
{
    m_tables_built = 0;
    m_area_checked = false;
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;

    bool refused = false;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        for (u32 i = 0; i < m_bb_listed[d]; i++) {
            if (m_bb_table_p[d][i].bad_blk == kCheckedBlock) {
                refused |= !SocketReject(d, REJECT_EACH, 0, "Block 4015 is bad on Skt%d \n", static_cast<int>(SocketLabel(d)));
                break;
            }
        }
    }
    const u32 top = m_next_reserved_block;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        const u32 n = m_bb_listed[d];
        if (n > m_reserved_blocks) {
            refused |= !SocketReject(d, REJECT_EACH, 0, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                                     static_cast<int>(n), static_cast<int>(SocketLabel(d)),
                                     static_cast<int>(m_reserved_blocks));
            continue;
        }
        u32 unplaced = 0;
        if (HasUnplacedBadBlock(d, &unplaced)) {
            refused |= !SocketReject(d, REJECT_ONCE, 0, "Bad block %d above the reserved area on Skt%d",
                                     static_cast<int>(unplaced), static_cast<int>(SocketLabel(d)));
            continue;
        }
        RelocationTablePage::ReplacementsChoose(m_bb_table_p[d], n, top, m_repl_blocks[d]);
        RelocationTablePage::PageBuild(m_table_page[d], m_total_page_sz_bytes, m_bb_table_p[d], n, m_repl_blocks[d],
                                       top, m_reserved_blocks, m_dev_word_size);
        m_tables_built = static_cast<u8>(m_tables_built | (1u << d));
    }
    return refused;
}

void BBMgr_Reserve_BBT::BlockNumTranslate(u32 logical, u32* phys) { BlockNumTranslate(logical, phys, 0); }

void BBMgr_Reserve_BBT::BlockNumTranslate(u32 logical, u32* phys, u32 /*start*/)
{
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        // A socket without a table takes no further part: nothing of its lists is read.
        if (!(m_tables_built & (1u << d))) {
            phys[d] = BB_NO_BLOCK;
            continue;
        }
        phys[d] = RelocationTablePage::Translate(logical, m_bb_table_p[d], m_bb_listed[d], m_repl_blocks[d]);
    }
    for (int d = 0; d < BB_MAX_DUTS; d++)
        if (phys[d] != BB_NO_BLOCK && phys[d] >= m_dev_blocks)
            m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile, nullptr);
}

void BBMgr_Reserve_BBT::ECC_Monahans_6BYTE_2(const u8* data, u8* ecc, u8 type) { ECC_Monahans_6BYTE(data, ecc, type); }

void BBMgr_Reserve_BBT::TablePageFinish(u8* table, const u8* image)
{
    const u32 from = RelocationTablePage::TableBytes(m_reserved_blocks);
    std::memcpy(table + from, image + from, m_total_page_sz_bytes - from);
    if (!m_update_ecc)
        return;
    const u32 mainBytes = m_page_size * m_dev_word_size;
    for (u32 k = 0; k < mainBytes / ECC_MONAHANS_SECTOR_BYTES; k++) {
        u8 ecc[ECC_MONAHANS_CODE_BYTES];
        ECC_Monahans_6BYTE_2(table + k * ECC_MONAHANS_SECTOR_BYTES, ecc, static_cast<u8>(m_dev_word_size));
        u8* at = table + mainBytes + kCodeSpareOffset + ECC_MONAHANS_CODE_BYTES * k;
        // On x16 each bus word carries the code's even byte in its low half.
        for (u32 i = 0; i < ECC_MONAHANS_CODE_BYTES; i++)
            at[i] = m_dev_word_size == 2 ? ecc[i ^ 1] : ecc[i];
    }
}

void BBMgr_Reserve_BBT::AreaImageCheck()
{
    const u32 first = m_next_reserved_block - m_reserved_blocks;
    const u32 walked = NumBlocksProgGet();
    if (first >= walked)
        return; // the area lies past the placed blocks, where the algorithm looks itself
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, kSrcFile);
    char why[80];
    std::snprintf(why, sizeof why, "the reserved area from block %d takes its place", static_cast<int>(first));
    for (u32 b = first; b < m_next_reserved_block && b < walked; b++)
        image.LeftOutCheck(b, why, __LINE__);
    image.LeftOutPost("the reserved area takes their place");
}

void BBMgr_Reserve_BBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (!m_area_checked && ImageContent::ImagePassRunning(m_api_p)) {
        AreaImageCheck();
        m_area_checked = true;
    }
    if (block >= NumBlocksProgGet() || page >= m_pages_per_blk)
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile, nullptr);
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block != 0)
        return;
    if (page + 1 == m_pages_per_blk) {
        mode = DATA_MODE_PER_SOCKET;
        for (int d = 0; d < BB_MAX_DUTS; d++) {
            if (!(m_tables_built & (1u << d))) {
                data[d] = nullptr; // a socket without a table takes no further part
                continue;
            }
            TablePageFinish(m_table_page[d], data[d]);
            data[d] = m_table_page[d];
        }
        return;
    }
    if (m_force_ff_tables && page + 1 + kForcedPages >= m_pages_per_blk) {
        for (int d = 0; d < BB_MAX_DUTS; d++)
            data[d] = nullptr;
    }
}

void BBMgr_Reserve_BBT::PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info)
{
    // Reading returns the flash as it is, the table page included.
    BadBlockMgr::PageDataGetRead(block, page, data, info);
}

BB_SCHEME_REGISTER(286, "BBM_Reserve_BBT", BBMgr_Reserve_BBT, BBMgr_Reserve_BBT);
