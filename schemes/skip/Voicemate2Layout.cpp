// The Voicemate2 region layout: management page, regions, language groups, address tables.
#include "Voicemate2Layout.h"

#include "LM_Phapi.h"
#include "codes/HammingParity.h"
#include "support/ByteOrder.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kMagic[] = "Voicemate2"; // ten characters, no terminator on the page
const u32 MAGIC_BYTES = 10;
const u32 ECC_AT[2] = {124, 252};    // the codes of bytes 0-127 and 128-255
const u32 ECC_COVERS = 128;
const u32 BAD_ENTRIES = 200;         // entry 200 + i: the i-th listed bad block
const u32 GROUP_ENTRIES = 100;       // entries 100 + 6g .. 105 + 6g: group g
const u32 DATA_AREA = 68;            // a group's blocks from 68 on: the 330-block area
const u32 NO_ADDRESS = 0xFFFFFFFF;
const u32 PRISTINE = 4;              // CopyOf's index of the pristine copy

} // namespace

const u32 BBMgr_Voicemate2Layout::MGMT_BLOCKS[2] = {0, 65};
const u32 BBMgr_Voicemate2Layout::GROUP_COPIES[6] = {0, 1, 2, 3, 68, 69};

BBMgr_Voicemate2Layout::BBMgr_Voicemate2Layout(BB_SCHEME_CTOR_PARAMS, const LAYOUT_STYLE& style)
    : BBMgr_Skip(BB_SCHEME_CTOR_ARGS), m_style(style)
{
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        m_mgmt_page_p[d] = nullptr;
        for (u32& r : m_region_start[d])
            r = 0;
        for (auto& g : m_group_start[d])
            g[0] = g[1] = 0;
    }
    m_workspace_p = nullptr;
    m_main_bytes = m_page_size * m_dev_word_size;
    m_spare_bytes = m_spare_sz * m_dev_word_size;
    m_page_bytes = m_main_bytes + m_spare_bytes;
    m_slot_count = 0;
    m_block_bytes = m_page_bytes * m_pages_per_blk;
    m_addr_unit = m_main_bytes * m_pages_per_blk;
    m_unplaced_checked = false;
}

BBMgr_Voicemate2Layout::~BBMgr_Voicemate2Layout()
{
    ose::dbgprintf("%s: dtor\n", m_style.className);
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_mgmt_page_p[d])
            m_api_p->MemFree(m_mgmt_page_p[d]);
        m_mgmt_page_p[d] = nullptr;
    }
}

u32 BBMgr_Voicemate2Layout::EntryAt(u32 k)
{
    if (k < 100)
        return 10 + 4 * k;
    if (k < 200)
        return 128 + 4 * (k - 100);
    return 256 + 4 * (k - 200);
}

void BBMgr_Voicemate2Layout::Store_Address_Into_Managment_Block(u32 dut, u32 entry, u32 block)
{
    PutBe32(m_mgmt_page_p[dut] + EntryAt(entry), block * m_addr_unit);
}

void BBMgr_Voicemate2Layout::Store_ECC_Into_Managment_Block(u32 dut, u32 which, u32 ecc)
{
    PutBe32(m_mgmt_page_p[dut] + ECC_AT[which], ecc);
}

u32 BBMgr_Voicemate2Layout::tools_calculate_ecc(const u8* data, u8 length)
{
    HammingParity h;
    h.Compute(data, length);
    u32 columns = 0, high = 0, low = 0;
    for (int k = 5; k >= 0; k--)
        columns = (columns << 1) | h.CP(k);
    // The line parities past the data's address bits are 0.
    for (int i = 13; i >= 8; i--)
        high = (high << 1) | h.LP(i);
    for (int i = 7; i >= 0; i--)
        low = (low << 1) | h.LP(i);
    return columns << 16 | high << 8 | low;
}

u32 BBMgr_Voicemate2Layout::Search_Valid_Block(u32 dut, u32 block)
{
    u32 k;
    do {
        k = ListedBadBlocksCount(dut, block, block);
        block += k;
    } while (k != 0);
    return block;
}

u32 BBMgr_Voicemate2Layout::Assign_Dynamic_Region(u32 dut, u32 block, u32 count)
{
    u32 j;
    do {
        j = 0;
        for (u32 i = 0; i < count; i++)
            if (ListedBadBlocksCount(dut, block + i, block + i))
                j = i + 1;
        block += j;
    } while (j != 0);
    return block;
}

