// The skip with a checksummed bad-block record in page 15 of the first block.
#include "BBMgr_Skip_PalmOne.h"

#include "codes/Crc.h"
#include "support/ByteOrder.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_Skip_PalmOne.cpp";
const u16 LINE_SKIP_END = 342;
const u32 EARLY_BLOCKS = 4;      // blocks 0-3, of which at most two may be bad
const u32 EARLY_BAD_MAX = 2;
const u32 MAGIC_HEAD = 0xCEFAADBA; // written as it reads: bytes CE FA AD BA
const u32 MAGIC_TAIL = 0xAFDEFECA;
const u32 LARGE_PAGE = 2048;       // main words of the page whose CRC sits at spare bytes 1-4
const u32 CRC_MARK_OFFSET = 5;     // the mark offset that puts the CRC at the spare's start

const CrcParams_T kRecordCrc = {32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, false, false};

const CrcEngine& RecordCrc()
{
    static const CrcEngine engine(kRecordCrc);
    return engine;
}

} // namespace

BadBlockMgr* BBMgr_Skip_PalmOne::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_PalmOne(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Skip_PalmOne::BBMgr_Skip_PalmOne(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        m_blk_hi_p[d] = nullptr;
        m_blk_lo_p[d] = nullptr;
        m_rec_list_p[d] = nullptr;
        m_rec_page_p[d] = nullptr;
        m_rec_count[d] = 0;
    }
    m_rec_magic_head = 0;
    m_rec_magic_tail = 0;
}

BBMgr_Skip_PalmOne::~BBMgr_Skip_PalmOne()
{
    ose::dbgprintf("BBMgr_Skip_PalmOne: dtor\n");
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        m_rec_count[d] = 0;
        void* buffers[] = {m_blk_hi_p[d], m_blk_lo_p[d], m_rec_list_p[d], m_rec_page_p[d]};
        for (void* p : buffers)
            if (p)
                m_api_p->MemFree(p);
        m_blk_hi_p[d] = nullptr;
        m_blk_lo_p[d] = nullptr;
        m_rec_list_p[d] = nullptr;
        m_rec_page_p[d] = nullptr;
    }
}

void BBMgr_Skip_PalmOne::Initialize()
{
    m_rec_magic_head = MAGIC_HEAD;
    m_rec_magic_tail = MAGIC_TAIL;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        m_rec_count[d] = 0;
        if (!m_blk_hi_p[d])
            m_blk_hi_p[d] = static_cast<u8*>(HostMemAlloc(m_api_p, m_dev_blocks, "the record's blocks", __LINE__, kSrcFile));
        if (!m_blk_lo_p[d])
            m_blk_lo_p[d] = static_cast<u8*>(HostMemAlloc(m_api_p, m_dev_blocks, "the record's blocks", __LINE__, kSrcFile));
        if (!m_rec_list_p[d]) {
            // One entry for every block of the device: a list never holds more.
            m_rec_list_p[d] = static_cast<u32*>(
                HostMemAlloc(m_api_p, sizeof(u32) * m_dev_blocks, "the record's list", __LINE__, kSrcFile));
            std::memset(m_rec_list_p[d], 0xFF, sizeof(u32) * m_dev_blocks);
        }
        if (!m_rec_page_p[d]) {
            m_rec_page_p[d] = static_cast<u8*>(HostMemAlloc(m_api_p, m_page_sz_bytes, "the record page", __LINE__, kSrcFile));
            std::memset(m_rec_page_p[d], 0xFF, m_page_sz_bytes);
        }
    }
    // Only where the CRC goes: the algorithm took the scheme's mark offset before this.
    m_bb_mark_offset = m_page_size == LARGE_PAGE ? 0 : CRC_MARK_OFFSET;
    BadBlockMgr::Initialize();

    // The record holds every bad block a socket may have, its CRC four bytes of the page.
    const u64 recordBytes = 12 + 4 * static_cast<u64>(m_blk_bad_max);
    const u32 crcAt = m_bb_mark_offset == 0 ? m_mainarea_sz_bytes + 1 : m_mainarea_sz_bytes & ~3u;
    if (m_pages_per_blk <= RECORD_PAGE || recordBytes > m_mainarea_sz_bytes || crcAt + 4 > m_page_sz_bytes ||
        m_blk_bad_max > m_dev_blocks) {
        LayoutRefuse(__LINE__, kSrcFile,
                     "Skip PalmOne needs blocks of at least 16 pages and a main area of %u bytes for a record of %u "
                     "bad blocks",
                     static_cast<unsigned>(recordBytes), static_cast<unsigned>(m_blk_bad_max));
    }
}

