// Scheme 253: UBI partitions with big-endian erase-counter pages, the reflected BCH-8 spare code
// and a per-socket record in block 0.
#include "mpf/BBMgr_IP8855E_MICRON_UBI.h"

#include "mpf/ReflectedBch8.h"
#include "support/ByteOrder.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_IP8855E_MICRON_UBI.cpp";

const BBMgr_HUMAXUBI::UBI_VARIANT kIp8855e = {
    "BBMgr_IP8855E_MICRON_UBI",
    "BBMgr_HUMAXUBI: dtor\n",
    BBMgr_HUMAXUBI::EC_PAGE_BIG_ENDIAN,
    0,
    2,     // the header block and the first image block, until a UBI window selects it again
    true,  // block 0 carries the record
    false, // the blocks after the blank blocks keep the host's selection
    true,
    false,
    BBMgr_HUMAXUBI::PRINT_BLOCKS_1_TO_29,
    "0x%X ",
    "UBI Loading complite\n",
};

// The record's fixed bytes; 24-31 are the two start addresses.
const u8 kRecordHead[24] = {0x53, 0x34, 0x35, 0x33, 0x1F, 0x0B, 0x0E, 0x0E, 0x0F, 0x0E, 0x00, 0x00,
                            0x33, 0x00, 0x00, 0x00, 0x05, 0x03, 0x03, 0x01, 0x40, 0x40, 0x01, 0x01};
const u8 kRecordAt48[4] = {0x00, 0x04, 0x00, 0x00};

} // namespace

BadBlockMgr* BBMgr_IP8855E_MICRON_UBI::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_IP8855E_MICRON_UBI(BB_SCHEME_ARGS(p), 0);
}

BBMgr_IP8855E_MICRON_UBI::BBMgr_IP8855E_MICRON_UBI(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_HUMAXUBI(BB_SCHEME_CTOR_ARGS, kIp8855e)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_Record_p[d] = nullptr;
}

BBMgr_IP8855E_MICRON_UBI::~BBMgr_IP8855E_MICRON_UBI()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_Record_p[d])
            m_api_p->MemFree(m_Record_p[d]);
        m_Record_p[d] = nullptr;
    }
}

u32 BBMgr_IP8855E_MICRON_UBI::SpareCodeBytes()
{
    const u32 sectors = (m_mainarea_sz_bytes + REFLECTED_BCH8_SECTOR_BYTES - 1) / REFLECTED_BCH8_SECTOR_BYTES;
    return REFLECTED_BCH8_SPARE_FIRST + REFLECTED_BCH8_ECC_BYTES * sectors;
}

void BBMgr_IP8855E_MICRON_UBI::CalculateSpareData(const u8* main, u8* spare)
{
    ReflectedBch8SpareCodes(main, m_mainarea_sz_bytes, spare, m_spare_sz_bytes);
}

void BBMgr_IP8855E_MICRON_UBI::LayoutCheck()
{
    for (u32 i = 0; i < m_num_partitions; i++) {
        const UBI_PARTITION& p = m_Partition[i];
        if (p.LSize == 0 || p.PStart != 0 || (m_IsUBIFS[i] != UBI_FLAG && p.LStart == 0))
            continue;
        char text[120];
        std::snprintf(text, sizeof text,
                      "Image partition header: partition %d begins at device block 0, which holds the block-0 record",
                      static_cast<int>(i));
        m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, text);
    }
}

void BBMgr_IP8855E_MICRON_UBI::CalculateECC(const u8* sector, u8* ecc) { ReflectedBch8Ecc(sector, ecc); }

bool BBMgr_IP8855E_MICRON_UBI::BadBlocksReadNotify()
{
    const bool refused = BBMgr_HUMAXUBI::BadBlocksReadNotify();
    if (refused)
        return refused;
    // Block 0 holds each socket's record, on every socket (a bad block 0 drops the socket).
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        RecordBuild(d);
        if (m_dwBlockMap[d])
            m_dwBlockMap[d][0] = 0;
    }
    return false;
}

void BBMgr_IP8855E_MICRON_UBI::RecordBuild(u32 d)
{
    if (!m_Record_p[d])
        m_Record_p[d] = static_cast<u8*>(HostMemAlloc(m_api_p, m_page_sz_bytes, "the block-0 record", __LINE__, kSrcFile));
    u8* page = m_Record_p[d];
    std::memset(page, 0xFF, m_page_sz_bytes);
    std::memcpy(page, kRecordHead, sizeof kRecordHead);
    // Where the second and third partitions start on this socket: their first block moved up
    // by the bad blocks below it, as a page address.
    for (u32 k = 0; k < 2; k++) {
        const u32 start = m_Partition[k + 1].PStart;
        const u32 below = start ? ListedBadBlocksCount(d, 0, start - 1) : 0;
        PutLe32(page + 24 + 4 * k, (start + below) * RECORD_PAGES_PER_BLOCK);
    }
    std::memcpy(page + 48, kRecordAt48, sizeof kRecordAt48);
    CalculateSpareData(page, page + m_mainarea_sz_bytes);
}

void BBMgr_IP8855E_MICRON_UBI::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (block != 0) {
        BBMgr_HUMAXUBI::PageDataGet(block, page, mode, data, info);
        return;
    }
    ImageCheckOnce();
    // The record in page 0; the rest of block 0 stays erased.
    mode = page == 0 ? DATA_MODE_PER_SOCKET : DATA_MODE_GANG;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        data[d] = page == 0 ? m_Record_p[d] : nullptr;
}

BB_SCHEME_REGISTER(253, "HUMAX IP8855E Ubi Style", BBMgr_IP8855E_MICRON_UBI, BBMgr_IP8855E_MICRON_UBI);
