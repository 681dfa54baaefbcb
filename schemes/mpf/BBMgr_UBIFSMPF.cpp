// Scheme 282: UBI partitions with the image's own erase-counter pages and a blank range that
// may end in logical block 0.
#include "mpf/BBMgr_UBIFSMPF.h"

#include "support/SchemeSupport.h"

namespace {

const BBMgr_HUMAXUBI::UBI_VARIANT kUbifsMpf = {
    "BBMgr_UBIFSMPF",
    "BBMgr_UBIFSMPF: dtor\n",
    BBMgr_HUMAXUBI::EC_PAGE_COPIED,
    0, // a page of the device
    1,
    false,
    true,
    false, // image blocks as they are, blank blocks without a look at the image
    true,
    BBMgr_HUMAXUBI::PRINT_NONE,
    "Part[%d] : 0x%X ",
    "UBI Loading complete\n",
};

} // namespace

BadBlockMgr* BBMgr_UBIFSMPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_UBIFSMPF(BB_SCHEME_ARGS(p), 0);
}

BBMgr_UBIFSMPF::BBMgr_UBIFSMPF(BB_SCHEME_CTOR_PARAMS) : BBMgr_HUMAXUBI(BB_SCHEME_CTOR_ARGS, kUbifsMpf) {}

bool BBMgr_UBIFSMPF::BadBlocksReadNotify()
{
    const bool refused = BBMgr_HUMAXUBI::BadBlocksReadNotify();
    if (refused || m_blank_cut == UBI_NONE)
        return refused;
    // The blank block that found no logical block of its own is the device's last block on a
    // socket without bad blocks. That is its place only when its partition ends the device;
    // elsewhere the last block belongs to another partition, and the blank block sits out.
    const UBI_PARTITION& p = m_Partition[m_blank_cut];
    const bool endsDevice = static_cast<u64>(p.PStart) + p.PSize == m_dev_blocks;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (m_dwBlockMap[d])
            m_dwBlockMap[d][0] = endsDevice && m_bb_listed[d] == 0 ? m_dev_blocks - 1 : BB_NO_BLOCK;
    return false;
}

void BBMgr_UBIFSMPF::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (block != 0 || m_blank_cut == UBI_NONE) {
        BBMgr_HUMAXUBI::PageDataGet(block, page, mode, data, info);
        return;
    }
    ImageCheckOnce();
    // Logical block 0 stands for the cut partition's last blank block: its erase-counter page.
    mode = page == 0 ? DATA_MODE_PER_SOCKET : DATA_MODE_GANG;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const bool placed = page == 0 && m_dwBlockMap[d] && m_dwBlockMap[d][0] != BB_NO_BLOCK;
        data[d] = placed ? m_ECPage_p[m_blank_cut] : nullptr;
    }
}

BB_SCHEME_REGISTER(282, "UBIFS Multiple Partition Style", BBMgr_UBIFSMPF, BBMgr_UBIFSMPF);
