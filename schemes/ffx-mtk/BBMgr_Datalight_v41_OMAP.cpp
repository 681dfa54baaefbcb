// Scheme 212: FlashFX Pro 4.1 block-map pages for the OMAP controller's own code.
#include "BBMgr_Datalight_v41_OMAP.h"

#include "BBSchemeRegister.h"
#include "ffx-mtk/DclEccGenerate.h"
#include "platform/ose.h"

#include <cstdio>

namespace {

// Adapts the block-map pages to a controller that computes the code itself. Initialize runs the
// base and reads two settings: a block count that QueryExpOnChipECCState compares against, and a
// code position that is only checked and logged. PageDataGet lets the base act first, then clears
// one spare byte in every DUT's buffer for page 0 of a block-map block.
const u32 DEFAULT_OMAP_ECC_BLOCKS = 4;
const u16 DEFAULT_ECC_STORE_FROM = 2;
const u32 CLEARED_SPARE_BYTE = 3; // in the page's little-endian view
const int ECC_ALL_DUTS = 15;

} // namespace

BadBlockMgr* BBMgrDatalight_v41_OMAP::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgrDatalight_v41_OMAP(BB_SCHEME_ARGS(p), 0);
}

BBMgrDatalight_v41_OMAP::BBMgrDatalight_v41_OMAP(BB_SCHEME_CTOR_PARAMS) : BBMgrDatalight_v3(BB_SCHEME_CTOR_ARGS)
{
    ose::dbgprintf("BBMgrDatalight_v41_OMAP construct\n");
    m_ecc_store_from = DEFAULT_ECC_STORE_FROM;
    m_omap_ecc_blocks = DEFAULT_OMAP_ECC_BLOCKS;
}

BBMgrDatalight_v41_OMAP::~BBMgrDatalight_v41_OMAP()
{
    ose::dbgprintf("BBMgrDatalight_v41_OMAP Destruct()\n");
}

void BBMgrDatalight_v41_OMAP::Initialize()
{
    ose::dbgprintf("BBMgrDatalight_v41_OMAP Initialize()\n");
    BBMgrDatalight_v3::Initialize();

    m_omap_ecc_blocks = DEFAULT_OMAP_ECC_BLOCKS;
    // The result is not checked, so the default is assigned first and stands if the call leaves
    // the field alone.
    m_api_p->SFValueGet("OMAP ECC Block Cnt", &m_omap_ecc_blocks);

    m_ecc_store_from = DEFAULT_ECC_STORE_FROM;
    char text[100];
    u32 v = 0;
    if (m_api_p->SFValueGet("ECC store from", &v)) {
        // The controller's code of every sector must fit behind the position.
        const s64 limit = static_cast<s64>(m_spare_sz_bytes) -
                          static_cast<s64>(m_mainarea_sz_bytes / DCL_ECC_SECTOR_BYTES) * DCL_ECC_CODE_BYTES;
        // With 2048 main and 64 spare bytes the limit is 64 - 4 x 3 = 52, so 51 is the highest
        // value taken. The signed type lets a spare area too small for the codes give a negative
        // limit, which refuses every value and keeps the default.
        if (static_cast<s64>(v) < limit) {
            m_ecc_store_from = static_cast<u16>(v);
        } else {
            std::snprintf(text, sizeof text, "WARNNING! The value %d of [ECC store from] is invalid, max #%d allowed\n",
                          static_cast<int>(v), static_cast<int>(limit - 1));
            m_api_p->EvtLogPost(text);
        }
    }
    std::snprintf(text, sizeof text, "OMAP ECC result store from #%d byte of spare area, 0 based.\n", m_ecc_store_from);
    m_api_p->EvtLogPost(text);
}

void BBMgrDatalight_v41_OMAP::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BBMgrDatalight_v3::PageDataGet(block, page, mode, data, info);
    if (page != 0 || !IsBlockMapBlock(block) || m_spare_sz_bytes <= CLEARED_SPARE_BYTE)
        return;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        u8* buf = m_bmp_buf_p[d][block - m_uba_blocks];
        // The position counts in the little-endian view, so the page is exchanged for the write
        // and then put back. Where byte pairs are exchanged, view byte 3 is buffer byte 2.
        BBMgr_SwapEndian(buf, 0, nullptr, 0);
        buf[m_mainarea_sz_bytes + CLEARED_SPARE_BYTE] = 0x00;
        BBMgr_SwapEndian(buf, 0, nullptr, 0);
    }
}

int BBMgrDatalight_v41_OMAP::QueryExpOnChipECCState(int block)
{
    // With the default count of 4, blocks 0 to 3 give 0 and block 4 onwards gives 15.
    return block < static_cast<int>(m_omap_ecc_blocks) ? 0 : ECC_ALL_DUTS;
}

BB_SCHEME_REGISTER(212, "FlashFX Pro 4.1 with OMAP", BBMgr_Datalight_v41_OMAP, BBMgrDatalight_v41_OMAP);
