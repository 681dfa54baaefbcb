// The skip with four DPS blocks at the device's top.
#include "BBMgr_Skip_DPS.h"

#include "codes/HammingParity.h"
#include "support/ByteOrder.h"
#include "support/SchemeSupport.h"

#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_Skip_DPS.cpp";
const u16 LINE_BUS_WIDTH = 173;
const u16 LINE_ALLOC = 184;
const u16 LINE_SKIP_END = 297;
const u32 MARK_CODES = 55;      // codes for spare positions 0-53 and the end of the pattern
const u32 MARK_AT[2] = {0, 53}; // the spare positions that carry the mark together
const u32 FORWARD_AT = 52;      // a block number counted past the bad blocks
const u32 COUNT_AT = 68;        // the socket's number of bad blocks
const u32 ENTRIES = 16;
const u32 RUN_MAX = 14;         // entries 0-13 may be counted forward
const u32 ECC_AT = 518;         // in each sector: its code, low byte first

// Page offset of block entry j: 48 bytes apart in the data bytes, past sector 0's spare bytes
// from entry 9 on.
u32 EntryAt(u32 j)
{
    if (j < 9)
        return 104 + 48 * j;
    if (j < 15)
        return 120 + 48 * j;
    return 840;
}

} // namespace

BadBlockMgr* BBMgr_Skip_DPS::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_DPS(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Skip_DPS::BBMgr_Skip_DPS(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    for (int d = 0; d < BB_MAX_DUTS; d++)
        m_dps_page_p[d] = nullptr;
    m_SpecialBBmark_p = nullptr;
}

BBMgr_Skip_DPS::~BBMgr_Skip_DPS()
{
    ose::dbgprintf("BBMgr_Skip_DPS: dtor\n");
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_dps_page_p[d])
            m_api_p->MemFree(m_dps_page_p[d]);
        m_dps_page_p[d] = nullptr;
    }
    MarkPatternFree(&m_SpecialBBmark_p);
}

void BBMgr_Skip_DPS::Initialize()
{
    BadBlockMgr::Initialize();
    // The descriptor's four sectors fill a page; four DPS blocks stand above the image.
    if (m_page_sz_bytes < SECTORS * SECTOR_BYTES || NumBlocksProgGet() <= DPS_BLOCKS)
        LayoutRefuse(__LINE__, kSrcFile, "Skip with DPS needs pages of %u bytes (%u here) and more than %u blocks to place",
                     static_cast<unsigned>(SECTORS * SECTOR_BYTES), static_cast<unsigned>(m_page_sz_bytes),
                     static_cast<unsigned>(DPS_BLOCKS));
    if (!m_SpecialBBmark_p) {
        // The bus's own code (the low byte on x8, the word on x16) at both positions.
        const u16 code = MarkCodeForBus(LINE_BUS_WIDTH, kSrcFile);
        m_SpecialBBmark_p = MarkPatternAlloc(MARK_CODES, __LINE__, kSrcFile);
        for (u32 at : MARK_AT)
            m_SpecialBBmark_p[at] = code;
    }
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_dps_page_p[d])
            continue;
        m_dps_page_p[d] = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
        if (!m_dps_page_p[d])
            m_api_p->ExceptionRaise(ERR_SETTING, LINE_ALLOC, kSrcFile, "Allocation of DPS Failed.");
    }
}

u32 BBMgr_Skip_DPS::NumBlocksProgGet() { return SkipBlocksCount(); }

u32 BBMgr_Skip_DPS::NumBlocksReadGet()
{
    const u32 n = NumBlocksProgGet();
    return n > DPS_BLOCKS ? n - DPS_BLOCKS : 0;
}

void BBMgr_Skip_DPS::BlockNumTranslate(u32 logical, u32* phys) { BlockNumTranslate(logical, phys, 0); }

