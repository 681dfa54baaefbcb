// Scheme 307: the skip from block 5 with the status table in block 0.
#include "bbt/BBMgr_Skip_With_Block0_BBT.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "bbt/Bch8m3Ecc.h"
#include "platform/ose.h"
#include "support/SchemeSupport.h"

#include <cstring>
#include <new>

namespace {

// Lays a per-socket table of bad blocks over the first pages of the image's block 0 and passes the
// other image blocks to the base skip from block 5 on. Initialize must come first: it derives the
// chunk and table page counts and allocates two buffers per socket. BadBlocksReadNotify then turns
// each socket's bad-block list into status bytes, which PageDataGet copies into that socket's page
// buffer before renewing the chunk codes. Until that notification the status bytes say every block
// is good.
const char kSrcFile[] = "BBMgr_Skip_With_Block0_BBT.cpp";

} // namespace

BadBlockMgr* BBMgr_Skip_With_Block0_BBT::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_With_Block0_BBT(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Skip_With_Block0_BBT::BBMgr_Skip_With_Block0_BBT(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_Skip(BB_SCHEME_CTOR_ARGS), m_BBTPages(0), m_ecc_on(0), m_dwChunks(0)
{
    // Null means not allocated yet: Initialize and the destructor both decide by this test, so a
    // manager that was never initialized can be destroyed.
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_bbt_status_p[d] = m_bbt_pages_p[d] = nullptr;
}

BBMgr_Skip_With_Block0_BBT::~BBMgr_Skip_With_Block0_BBT()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_bbt_status_p[d])
            m_api_p->MemFree(m_bbt_status_p[d]);
        if (m_bbt_pages_p[d])
            m_api_p->MemFree(m_bbt_pages_p[d]);
    }
}

// The :: selects the free function of the same name; without it this member would call itself
// without end.
void BBMgr_Skip_With_Block0_BBT::CalcBCH8m3ECC(FlashProgAPI* api, int t, int n, int mode, const u8* data, u8* ecc)
{
    ::CalcBCH8m3ECC(api, t, n, mode, data, ecc);
}

void BBMgr_Skip_With_Block0_BBT::Initialize()
{
    BadBlockMgr::Initialize();
    // The raw layout: the metadata, then each 512-byte chunk with its code, in one page.
    m_dwChunks = m_mainarea_sz_bytes / CHUNK_BYTES;
    // With 2048 main bytes there are 4 chunks, and 12 + 525 * 4 = 2112 bytes must fit in the page.
    // A remainder would leave main bytes that belong to no chunk.
    if (m_dwChunks == 0 || m_mainarea_sz_bytes % CHUNK_BYTES != 0 ||
        META_BYTES + CHUNK_STRIDE * m_dwChunks > m_total_page_sz_bytes || m_total_page_sz_bytes > m_page_sz_bytes ||
        m_dev_blocks <= SKIPPED_LAST + 1)
        LayoutRefuse(__LINE__, kSrcFile,
                     "Skip With Block0 BBT needs pages of 12 + 525 bytes per 512 main bytes and more than 5 blocks");
    m_api_p->SectorSelectSet(1, 0, true);
    m_api_p->SectorSelectCommit();
    const u32 a = m_mainarea_sz_bytes;
    // Page 0 holds a - 28 status bytes and each later page a, rounded up. With a = 2048, 2020
    // blocks still give 1 page; 4096 blocks give 1 + 4123 / 2048 = 3, holding 2020, 2048 and 28
    // bytes.
    m_BBTPages = m_dev_blocks < a - STATUS_OFFSET ? 1 : 1 + (m_dev_blocks + STATUS_OFFSET - a + a - 1) / a;
    ose::dbgprintf("m_BBTPages = %d\n", static_cast<int>(m_BBTPages));
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        // Buffers from an earlier Initialize are kept, contents included, so a repeated call does
        // not leak them.
        if (!m_bbt_status_p[d]) {
            m_bbt_status_p[d] = static_cast<u8*>(
                HostMemAlloc(m_api_p, m_dev_blocks + 16, "m_bbt_status_p", __LINE__, kSrcFile));
            std::memset(m_bbt_status_p[d], STATUS_GOOD, m_dev_blocks);
        }
        if (!m_bbt_pages_p[d]) {
            const u32 bytes = m_total_page_sz_bytes * m_BBTPages + 100;
            m_bbt_pages_p[d] = static_cast<u8*>(HostMemAlloc(m_api_p, bytes, "m_bbt_pages_p", __LINE__, kSrcFile));
            std::memset(m_bbt_pages_p[d], 0xFF, bytes);
        }
    }
    m_ecc_on = 1;
    ose::dbgprintf("Alg Build date %s %s\n", __DATE__, __TIME__);
}

void BBMgr_Skip_With_Block0_BBT::BlockNumTranslate(u32 logical, u32* phys)
{
    if (logical == 0) {
        BBMgr_Skip::BlockNumTranslate(0, phys, 0);
        return;
    }
    // Image block 1 is requested as 5, block 2 as 6, with 5 as the start of the skipped range, so
    // blocks 1 to 4 receive no image data.
    BBMgr_Skip::BlockNumTranslate(logical + SKIPPED_LAST, phys, SKIPPED_LAST + 1);
    if (logical == 1)
        ose::dbgprintf("Logic 1 => 0x%X, 0x%X, 0x%X, 0x%X\n", phys[0], phys[1], phys[2], phys[3]);
}

