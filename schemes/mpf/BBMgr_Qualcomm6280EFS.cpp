// Scheme 56: code region, padding and EFS region, every bad block counted against the padding.
#include "mpf/BBMgr_Qualcomm6280EFS.h"

#include "support/SchemeSupport.h"

BadBlockMgr* BBMgr_Qualcomm6280EFS::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Qualcomm6280EFS(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Qualcomm6280EFS::BBMgr_Qualcomm6280EFS(BB_SCHEME_CTOR_PARAMS) : BBMgr_QualcommEFS(BB_SCHEME_CTOR_ARGS) {}

BBMgr_Qualcomm6280EFS::~BBMgr_Qualcomm6280EFS()
{
    ose::dbgprintf("BBMgr_Qualcomm6280EFS: dtor\n");
}

bool BBMgr_Qualcomm6280EFS::DutCheck(u32 d)
{
    const u32 listed = m_bb_table_p[d] ? m_bb_listed[d] : 0;
    if (listed > m_blk_bad_max || listed > m_FSPadding)
        return SocketReject(d, REJECT_EACH, 0, "Reserved block array too small, need:%d blocks on DUT%d \n",
                            static_cast<int>(listed), static_cast<int>(SocketLabel(d)));
    return true;
}

BB_SCHEME_REGISTER(56, "Qualcomm MSM6280 EFS style", BBMgr_Qualcomm6280EFS, BBMgr_Qualcomm6280EFS);
