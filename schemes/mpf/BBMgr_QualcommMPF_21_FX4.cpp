// Scheme 279: QMP v2.1 partitions with a FlashFX Pro 4.1 region from the last partition on.
#include "mpf/BBMgr_QualcommMPF_21_FX4.h"

#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char kSrcFile[] = "BBMgr_QualcommMPF_21_FX4.cpp";

const u32 MAIN_AREA_BYTES = 2048; // the only page the composite serves
const int kLineMax = 86;          // an event-log line and its end

} // namespace

const u8 BBMgr_QualcommMPF_21_FX4::FX_SIGNATURE[FX_SIGNATURE_BYTES] = {0xFF, 0xFF, 0x8A, 0x0C,
                                                                       0x13, 0x0F, 0xBB, 0xBB};

BadBlockMgr* BBMgr_QualcommMPF_21_FX4::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QualcommMPF_21_FX4(BB_SCHEME_ARGS(p), 0);
}

BadBlockMgr* BBMgr_QualcommMPF_21_FX4::Construct(BB_SCHEME_PARAMS* p, int id)
{
    return CompositeScheme::Build(p, id, kSrcFile);
}

BBMgr_QualcommMPF_21_FX4::BBMgr_QualcommMPF_21_FX4(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    m_QMPScheme_p = nullptr;
    m_FXScheme_p = nullptr;
    m_FXstartBlock = 0;
    m_DataOffset = 0;
    m_DataOffsetBlocks = 0;
}

BBMgr_QualcommMPF_21_FX4::~BBMgr_QualcommMPF_21_FX4()
{
    ose::dbgprintf("BBMgr_QualcommMPF_21_FX4: dtor\n");
    // Whatever ended the job, both inner schemes go, the partitions first.
    CompositeScheme::Delete(&m_QMPScheme_p);
    CompositeScheme::Delete(&m_FXScheme_p);
}

void BBMgr_QualcommMPF_21_FX4::Initialize()
{
    ose::dbgprintf("BBMgr_QualcommMPF_21_FX4::Initialize () m_dev_word_size = #%dByte\n",
                   static_cast<int>(m_dev_word_size));
    BadBlockMgr::Initialize();
    if (m_mainarea_sz_bytes != MAIN_AREA_BYTES)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Only 2048 page devices supportted by this BBM now");

    u32 partitions = 0;
    SFValueGetPrivate("QMP Max Partitions", &partitions, __LINE__, kSrcFile);
    // The FlashFX region starts at the last partition: without one there is none.
    if (partitions == 0)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Image Error: Number of Partitions set to 0.");
    char name[48];
    std::snprintf(name, sizeof name, "QMP Partition %d Start", static_cast<int>(partitions - 1));
    SFValueGetPrivate(name, &m_FXstartBlock, __LINE__, kSrcFile);
    // The region is the device from there on, and holds at least one block.
    if (m_FXstartBlock >= m_dev_blocks)
        SettingRefuse(m_api_p, name, __LINE__, kSrcFile);
    SFValueGetPrivate("QMP Data Offset", &m_DataOffset, __LINE__, kSrcFile);
    const u32 blockWords = m_pages_per_blk * (m_page_size + m_spare_sz);
    m_DataOffsetBlocks = blockWords ? m_DataOffset / blockWords : 0;
    char text[kLineMax];
    std::snprintf(text, sizeof text, "m_FXstartBlock= #%d \n", static_cast<int>(m_FXstartBlock));
    m_api_p->EvtLogPost(text);
    ose::dbgprintf("m_dev_blocks= %d\n", static_cast<int>(m_dev_blocks));

    BB_SCHEME_PARAMS params = CompositeScheme::ParamsOf(*this);
    if (!m_QMPScheme_p)
        m_QMPScheme_p = Construct(&params, QMP_SCHEME_ID);
    if (!m_FXScheme_p) {
        // The FlashFX scheme sees its region as a device of its own, through a host that
        // moves its block and image numbers to the region.
        m_FXHost.RegionSet(m_api_p, m_FXstartBlock, m_pages_per_blk * m_page_sz_bytes);
        params.dev_blocks = m_dev_blocks - m_FXstartBlock;
        params.img_blocks = m_img_blocks > m_FXstartBlock ? m_img_blocks - m_FXstartBlock : 0;
        params.api_p = &m_FXHost;
        m_FXScheme_p = Construct(&params, FX_SCHEME_ID);
    }
    if (!m_QMPScheme_p)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "QualcommMPF V2.1 not contructed");
    m_QMPScheme_p->Initialize();
    m_QMPScheme_p->NewImageDataNotify();
    if (!m_FXScheme_p)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "FX41 not contructed");
    m_FXScheme_p->Initialize();
    m_FXScheme_p->NewImageDataNotify();

    // The block-map blocks lie past the last partition's image blocks.
    m_api_p->SectorSelectSet(1, FxBlocksGet() + m_FXstartBlock - 2, true);
    m_api_p->SectorSelectSet(1, FxBlocksGet() + m_FXstartBlock - 1, true);
    m_api_p->SectorSelectCommit();
}