void BBMgr_Voicemate2Layout::SlotAdd(u32 block, u32 pristine, u32 dut, u32 stride)
{
    if (m_slot_count < MAX_SLOTS)
        m_slots[m_slot_count++] = COPY_SLOT{block, pristine, dut, stride};
}

u8* BBMgr_Voicemate2Layout::CopyOf(u32 block, u32 d)
{
    for (u32 i = 0; i < m_slot_count && m_workspace_p; i++) {
        const COPY_SLOT& s = m_slots[i];
        if (s.block != block)
            continue;
        const u32 at = d == PRISTINE ? s.pristine : s.dut + s.stride * d;
        return m_workspace_p + static_cast<u64>(at) * m_block_bytes;
    }
    return nullptr;
}

void BBMgr_Voicemate2Layout::Initialize()
{
    for (int d = 0; d < BB_MAX_DUTS; d++)
        if (!m_mgmt_page_p[d])
            m_mgmt_page_p[d] =
                static_cast<u8*>(HostMemAlloc(m_api_p, m_page_bytes, "the management page", __LINE__, m_style.srcFile));
    SettingsRead();
    // The fixed regions below the language groups, and every bad block a socket may have in
    // one page.
    const u32 least = MinimumBlocks();
    const u64 pageNeeded = EntryAt(BAD_ENTRIES) + 4 * static_cast<u64>(m_blk_bad_max);
    if (m_dev_blocks < least || pageNeeded > m_page_bytes)
        LayoutRefuse(__LINE__, m_style.srcFile,
                     "Voicemate2 needs a device of at least %u blocks (%u here) and pages of %u bytes (%u here)",
                     static_cast<unsigned>(least), static_cast<unsigned>(m_dev_blocks),
                     static_cast<unsigned>(pageNeeded), static_cast<unsigned>(m_page_bytes));

    m_slot_count = 0;
    SlotsBuild();
    u64 blocks = 0;
    for (u32 i = 0; i < m_slot_count; i++) {
        const u64 last = m_slots[i].dut + 3 * static_cast<u64>(m_slots[i].stride);
        blocks = blocks > last + 1 ? blocks : last + 1;
        blocks = blocks > m_slots[i].pristine + 1u ? blocks : m_slots[i].pristine + 1u;
    }
    void* area = nullptr;
    const u32 size = m_api_p->WorkSpaceGet(&area);
    if (!area || size < blocks * m_block_bytes)
        m_api_p->ExceptionRaise(ERR_WORK_SPACE, __LINE__, m_style.srcFile, "Work Space not large enough, check Database !!!");
    m_workspace_p = static_cast<u8*>(area);
    for (u32 i = 0; i < m_slot_count; i++)
        ImageContent::BytesCopy(m_api_p, static_cast<u64>(m_slots[i].block) * m_block_bytes, CopyOf(m_slots[i].block, PRISTINE),
                                m_block_bytes, __LINE__, m_style.srcFile);

    m_api_p->SectorSelectSet(1, MGMT_BLOCKS[1], true);
    m_api_p->SectorSelectCommit();
    BadBlockMgr::Initialize();
}

void BBMgr_Voicemate2Layout::NewDevicesNotify()
{
    BadBlockMgr::NewDevicesNotify();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_mgmt_page_p[d]) {
            std::memset(m_mgmt_page_p[d], 0xFF, m_page_bytes);
            std::memcpy(m_mgmt_page_p[d], kMagic, MAGIC_BYTES);
            FixedEntriesStore(d);
        }
        for (u32 i = 0; i < m_slot_count; i++)
            std::memcpy(CopyOf(m_slots[i].block, d), CopyOf(m_slots[i].block, PRISTINE), m_block_bytes);
    }
    m_unplaced_checked = false;
}

