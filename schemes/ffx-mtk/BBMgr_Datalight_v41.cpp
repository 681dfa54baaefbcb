// Scheme 210: FlashFX Pro 4.1 block-map pages with a status byte and the block-map code.
#include "BBMgr_Datalight_v41.h"

#include "BBSchemeRegister.h"
#include "ffx-mtk/DclEccGenerate.h"
#include "platform/ose.h"

#include <cstdio>
#include <cstring>

namespace {

// Adds a status byte and two copies of a software code to the spare area of the base class's
// block-map pages. Initialize runs the base first, then turns the settings into positions and
// flags. PageDataGet calls the base too and, for page 0 of a block-map block, has HeaderSpareFill
// edit every DUT's buffer in place.
const u16 DEFAULT_ECC1_POS = 12;
const u16 DEFAULT_ECC2_POS = 8;
const u16 HW_ECC_STATUS_POS = 3;
const u8 BLOCK_STATUS = 0x0F;

} // namespace

BadBlockMgr* BBMgrDatalight_v41::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgrDatalight_v41(BB_SCHEME_ARGS(p), 0);
}

BBMgrDatalight_v41::BBMgrDatalight_v41(BB_SCHEME_CTOR_PARAMS) : BBMgrDatalight_v3(BB_SCHEME_CTOR_ARGS)
{
    ose::dbgprintf("BBMgrDatalight_v41 construct\n");
    m_ecc1_pos = DEFAULT_ECC1_POS;
    m_ecc2_pos = DEFAULT_ECC2_POS;
    m_status_pos = static_cast<u16>(DEFAULT_ECC2_POS - 1);
    m_hw_ecc = false;
    m_header_ecc = true;
}

BBMgrDatalight_v41::~BBMgrDatalight_v41()
{
    ose::dbgprintf("BBMgrDatalight_v41 Destruct()\n");
}

void BBMgrDatalight_v41::EccPositionRead(const char* name, u16* position)
{
    u32 v = 0;
    // The sum is taken in 64 bits because a setting near 0xFFFFFFFF would wrap in 32 and pass.
    // With 64 spare bytes, 61 is accepted and 62 leaves the default.
    if (m_api_p->SFValueGet(name, &v) && static_cast<u64>(v) + DCL_ECC_CODE_BYTES <= m_spare_sz_bytes)
        *position = static_cast<u16>(v);
}

void BBMgrDatalight_v41::Initialize()
{
    ose::dbgprintf("BBMgrDatalight_v41 Initialize()\n");
    BBMgrDatalight_v3::Initialize();

    m_ecc1_pos = DEFAULT_ECC1_POS;
    m_ecc2_pos = DEFAULT_ECC2_POS;
    EccPositionRead("ECC1 store from", &m_ecc1_pos);
    EccPositionRead("ECC2 store from", &m_ecc2_pos);
    // The status byte sits just before the second code copy. A second position of 0 gives 0xFFFF
    // here, so no status byte unless a setting below places one.
    m_status_pos = static_cast<u16>(m_ecc2_pos - 1);
    u32 v = 0;
    if (m_api_p->SFValueGet("Hardware ECC", &v) && v == 1) {
        m_hw_ecc = true;
        m_status_pos = HW_ECC_STATUS_POS;
    }
    // Any value; one past 16 bits lies past every spare area, as the position it would name.
    if (m_api_p->SFValueGet("Block Status Position", &v))
        m_status_pos = static_cast<u16>(v > 0xFFFF ? 0xFFFF : v);

    char text[100];
    if (m_hw_ecc)
        std::snprintf(text, sizeof text, "HW ECC will be used for the header.");
    else
        std::snprintf(text, sizeof text, "Two copies of ECC result stored from #%d and #%d of spare area, 0 based.",
                      m_ecc1_pos, m_ecc2_pos);
    m_api_p->EvtLogPost(text);
    if (m_status_pos < m_spare_sz_bytes) {
        std::snprintf(text, sizeof text,
                      "Block Status is stored at #%dth byte of spare area, 0 based. will be updated", m_status_pos);
        m_api_p->EvtLogPost(text);
    }
    if (m_api_p->SFValueGet("FlashFX: Header ECC", &v) && v == 0)
        m_header_ecc = false;
}

void BBMgrDatalight_v41::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BBMgrDatalight_v3::PageDataGet(block, page, mode, data, info);
    // The block test is an unsigned difference: a user block wraps to a huge number and fails, so
    // the buffer index below is 0 or 1.
    if (page != 0 || !IsBlockMapBlock(block) || !m_header_ecc)
        return;
    for (int d = 0; d < BB_MAX_DUTS; d++)
        HeaderSpareFill(m_bmp_buf_p[d][block - m_uba_blocks]);
}

void BBMgrDatalight_v41::HeaderSpareFill(u8* page)
{
    u8* spare = page + m_mainarea_sz_bytes;
    const u32 spareBytes = m_spare_sz_bytes;
    if (m_status_pos < spareBytes)
        spare[m_status_pos] = BLOCK_STATUS;
    if (m_hw_ecc)
        return;
    // The code runs over the page as the flash manager reads it: little-endian words.
    BBMgr_SwapEndian(page, 0, nullptr, 0);
    const u32 distance = m_ecc1_pos > m_ecc2_pos ? m_ecc1_pos - m_ecc2_pos : m_ecc2_pos - m_ecc1_pos;
    const u32 sectors = m_mainarea_sz_bytes / DCL_ECC_SECTOR_BYTES;
    // The gap between the two starts limits the codes, so the lower copy cannot run into the upper
    // one. The defaults 12 and 8 leave 4 bytes, room for one code even on a page of four sectors;
    // equal positions store none.
    for (u32 k = 0; k < sectors && DCL_ECC_CODE_BYTES * (k + 1) <= distance; k++) {
        u8 ecc[DCL_ECC_CODE_BYTES];
        DclEccSectorBytes(page + DCL_ECC_SECTOR_BYTES * k, ecc);
        const u32 at1 = m_ecc1_pos + DCL_ECC_CODE_BYTES * k;
        const u32 at2 = m_ecc2_pos + DCL_ECC_CODE_BYTES * k;
        // Initialize checked room for the first code only, so each copy is tested again per
        // sector. From position 56 of 64 spare bytes, the codes at 56 and 59 fit and the one at 62
        // is dropped.
        if (at1 + DCL_ECC_CODE_BYTES <= spareBytes)
            std::memcpy(spare + at1, ecc, DCL_ECC_CODE_BYTES);
        if (at2 + DCL_ECC_CODE_BYTES <= spareBytes)
            std::memcpy(spare + at2, ecc, DCL_ECC_CODE_BYTES);
    }
    BBMgr_SwapEndian(page, 0, nullptr, 0);
}

BB_SCHEME_REGISTER(210, "Datalight FlashFX Pro 4.1", BBMgr_Datalight_v41, BBMgrDatalight_v41);
