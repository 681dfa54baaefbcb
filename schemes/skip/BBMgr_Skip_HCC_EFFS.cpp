// The skip with a bad-block list page for the HCC EFFS file system in the first block's last
// page.
#include "BBMgr_Skip_HCC_EFFS.h"

#include "codes/Crc.h"
#include "codes/HammingParity.h"
#include "support/ByteOrder.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_Skip_HCC_EFFS.cpp";
const u8 kMainSignature[4] = {0x42, 0x23, 0x1A, 0xBB};
const u8 kSpareSignature[4] = {0x53, 0x74, 0x98, 0x78};
const u32 LIST_START = 10;        // the first entry; the count before it, the CRC before that
const u32 CRC_FROM = 8;           // the CRC covers the count, the entries and the rest of the main area
const u32 SPARE_CODE = 4;         // spare bytes 4-7: the bit-position code
const u32 SPARE_SIGNATURE = 8;    // spare bytes 8-11
const u32 SPARE_USED = 12;
const u32 CODE_BYTES_MAX = 8192;  // bit numbers k + 1 up to 0x10000: the code's halves stay apart

// Reflected, register 1 at the start, no final XOR: the register as it shifts right from 1.
const CrcParams_T kListCrc = {32, 0x00011021, 0x80000000, 0x00000000, true, true};

const CrcEngine& ListCrc()
{
    static const CrcEngine engine(kListCrc);
    return engine;
}

} // namespace

BadBlockMgr* BBMgr_Skip_HCC_EFFS::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_HCC_EFFS(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Skip_HCC_EFFS::BBMgr_Skip_HCC_EFFS(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS)
{
    m_page_bytes = m_page_size * m_dev_word_size + m_spare_sz * m_dev_word_size;
    for (int d = 0; d < BB_MAX_DUTS; d++)
        m_list_page_p[d] = nullptr;
}

BBMgr_Skip_HCC_EFFS::~BBMgr_Skip_HCC_EFFS()
{
    ose::dbgprintf("BBMgr_Skip_HCC_EFFS: dtor\n");
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_list_page_p[d])
            m_api_p->MemFree(m_list_page_p[d]);
        m_list_page_p[d] = nullptr;
    }
}

void BBMgr_Skip_HCC_EFFS::Initialize()
{
    BadBlockMgr::Initialize();
    // The target reads a 2048-byte main area with its signature and code in the spare area,
    // and 16-bit block numbers.
    const u32 listMax = (MAIN_BYTES - LIST_START) / 2;
    if (m_mainarea_sz_bytes != MAIN_BYTES || m_spare_sz_bytes < SPARE_USED || m_blk_bad_max > listMax ||
        m_dev_blocks > 0x10000) {
        LayoutRefuse(__LINE__, kSrcFile,
                     "Skip HCC EFFS needs pages of 2048 main and %u spare bytes (%u and %u here), at most %u bad "
                     "blocks and 65536 blocks",
                     static_cast<unsigned>(SPARE_USED), static_cast<unsigned>(m_mainarea_sz_bytes),
                     static_cast<unsigned>(m_spare_sz_bytes), static_cast<unsigned>(listMax));
    }
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_list_page_p[d]) {
            m_list_page_p[d] =
                static_cast<u8*>(HostMemAlloc(m_api_p, m_page_bytes, "the bad block list page", __LINE__, kSrcFile));
            std::memset(m_list_page_p[d], 0xFF, m_page_bytes);
        }
    }
}

bool BBMgr_Skip_HCC_EFFS::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    for (int d = 0; d < BB_MAX_DUTS; d++)
        ListPageBuild(m_list_page_p[d], m_page_bytes, m_bb_table_p[d], m_bb_listed[d]);
    return refused;
}

void BBMgr_Skip_HCC_EFFS::ListPageBuild(u8* buf, u32 pageBytes, const BB_TABLE_ENTRY* list, u32 listed)
{
    std::memset(buf, 0xFF, pageBytes);
    std::memcpy(buf, kMainSignature, sizeof kMainSignature);
    PutLe16(buf + 8, listed);
    for (u32 j = 0; j < listed && LIST_START + 2 * j + 1 < MAIN_BYTES; j++)
        PutLe16(buf + LIST_START + 2 * j, list[j].bad_blk);
    CalculateECC_Page63_CRC32(buf + 4, buf + CRC_FROM, MAIN_BYTES - CRC_FROM);
    u8* spare = buf + MAIN_BYTES;
    // The code covers the CRC too: it comes last.
    CalculateECC_SpareArea(spare + SPARE_CODE, buf, MAIN_BYTES);
    std::memcpy(spare + SPARE_SIGNATURE, kSpareSignature, sizeof kSpareSignature);
}

void BBMgr_Skip_HCC_EFFS::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block != 0 || page != m_pages_per_blk - 1)
        return;
    ImageContent::OverwrittenBytesCheck(m_api_p, data[0], m_page_bytes, block, page, "the bad block list page",
                                        __LINE__, kSrcFile);
    mode = DATA_MODE_PER_SOCKET;
    for (int d = 0; d < BB_MAX_DUTS; d++)
        data[d] = m_list_page_p[d];
}

void BBMgr_Skip_HCC_EFFS::CalculateECC_Page63_CRC32(u8* out, const u8* data, u32 len)
{
    const CrcEngine& crc = ListCrc();
    PutLe32(out, data && len ? crc.Compute(data, len) : crc.Start());
}

u32 BBMgr_Skip_HCC_EFFS::CRC32Helper(u32 crc, u8 byte) { return ListCrc().Update(crc, &byte, 1); }

void BBMgr_Skip_HCC_EFFS::CalculateECC_SpareArea(u8* out, const u8* data, u32 len)
{
    u32 count = len & ~3u;
    if (count > CODE_BYTES_MAX)
        count = CODE_BYTES_MAX;
    // (k + 1) x 0xFFFF is k in the high half and 0xFFFF - k in the low one. The XOR of the bit
    // numbers k = 8a + b of the set bits is the odd line parities (the address bits a) above
    // the odd column parities (the bit b); the low half is its complement when an odd number
    // of bits is set.
    u32 positions = 0;
    if (data && count) {
        HammingParity h;
        h.Compute(data, count);
        for (int j = 0; j < h.addressBits; j++)
            positions |= h.LP(2 * j + 1) << (j + 3);
        for (int k = 0; k < 3; k++)
            positions |= h.CP(2 * k + 1) << k;
        const u32 low = (h.p ? ~positions : positions) & 0xFFFF;
        PutLe32(out, (positions << 16) | low);
        return;
    }
    PutLe32(out, 0);
}

BB_SCHEME_REGISTER(166, "Skip HCC EFFS", BBMgr_Skip_HCC_EFFS, BBMgr_Skip_HCC_EFFS);