void BBMgr_Voicemate2Layout::GroupEntriesStore(u32 d)
{
    for (u32 g = 0; g < GroupCount(); g++) {
        const u32 base = GroupBase(g);
        const u32 e = GROUP_ENTRIES + 6 * g;
        const u32 a = Assign_Dynamic_Region(d, base, 2);
        const u32 b = Assign_Dynamic_Region(d, a + 2, 2);
        m_group_start[d][g][0] = a;
        m_group_start[d][g][1] = b;
        Store_Address_Into_Managment_Block(d, e, a);
        Store_Address_Into_Managment_Block(d, e + 1, b);
        Store_Address_Into_Managment_Block(d, e + 2, base + DATA_AREA);
        Store_Address_Into_Managment_Block(d, e + 5, base + GROUP_BLOCKS);
        const u32 first = Search_Valid_Block(d, base + DATA_AREA);
        Store_Address_Into_Managment_Block(d, e + 3, first);
        Store_Address_Into_Managment_Block(d, e + 4, Search_Valid_Block(d, first + 1));
    }
}

bool BBMgr_Voicemate2Layout::BadBlocksReadNotify()
{
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* page = m_mgmt_page_p[d];
        RegionEntriesStore(d);
        // Each code is made while its own four bytes are still erased.
        for (u32 which = 0; which < 2; which++) {
            if (which == 1)
                GroupEntriesStore(d);
            std::memset(page + ECC_AT[which], 0xFF, 4);
            Store_ECC_Into_Managment_Block(d, which, tools_calculate_ecc(page + ECC_COVERS * which, ECC_COVERS));
        }
        for (u32 i = 0; i < m_bb_listed[d]; i++)
            Store_Address_Into_Managment_Block(d, BAD_ENTRIES + i, m_bb_table_p[d][i].bad_blk);
    }
    // The group tables at blocks 0, 1 and 68 of each group, their codes in blocks 2, 3, 69.
    for (u32 g = 0; g < GroupCount(); g++) {
        const u32 base = GroupBase(g);
        AddressTableRewrite(base + GROUP_COPIES[0], base + GROUP_COPIES[2]);
        AddressTableRewrite(base + GROUP_COPIES[1], base + GROUP_COPIES[3]);
        AddressTableRewrite(base + GROUP_COPIES[4], base + GROUP_COPIES[5]);
    }
    RegionTablesRewrite();
    m_unplaced_checked = false;
    return false;
}

void BBMgr_Voicemate2Layout::AddressWrite(u32 table, u32 codes, u32 d, u32 offset, u32 address)
{
    u8* at = CopyOf(table, d) + offset;
    PutBe32(at, address);
    PutBe32(CopyOf(codes, d) + offset, tools_calculate_ecc(at, 4));
}

void BBMgr_Voicemate2Layout::AddressTableRewrite(u32 table, u32 codes) { AddressTableRetarget(table, codes, nullptr); }

void BBMgr_Voicemate2Layout::AddressTableRetarget(u32 table, u32 codes, const u32* target)
{
    const u8* src = CopyOf(table, 0);
    if (!src || !CopyOf(codes, 0))
        return;
    for (u32 off = 0; off + 4 <= m_block_bytes; off += 4) {
        const u32 a = GetBe32(src + off);
        if (a == NO_ADDRESS)
            continue;
        const u32 logical = a / m_addr_unit;
        // An address past the device has no block to follow.
        if (logical >= m_dev_blocks) {
            char text[120];
            std::snprintf(text, sizeof text, "Voicemate2: the address table of image block %u holds 0x%08X, past the device",
                          static_cast<unsigned>(table), static_cast<unsigned>(a));
            m_api_p->ExceptionRaise(ERR_DATA, __LINE__, m_style.srcFile, text);
        }
        // Without a target, each address follows its own block's place on the socket.
        u32 phys[BB_MAX_DUTS];
        if (target) {
            for (u32 d = 0; d < BB_MAX_DUTS; d++)
                phys[d] = target[d];
        } else {
            BlockNumTranslate(logical, phys);
        }
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            if (phys[d] != BB_NO_BLOCK && phys[d] != logical)
                AddressWrite(table, codes, d, off, a + m_addr_unit * (phys[d] - logical));
    }
}

void BBMgr_Voicemate2Layout::SkipClamped(u32 logical, u32* phys, u32 start, u32 clamp)
{
    SkipRuleApply(logical, phys, start);
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (phys[d] > clamp)
            phys[d] = BB_NO_BLOCK;
}