u32 BBMgr_QualcommMPF_21_FX4::FxBlocksGet()
{
    return m_FXScheme_p ? m_FXScheme_p->NumBlocksProgGet() : 0;
}

void BBMgr_QualcommMPF_21_FX4::BlockNumTranslate(u32 logical, u32* phys)
{
    for (int d = 0; d < BB_MAX_DUTS; d++)
        phys[d] = logical;
    // Before Initialize built both inner schemes nothing has a place.
    if (!m_QMPScheme_p || !m_FXScheme_p) {
        for (int d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = BB_NO_BLOCK;
        return;
    }
    if (static_cast<u64>(logical) < static_cast<u64>(m_FXstartBlock) + m_DataOffsetBlocks) {
        m_QMPScheme_p->BlockNumTranslate(logical, phys);
        return;
    }
    if (logical >= m_dev_blocks)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "BlockNumTranslate() blk over range!");
    const u32 maps = FxBlocksGet() + m_FXstartBlock - 2; // the first block-map block
    u32 b = logical;
    if (b < maps)
        b -= m_DataOffsetBlocks;
    m_FXScheme_p->BlockNumTranslate(b - m_FXstartBlock, phys);
    // "No block" stays so: the socket sits the block out.
    for (int d = 0; d < BB_MAX_DUTS; d++)
        if (phys[d] != BB_NO_BLOCK)
            phys[d] += m_FXstartBlock;
    if (b >= maps)
        ose::dbgprintf("BlockNumTranslate blk = %d translated_block_nums[0] = %d\n", static_cast<int>(b),
                       static_cast<int>(phys[0]));
}

u32 BBMgr_QualcommMPF_21_FX4::NumBlocksProgGet()
{
    u32 n = m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks;
    const u64 fx = static_cast<u64>(FxBlocksGet()) + m_FXstartBlock;
    return fx < n ? static_cast<u32>(fx) : n;
}

u32 BBMgr_QualcommMPF_21_FX4::NumBlocksReadGet()
{
    return NumBlocksProgGet();
}

void BBMgr_QualcommMPF_21_FX4::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (block >= NumBlocksProgGet() || page >= m_pages_per_blk)
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile, nullptr);
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (!m_QMPScheme_p || !m_FXScheme_p)
        return;
    if (block < FxBlocksGet() + m_FXstartBlock - 2 || page != 0) {
        // The FlashFX data blocks, and the block-map blocks past their first page, come from
        // the image.
        m_QMPScheme_p->PageDataGet(block, page, mode, data, info);
        return;
    }
    m_FXScheme_p->PageDataGet(block - m_FXstartBlock, 0, mode, data, info);
    for (int d = 0; d < BB_MAX_DUTS; d++)
        if (data[d])
            std::memcpy(data[d] + m_mainarea_sz_bytes, FX_SIGNATURE, FX_SIGNATURE_BYTES);
}

void BBMgr_QualcommMPF_21_FX4::PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info)
{
    DATA_MODE_E mode = DATA_MODE_GANG;
    u8* pages[BB_MAX_DUTS] = {nullptr, nullptr, nullptr, nullptr};
    BadBlockMgr::PageDataGet(block, page, mode, pages, info);
    data = pages[0];
}

int BBMgr_QualcommMPF_21_FX4::ReportBadBlock(u16 dutMask, u32 block)
{
    const int own = BadBlockMgr::ReportBadBlock(dutMask, block);
    if (own != 0 || !m_QMPScheme_p || !m_FXScheme_p)
        return own;
    if (block < m_FXstartBlock)
        return m_QMPScheme_p->ReportBadBlock(dutMask, block);
    if (block < m_dev_blocks)
        return m_FXScheme_p->ReportBadBlock(dutMask, block - m_FXstartBlock);
    return 0;
}

void BBMgr_QualcommMPF_21_FX4::NewDevicesNotify()
{
    BadBlockMgr::NewDevicesNotify();
    if (m_QMPScheme_p)
        m_QMPScheme_p->NewDevicesNotify();
    if (m_FXScheme_p)
        m_FXScheme_p->NewDevicesNotify();
}

bool BBMgr_QualcommMPF_21_FX4::BadBlocksReadNotify()
{
    bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (!refused && m_QMPScheme_p)
        refused = m_QMPScheme_p->BadBlocksReadNotify();
    if (!refused && m_FXScheme_p)
        refused = m_FXScheme_p->BadBlocksReadNotify();
    return refused;
}

int BBMgr_QualcommMPF_21_FX4::QueryExpOnChipECCState(int /*block*/)
{
    return 0;
}

BB_SCHEME_REGISTER(279, "Qualcomm V2.1 FlashFXPro 4", BBMgr_QualcommMPF_21_FX4, BBMgr_QualcommMPF_21_FX4);
