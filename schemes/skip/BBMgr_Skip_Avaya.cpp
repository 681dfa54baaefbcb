// Scheme 267: the skip with a partition header page.
#include "skip/BBMgr_Skip_Avaya.h"

#include "codes/Bch.h"
#include "support/ByteOrder.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_Skip_Avaya.cpp";

const u16 LINE_NOT_CONTIGUOUS = 425;

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;

const char* const kEntryNames[BBMgr_Skip_Avaya::HEAD_ENTRIES] = {"boot1", "boot2", "ctrl",  "nvdata", "k0",
                                                                 "k1",    "root0", "root1", "AvayaFS"};

// The header page's spare bytes 1 and 2.
const u8 kSpareMark[2] = {0x85, 0x19};

// The partitions' gaps are deselected as scheme 26 deselects them: from the last partition
// down, a commit after each. Only the selection of the rules is taken.
const PARTITION_VARIANT kAvaya = {
    "BBMgr_Skip_Avaya",
    "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 1,
    nullptr, false, nullptr,
    PARTITION_VARIANT::END_ON_DEVICE,
    false, true,
    PARTITION_VARIANT::SELECT_GAPS,
    "",
    kSrcFile, kSrcFile,
    {},
};

// GF(2^13) with x^13 + x^4 + x^3 + x + 1, t = 8: degree 104, 13 parity bytes.
const BchCode_T kHeadCode = {{13, 0x201B}, 8, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};

const BchEncoder& HeadBch()
{
    static u64 table[BchTableWords(13 * 8)];
    static const BchEncoder encoder(kHeadCode, table, sizeof table);
    return encoder;
}

} // namespace

BadBlockMgr* BBMgr_Skip_Avaya::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_Avaya(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_Avaya::BBMgr_Skip_Avaya(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS)
{
    for (u32 k = 0; k < AVAYA_PARTITIONS; k++) {
        m_dwPartitionStart[k] = kNoBlock;
        m_dwPartitionEnd[k] = kNoBlock;
        m_dwPartitionLength[k] = 0;
        m_dwPartitionSize[k] = 0;
        m_dwPartitionGap[k] = 0;
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_head_page_p[d] = nullptr;
    m_head_buf_p = nullptr;
    m_blocksize = 0;
}

BBMgr_Skip_Avaya::~BBMgr_Skip_Avaya()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_head_page_p[d])
            m_api_p->MemFree(m_head_page_p[d]);
        m_head_page_p[d] = nullptr;
    }
    if (m_head_buf_p)
        m_api_p->MemFree(m_head_buf_p);
    m_head_buf_p = nullptr;
    ose::dbgprintf("BBMgr_Skip: dtor\n");
}

bool BBMgr_Skip_Avaya::IsPartitionUsed(u32 partition) const
{
    return partition < AVAYA_PARTITIONS && m_dwPartitionStart[partition] != kNoBlock;
}

void BBMgr_Skip_Avaya::Initialize()
{
    BadBlockMgr::Initialize();
    // The header page is four quarters of 512 main and 16 spare bytes, and its offsets are
    // 32-bit byte counts of the device.
    const u64 deviceBytes = static_cast<u64>(m_dev_blocks) * m_pages_per_blk * m_mainarea_sz_bytes;
    if (m_mainarea_sz_bytes != 4 * SECTOR_BYTES || m_spare_sz_bytes < 4 * SECTOR_SPARE || deviceBytes > 0xFFFFFFFFu) {
        char text[120];
        std::snprintf(text, sizeof text,
                      "Skip Avaya needs pages of 2048 main and 64 spare bytes on a device of at most 4 GB, not %u + %u",
                      static_cast<unsigned>(m_mainarea_sz_bytes), static_cast<unsigned>(m_spare_sz_bytes));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }

    for (u32 k = 0; k < AVAYA_PARTITIONS; k++) {
        char start[48], end[48], length[48];
        std::snprintf(start, sizeof start, kAvaya.startName, static_cast<int>(k + 1));
        std::snprintf(end, sizeof end, kAvaya.endName, static_cast<int>(k + 1));
        std::snprintf(length, sizeof length, kAvaya.lengthName, static_cast<int>(k + 1));
        m_dwPartitionStart[k] = kNoBlock;
        m_dwPartitionEnd[k] = kNoBlock;
        m_dwPartitionLength[k] = 0;
        m_api_p->SFValueGet(start, &m_dwPartitionStart[k]);
        m_api_p->SFValueGet(end, &m_dwPartitionEnd[k]);
        m_api_p->SFValueGet(length, &m_dwPartitionLength[k]);
        m_dwPartitionSize[k] = m_dwPartitionEnd[k] - m_dwPartitionStart[k] + 1;
        if (!IsPartitionUsed(k))
            continue;
        // The header translates Start and End and counts the image in bytes of the device;
        // the gaps are measured from the partition below, so a used partition above an
        // unused one would have its data deselected with the space after the one below.
        if (m_dwPartitionStart[k] >= m_dev_blocks || (k > 0 && !IsPartitionUsed(k - 1)))
            SettingRefuse(m_api_p, start, __LINE__, kSrcFile);
        if (m_dwPartitionEnd[k] >= m_dev_blocks || m_dwPartitionEnd[k] < m_dwPartitionStart[k])
            SettingRefuse(m_api_p, end, __LINE__, kSrcFile);
        if (static_cast<u64>(m_dwPartitionStart[k]) + m_dwPartitionLength[k] > m_dev_blocks)
            SettingRefuse(m_api_p, length, __LINE__, kSrcFile);
    }

    PARTITION_TABLES t = {m_dwPartitionStart, m_dwPartitionEnd, m_dwPartitionLength, m_dwPartitionSize,
                          m_dwPartitionGap, {}, AVAYA_PARTITIONS};
    PartitionRules::Select(*this, kAvaya, t, 0);

    m_blocksize = m_pages_per_blk * m_mainarea_sz_bytes;
    ose::dbgprintf("m_blocksize = 0x%X\n", static_cast<unsigned>(m_blocksize));
    // Block 0 holds the header.
    BlockRangeSelect(0, 1);
    m_api_p->SectorSelectCommit();

    for (u32 k = 0; k + 1 < AVAYA_PARTITIONS && IsPartitionUsed(k); k++) {
        if (!IsPartitionUsed(k + 1) || m_dwPartitionStart[k + 1] == m_dwPartitionEnd[k] + 1)
            continue;
        m_api_p->EvtLogPost("BBMgr_Skip_Avaya::Initialize===> Partition table check failed!");
        char text[120];
        std::snprintf(text, sizeof text, "Partition %d start %d not contiguous with Parition %d end %d\n",
                      static_cast<int>(k + 2), static_cast<int>(m_dwPartitionStart[k + 1]), static_cast<int>(k + 1),
                      static_cast<int>(m_dwPartitionEnd[k]));
        m_api_p->EvtLogPost(text);
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, LINE_NOT_CONTIGUOUS, kSrcFile, nullptr);
    }

    if (!m_head_buf_p) {
        m_head_buf_p = static_cast<u8*>(HostMemAlloc(m_api_p, HEAD_BUF_BYTES, "the partition headers", __LINE__, kSrcFile));
        std::memset(m_head_buf_p, 0, BB_MAX_DUTS * HEAD_BYTES);
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_head_page_p[d])
            continue;
        const u32 bytes = m_total_page_sz_bytes + PAGE_BUF_EXTRA;
        m_head_page_p[d] = static_cast<u8*>(HostMemAlloc(m_api_p, bytes, "the header page", __LINE__, kSrcFile));
        std::memset(m_head_page_p[d], 0xFF, bytes);
    }
}

