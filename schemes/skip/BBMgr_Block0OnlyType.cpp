// Only block 0 selected; the device's last block keeps the host's selection.
#include "BBMgr_Block0OnlyType.h"

#include "support/SchemeSupport.h"

BadBlockMgr* BBMgr_Block0OnlyType::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Block0OnlyType(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Block0OnlyType::BBMgr_Block0OnlyType(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS)
{
    ose::dbgprintf("BBMgr_Block0OnlyType: construct\n");
}

BBMgr_Block0OnlyType::~BBMgr_Block0OnlyType() { ose::dbgprintf("BBMgr_Block0OnlyType: dtor\n"); }

void BBMgr_Block0OnlyType::Initialize()
{
    ose::dbgprintf("*******StdNand was built at %s*******************\n", __TIME__);
    BadBlockMgr::Initialize();
    m_api_p->SectorSelectSet(1, 0, true);
    if (m_dev_blocks > 1)
        BlockRangeDeselect(1, m_dev_blocks - 1);
    m_api_p->SectorSelectCommit();
}

u32 BBMgr_Block0OnlyType::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }

u32 BBMgr_Block0OnlyType::NumBlocksReadGet() { return NumBlocksProgGet(); }

BB_SCHEME_REGISTER(209, "Block 0 Only", BBMgr_Block0OnlyType, BBMgr_Block0OnlyType);