void BBMgr_Voicemate2Layout::GroupTranslate(u32 logical, u32* phys)
{
    const u32 g = (logical - GroupBase(0)) / GROUP_BLOCKS;
    const u32 c = (logical - GroupBase(0)) % GROUP_BLOCKS;
    const u32 base = GroupBase(g);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const u32 a = m_group_start[d][g][0], b = m_group_start[d][g][1];
        u32 p;
        if (c < 2) {
            p = a + c;
        } else if (c < 4) {
            p = b + c - 2;
        } else if (c < DATA_AREA) {
            p = SkipRuleOne(d, b + 2 + (c - 4), b + 2);
            if (p >= base + DATA_AREA)
                p = BB_NO_BLOCK;
        } else {
            p = SkipRuleOne(d, logical, base + DATA_AREA);
            if (p >= base + GROUP_BLOCKS)
                p = BB_NO_BLOCK;
        }
        phys[d] = p;
    }
}

void BBMgr_Voicemate2Layout::BlockNumTranslate(u32 logical, u32* phys)
{
    const u32 groups = GroupBase(0);
    if (logical >= m_dev_blocks || SharesABlock(logical)) {
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = BB_NO_BLOCK;
        return;
    }
    if (logical >= groups && logical - groups < GROUP_BLOCKS * GroupCount())
        GroupTranslate(logical, phys);
    else
        RegionTranslate(logical, phys);
    // A place past the device fails that socket alone; a block without room in its region
    // has none (no block) and is looked at before the pass.
    u32 past[BB_MAX_DUTS];
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        past[d] = phys[d] != BB_NO_BLOCK && phys[d] >= m_dev_blocks ? phys[d] : 0;
    SkipPastEndCheck(logical, past, __LINE__, m_style.srcFile);
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (past[d] == BB_NO_BLOCK)
            phys[d] = BB_NO_BLOCK;
}

void BBMgr_Voicemate2Layout::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (!m_unplaced_checked && ImageContent::ImagePassRunning(m_api_p)) {
        UnplacedImageCheck();
        m_unplaced_checked = true;
    }
    if (page == 0 && (block == MGMT_BLOCKS[0] || block == MGMT_BLOCKS[1])) {
        BadBlockMgr::PageDataGet(block, page, mode, data, info);
        ImageContent::OverwrittenBytesCheck(m_api_p, data[0], m_page_sz_bytes, block, page, "the management page",
                                            __LINE__, m_style.srcFile);
        mode = DATA_MODE_PER_SOCKET;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            data[d] = m_mgmt_page_p[d];
        return;
    }
    if (CopyOf(block, 0) && page < m_pages_per_blk) {
        mode = DATA_MODE_PER_SOCKET;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            data[d] = CopyOf(block, d) + static_cast<u64>(page) * m_page_sz_bytes;
        return;
    }
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
}

void BBMgr_Voicemate2Layout::UnplacedImageCheck()
{
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, m_style.srcFile);
    const u16 active = static_cast<u16>(ActiveDUTMaskGet() & 0x0F);
    u32 leftOut = 0;
    char text[120];
    for (u32 l = 0; l < m_dev_blocks && image.InImage(l); l++) {
        if (!m_api_p->SectorSelectedGet(1, l))
            continue;
        u32 phys[BB_MAX_DUTS];
        BlockNumTranslate(l, phys);
        u8 unplaced = 0;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            if ((active & (1u << d)) && !SocketRejected(d) && phys[d] == BB_NO_BLOCK)
                unplaced = static_cast<u8>(unplaced | (1u << d));
        if (!unplaced)
            continue;
        if (!image.BlockHoldsData(l)) {
            leftOut++;
            continue;
        }
        // Two image blocks never share one block: a block the layout places on another's on
        // every socket ends the job, one a socket's region has no room for fails that socket.
        if (SharesABlock(l)) {
            std::snprintf(text, sizeof text, "Image block %u holds data, but the Voicemate2 layout gives it no block",
                          static_cast<unsigned>(l));
            m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, __LINE__, m_style.srcFile, text);
        }
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            if ((unplaced & (1u << d)) &&
                !SocketReject(d, REJECT_ONCE, l << 12, "Skt%d: its Voicemate2 region has no block left for logical block %d",
                              static_cast<int>(SocketLabel(d)), static_cast<int>(l)))
                m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, m_style.srcFile, nullptr);
    }
    if (leftOut) {
        std::snprintf(text, sizeof text, "%u erased image blocks left out: the Voicemate2 layout has no block for them",
                      static_cast<unsigned>(leftOut));
        m_api_p->EvtLogPost(text);
    }
}