bool BBMgr_Skip_Avaya::BadBlocksReadNotify()
{
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    GenerateHead();
    return false;
}

int BBMgr_Skip_Avaya::GenerateHead()
{
    if (!m_head_buf_p)
        return 0;
    std::memset(m_head_buf_p, 0, BB_MAX_DUTS * HEAD_BYTES);
    // Each used partition's first and last block on every DUT.
    u32 first[HEAD_ENTRIES][BB_MAX_DUTS], last[HEAD_ENTRIES][BB_MAX_DUTS];
    for (u32 j = 0; j < HEAD_ENTRIES; j++) {
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            first[j][d] = last[j][d] = kNoBlock;
        // An undefined partition has no blocks to translate.
        if (!IsPartitionUsed(j))
            continue;
        BlockNumTranslate(m_dwPartitionStart[j], first[j]);
        BlockNumTranslate(m_dwPartitionEnd[j], last[j]);
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* head = m_head_buf_p + d * HEAD_BYTES;
        PutLe32(head, HEAD_MAGIC);
        PutLe32(head + 4, HEAD_ENTRIES);
        u64 start = 0, span = 0;
        for (u32 j = 0; j < HEAD_ENTRIES; j++) {
            u64 length = 0;
            start = j == 0 ? 0 : start + span;
            span = 0;
            if (IsPartitionUsed(j) && first[j][d] != kNoBlock && last[j][d] != kNoBlock) {
                if (j == 0)
                    start = static_cast<u64>(first[j][d]) * m_blocksize;
                length = static_cast<u64>(m_dwPartitionLength[j]) * m_blocksize;
                const u64 startBlock = start / m_blocksize;
                span = last[j][d] >= startBlock ? (last[j][d] - startBlock + 1) * m_blocksize : 0;
            }
            u8* entry = head + HEAD_ENTRY_AT + j * HEAD_ENTRY_BYTES;
            PutLe32(entry, static_cast<u32>(start));
            PutLe32(entry + 4, static_cast<u32>(length));
            PutLe32(entry + 8, static_cast<u32>(span));
            std::strncpy(reinterpret_cast<char*>(entry + 12), kEntryNames[j], HEAD_NAME_BYTES - 1);
        }
    }
    return 0;
}

void BBMgr_Skip_Avaya::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_GANG;
    if (block != 0 || page != 0 || !m_head_buf_p)
        return;
    ImageContent::OverwrittenBytesCheck(m_api_p, data[0], m_page_sz_bytes, block, page, "the partition header",
                                        __LINE__, kSrcFile);
    mode = DATA_MODE_PER_SOCKET;
    const u32 mainBytes = m_mainarea_sz_bytes;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* buf = m_head_page_p[d];
        std::memset(buf, 0xFF, m_total_page_sz_bytes);
        std::memcpy(buf, m_head_buf_p + d * HEAD_BYTES, HEAD_BYTES);
        buf[mainBytes + 1] = kSpareMark[0];
        buf[mainBytes + 2] = kSpareMark[1];
        for (u32 s = 0; s < 4; s++)
            bch_ecc(buf + s * SECTOR_BYTES, SECTOR_BYTES, buf + mainBytes + s * SECTOR_SPARE + PARITY_AT, 13, 8);
        data[d] = buf;
    }
}

void BBMgr_Skip_Avaya::bch_ecc(const u8* data, int length, u8* parity, int m, int t)
{
    const BchEncoder& bch = HeadBch();
    if (m != 13 || t != 8 || length < 0 || !bch.Ready())
        return;
    bch.Encode(data, static_cast<u32>(length), parity);
}

BB_SCHEME_REGISTER(267, "Skip Avaya", BBMgr_Skip_Avaya, BBMgr_Skip_Avaya);
