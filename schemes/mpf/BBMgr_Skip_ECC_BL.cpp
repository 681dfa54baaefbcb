// Scheme 261: settings-defined partitions with a block-map boot page coded per 256 bytes.
#include "mpf/BBMgr_Skip_ECC_BL.h"

#include "codes/HammingParity.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_Skip_ECC_BL.cpp";

const PARTITION_VARIANT kVariant =
    PartitionSkipVariant("BBMgr_Skip_ECC_BL", "QMP Partition %d Start", "QMP Partition %d End",
                         "QMP Partition %d Length", PARTITION_SHORT_SKT, kSrcFile, __LINE__);

// Built as scheme 154 builds it, but never handed to the algorithm.
const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_PER_SPARE_BYTE, 0, PARTITION_MARKS::OFFER_NEVER, __LINE__);

// The boot page the loader reads: eight 256-byte quarters, their codes in the first 32 spare
// bytes.
const u32 BOOT_MAIN_BYTES = 2048;

} // namespace

BadBlockMgr* BBMgr_Skip_ECC_BL::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_ECC_BL(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_ECC_BL::BBMgr_Skip_ECC_BL(BB_SCHEME_CTOR_PARAMS) : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_BlockMapBytes_p[d] = nullptr;
        m_BootPageBuf_p[d] = nullptr;
    }
}

BBMgr_Skip_ECC_BL::~BBMgr_Skip_ECC_BL()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_BlockMapBytes_p[d])
            m_api_p->MemFree(m_BlockMapBytes_p[d]);
        if (m_BootPageBuf_p[d])
            m_api_p->MemFree(m_BootPageBuf_p[d]);
        m_BlockMapBytes_p[d] = nullptr;
        m_BootPageBuf_p[d] = nullptr;
    }
}

void BBMgr_Skip_ECC_BL::Initialize()
{
    BadBlockMgr::Initialize();
    // The boot page is the loader's: a byte-wide bus and eight quarters of main area, with
    // room for their codes in the spare area.
    if (m_dev_word_size != 1 || m_page_size != BOOT_MAIN_BYTES || m_spare_sz < 8 * 4)
        LayoutRefuse(__LINE__, kSrcFile,
                     "Skip ECC BL needs a x8 device with 2048-byte pages and 32 spare bytes or more");
    PartitionsInitialize();
    const u32 pageBuffer = m_total_page_sz_bytes + 100;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_BlockMapBytes_p[d]) {
            m_BlockMapBytes_p[d] =
                static_cast<u8*>(HostMemAlloc(m_api_p, BLOCK_MAP_BYTES, "m_BlockMapBytes_p", __LINE__, kSrcFile));
            std::memset(m_BlockMapBytes_p[d], 0xFF, BLOCK_MAP_BYTES);
        }
        if (!m_BootPageBuf_p[d]) {
            m_BootPageBuf_p[d] = static_cast<u8*>(HostMemAlloc(m_api_p, pageBuffer, "m_BootPageBuf_p", __LINE__, kSrcFile));
            std::memset(m_BootPageBuf_p[d], 0xFF, pageBuffer);
        }
    }
}

bool BBMgr_Skip_ECC_BL::BadBlocksReadNotify()
{
    const bool refused = PartitionSkipMgr::BadBlocksReadNotify();
    // Byte i names logical block i + 1; a block without a place reads 0xFF.
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* excerpt = m_BlockMapBytes_p[d];
        const u32* map = m_BlockMap_p[d];
        for (u32 i = 0; excerpt && i + 1 < BLOCK_MAP_BYTES; i++)
            excerpt[i] = static_cast<u8>(map && i + 1 < m_dev_blocks ? map[i + 1] : BB_NO_BLOCK);
    }
    return refused;
}

void BBMgr_Skip_ECC_BL::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block != 0 || page != 0)
        return;
    const u8* image = data[0];
    const u32 mainBytes = m_page_size * m_dev_word_size;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (!m_BootPageBuf_p[d] || !m_BlockMapBytes_p[d])
            return; // not initialised: the image's page as it is
    // The block map and the codes take the place of these image bytes: they must not hold
    // data, which would not reach the chip.
    ImageContent::OverwrittenBytesCheck(m_api_p, image + BOOT_MAP_FIRST, BOOT_MAP_BYTES, block, page, "the block map",
                                        __LINE__, kSrcFile);
    ImageContent::OverwrittenBytesCheck(m_api_p, image + mainBytes, m_total_page_sz_bytes - mainBytes, block, page,
                                        "the SmartMedia code", __LINE__, kSrcFile);
    mode = DATA_MODE_PER_SOCKET;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* boot = m_BootPageBuf_p[d];
        // Every socket gets its page, a socket already failed too.
        std::memset(boot, 0xFF, m_total_page_sz_bytes);
        std::memcpy(boot, image, mainBytes);
        std::memcpy(boot + BOOT_MAP_FIRST, m_BlockMapBytes_p[d], BOOT_MAP_BYTES);
        // The image's spare bytes are not used: the spare area holds the codes and 0xFF.
        u8* spare = boot + mainBytes;
        for (u32 q = 0; q < mainBytes / ECC_SECTOR_BYTES; q++) {
            u8 ecc1, ecc2, ecc3;
            SmartMediaEcc21(boot + q * ECC_SECTOR_BYTES, &ecc1, &ecc2, &ecc3);
            spare[4 * q] = ecc2;
            spare[4 * q + 1] = ecc1;
            spare[4 * q + 2] = ecc3;
        }
        data[d] = boot;
    }
}

BB_SCHEME_REGISTER(261, "Skip ECC BL", BBMgr_Skip_ECC_BL, BBMgr_Skip_ECC_BL);