u32 BBMgr_Skip_With_Block0_BBT::NumBlocksProgGet()
{
    // The test comes before the subtraction because the unsigned difference would wrap to a huge
    // count when the bad-block allowance exceeds the device.
    const u32 blocks = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
    return m_img_blocks < blocks ? m_img_blocks : blocks;
}

u32 BBMgr_Skip_With_Block0_BBT::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_Skip_With_Block0_BBT::BadBlocksReadNotify()
{
    bool result = BadBlockMgr::BadBlocksReadNotify();
    u8 mask = 0;
    // Collects one bit per socket whose blocks 1 to 4 are all listed bad; sockets without a list
    // are passed over.
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (m_bb_table_p[d] && ListedBadBlocksCount(d, SKIPPED_FIRST, SKIPPED_LAST) == SKIPPED_LAST - SKIPPED_FIRST + 1)
            mask = static_cast<u8>(mask | 1u << d);
    if (mask && !m_api_p->SocketFailReport(AlgorithmTypes::DEV_OP_READ, mask, 0, 1))
        result = true;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_bbt_status_p[d])
            continue;
        // Reset first, so that marks from a previously read device do not survive into this one's
        // table.
        std::memset(m_bbt_status_p[d], STATUS_GOOD, m_dev_blocks);
        for (u32 k = 0; m_bb_table_p[d] && k < m_bb_listed[d]; k++)
            if (m_bb_table_p[d][k].bad_blk < m_dev_blocks)
                m_bbt_status_p[d][m_bb_table_p[d][k].bad_blk] = STATUS_BAD;
    }
    return result;
}

void BBMgr_Skip_With_Block0_BBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_GANG;
    // Only table pages with image data go on; other pages keep what the base call delivered,
    // shared by the sockets.
    if (block != 0 || page >= m_BBTPages || !data[0])
        return;
    u8* area = new (std::nothrow) u8[m_total_page_sz_bytes];
    if (!area)
        m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "no enough memory for buff");
    // Saved now because the loop replaces data[0] with socket 0's buffer, and the later sockets
    // still need the image page.
    const u8* image = data[0];
    const u32 a = m_mainarea_sz_bytes;
    mode = DATA_MODE_PER_SOCKET;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* slot = m_bbt_pages_p[d] + page * m_total_page_sz_bytes;
        // Starting from the image page keeps its metadata and the data bytes the table does not
        // cover.
        std::memcpy(slot, image, m_total_page_sz_bytes);
        for (u32 c = 0; c < m_dwChunks; c++)
            std::memcpy(area + c * CHUNK_BYTES, slot + META_BYTES + c * CHUNK_STRIDE, CHUNK_BYTES);
        const u8* status = m_bbt_status_p[d];
        if (page == 0) {
            // The count is stored low byte first: 3 bad blocks give 03 00 00 00 at data bytes 24
            // to 27.
            const u32 count = m_bb_table_p[d] ? m_bb_listed[d] : 0;
            for (u32 i = 0; i < 4; i++)
                area[COUNT_OFFSET + i] = static_cast<u8>(count >> (8 * i));
            const u32 n = m_dev_blocks < a - STATUS_OFFSET ? m_dev_blocks : a - STATUS_OFFSET;
            std::memcpy(area + STATUS_OFFSET, status, n);
        } else {
            // First block whose status falls on this page: 2020 for page 1 and 4068 for page 2
            // when a is 2048. The last page copies only what is left, and the image's bytes stay
            // after it.
            const u32 first = page * a - STATUS_OFFSET;
            const u32 left = m_dev_blocks - first;
            std::memcpy(area, status + first, left < a ? left : a);
        }
        for (u32 c = 0; c < m_dwChunks; c++)
            std::memcpy(slot + META_BYTES + c * CHUNK_STRIDE, area + c * CHUNK_BYTES, CHUNK_BYTES);
        // Must follow the repacking, since the codes cover the patched chunk bytes.
        if (m_ecc_on)
            GenECC4WholePage(slot);
        data[d] = slot;
    }
    delete[] area;
}

void BBMgr_Skip_With_Block0_BBT::GenECC4WholePage(u8* page)
{
    // Room for the 16 bytes the code writes; 13 of them are kept.
    u8 ecc[16];
    // Chunk 0 is encoded from the page start over 524 bytes, as the metadata lies directly before
    // it; the others cover 512. The codes land at 524, 1049, 1574 and 2099 on a 2112-byte page.
    for (u32 c = 0; c < m_dwChunks; c++) {
        if (c == 0)
            CalcBCH8m3ECC(m_api_p, 8, 8 * (META_BYTES + CHUNK_BYTES), 0, page, ecc);
        else
            CalcBCH8m3ECC(m_api_p, 8, 8 * CHUNK_BYTES, 0, page + META_BYTES + c * CHUNK_STRIDE, ecc);
        std::memcpy(page + META_BYTES + CHUNK_BYTES + c * CHUNK_STRIDE, ecc, CODE_BYTES);
    }
}

BB_SCHEME_REGISTER(307, "Skip With Block0 BBT", BBMgr_Skip_With_Block0_BBT, BBMgr_Skip_With_Block0_BBT);