void BBMgr_Skip_PalmOne::BlockNumTranslate(u32 logical, u32* phys)
{
    SkipRuleApply(logical, phys, 0);
    SkipPastEndCheck(logical, phys, LINE_SKIP_END, kSrcFile);
}

u32 BBMgr_Skip_PalmOne::NumBlocksProgGet() { return SkipBlocksCount(); }

u32 BBMgr_Skip_PalmOne::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_Skip_PalmOne::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    // The early-block rule runs whatever the base check found; a refused report of its own
    // ends the job as the base check's does.
    const bool earlyRefused = MapBlocks();
    return refused || earlyRefused;
}

bool BBMgr_Skip_PalmOne::MapBlocks()
{
    bool refused = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        const u32 listed = list ? m_bb_listed[d] : 0;
        u8 early = 0;
        u32 j = 0;
        for (; j < listed && j < m_dev_blocks; j++) {
            const u32 b = list[j].bad_blk;
            if (b < EARLY_BLOCKS && ++early > EARLY_BAD_MAX) {
                if (!SocketReject(d, REJECT_EACH, 0, "Too many early bad blocks on Skt%d",
                                  static_cast<int>(SocketLabel(d, LABEL_DUT_INDEX))))
                    refused = true;
            }
            m_blk_lo_p[d][j] = static_cast<u8>(b);
            m_blk_hi_p[d][j] = static_cast<u8>(b >> 8);
            m_rec_list_p[d][j] = m_blk_lo_p[d][j] + 256u * m_blk_hi_p[d][j];
        }
        m_rec_count[d] = j;
    }
    return refused;
}

void BBMgr_Skip_PalmOne::RecordPageBuild(u32 d)
{
    u8* page = m_rec_page_p[d];
    const u32 mainBytes = m_mainarea_sz_bytes;
    std::memset(page, 0xFF, m_page_sz_bytes);
    PutBe32(page, m_rec_magic_head);
    PutLe32(page + 4, m_rec_count[d]);
    u32 at = 8;
    for (u32 j = 0; j < m_rec_count[d] && at + 8 <= mainBytes; j++, at += 4)
        PutLe32(page + at, m_rec_list_p[d][j] & 0xFFFF);
    PutBe32(page + at, m_rec_magic_tail);
    crc32_init();
    const u32 crc = calc_crc(page, static_cast<int>(mainBytes));
    const u32 crcAt = m_bb_mark_offset == 0 ? mainBytes + 1 : mainBytes & ~3u;
    PutLe32(page + crcAt, crc);
}

void BBMgr_Skip_PalmOne::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block != 0 || page != RECORD_PAGE)
        return;
    ImageContent::OverwrittenBytesCheck(m_api_p, data[0], m_page_sz_bytes, block, page, "the bad block record",
                                        __LINE__, kSrcFile);
    // Rebuilt at each request, from the entries of the last power up.
    mode = DATA_MODE_PER_SOCKET;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        RecordPageBuild(d);
        data[d] = m_rec_page_p[d];
    }
}

void BBMgr_Skip_PalmOne::crc32_init() { RecordCrc(); }

u32 BBMgr_Skip_PalmOne::calc_crc(const u8* buf, int len)
{
    const u32 n = len > 0 && buf ? static_cast<u32>(len) : 0;
    const u32 head = n > 4 ? n - 4 : 0;
    // The last four bytes start the register; fewer than four count as followed by zeros.
    u32 tail = 0;
    for (u32 i = head; i < head + 4; i++)
        tail = (tail << 8) | (i < n ? buf[i] : 0);
    return RecordCrc().Compute(buf, head) ^ tail;
}

BB_SCHEME_REGISTER(39, "Skip PalmOne", BBMgr_Skip_PalmOne, BBMgr_Skip_PalmOne);