void BBMgr_Skip_DPS::BlockNumTranslate(u32 logical, u32* phys, u32 startBlock)
{
    const u32 n = NumBlocksProgGet();
    if (logical + DPS_BLOCKS < n) {
        SkipRuleApply(logical, phys, startBlock);
        SkipPastEndCheck(logical, phys, LINE_SKIP_END, kSrcFile);
        return;
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (logical >= n) {
            phys[d] = BB_NO_BLOCK;
            continue;
        }
        // The same rank among the good blocks, counted down from the device's end.
        u32 p = m_dev_blocks - (n - logical);
        for (u32 i = m_bb_listed[d]; i > 0 && m_bb_table_p[d][i - 1].bad_blk >= p; i--)
            p--;
        phys[d] = p;
    }
}

void BBMgr_Skip_DPS::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_GANG;
    if (block + DPS_BLOCKS < NumBlocksProgGet() || page != 0)
        return;
    mode = DATA_MODE_PER_SOCKET;
    const u8* image = data[0];
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        DpsPageBuild(d, image);
        data[d] = m_dps_page_p[d];
    }
}

void BBMgr_Skip_DPS::DpsPageBuild(u32 d, const u8* image)
{
    u8* page = m_dps_page_p[d];
    std::memcpy(page, image, m_page_sz_bytes);
    const BB_TABLE_ENTRY* list = m_bb_table_p[d];
    const u32 listed = m_bb_listed[d];

    u32 v = GetLe32(page + FORWARD_AT);
    for (u32 i = 0; i < listed && list[i].bad_blk <= v; i++)
        v++;
    PutLe32(page + FORWARD_AT, v);
    PutLe32(page + COUNT_AT, listed);

    u32 entry[ENTRIES];
    for (u32 j = 0; j < ENTRIES; j++)
        entry[j] = GetLe32(page + EntryAt(j));
    // The leading increasing run of entries 0-13 (at least entry 0) is counted forward.
    u32 run = 1;
    while (run < RUN_MAX && entry[run] > entry[run - 1])
        run++;
    for (u32 i = 0; i < listed; i++)
        for (u32 j = 0; j < run; j++)
            if (list[i].bad_blk <= entry[j])
                entry[j]++;
    // The last entry counts down from the device's end.
    for (u32 i = listed; i > 0; i--)
        if (list[i - 1].bad_blk >= entry[ENTRIES - 1])
            entry[ENTRIES - 1]--;
    for (u32 j = 0; j < run; j++)
        PutLe32(page + EntryAt(j), entry[j]);
    PutLe32(page + EntryAt(ENTRIES - 1), entry[ENTRIES - 1]);

    for (u32 s = 0; s < SECTORS; s++) {
        u8* sector = page + SECTOR_BYTES * s;
        u16 words[256];
        for (u32 m = 0; m < 256; m++)
            words[m] = static_cast<u16>(sector[2 * m] | sector[2 * m + 1] << 8);
        const u32 ecc = make_ecc_256word(words);
        sector[ECC_AT] = static_cast<u8>(ecc);
        sector[ECC_AT + 1] = static_cast<u8>(ecc >> 8);
        sector[ECC_AT + 2] = static_cast<u8>(ecc >> 16);
    }
}

u32 BBMgr_Skip_DPS::make_ecc_256word(const u16* words)
{
    u8 bytes[512];
    for (u32 m = 0; m < 256; m++) {
        bytes[2 * m] = static_cast<u8>(words[m]);
        bytes[2 * m + 1] = static_cast<u8>(words[m] >> 8);
    }
    HammingParity h;
    h.Compute(bytes, sizeof bytes);
    // LP1 LP0 CP5..CP0 | LP17..LP10 | LP9..LP2, complemented.
    u32 v = (h.LP(1) << 1) | h.LP(0);
    for (int k = 5; k >= 0; k--)
        v = (v << 1) | h.CP(k);
    for (int i = 17; i >= 2; i--)
        v = (v << 1) | h.LP(i);
    return ~v & 0xFFFFFF;
}

BB_SCHEME_REGISTER(84, "Skip with DPS", BBMgr_Skip_DPS, BBMgr_Skip_DPS);
