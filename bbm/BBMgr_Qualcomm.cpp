// The Qualcomm-style base: the skip scheme under its own name, for the partition schemes
// that derive from it.
#include "BBMgr_Qualcomm.h"

#include "BBSchemeRegister.h"
#include "platform/ose.h"

BadBlockMgr* BBMgr_Qualcomm::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Qualcomm(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Qualcomm::BBMgr_Qualcomm(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS)
{
}

void BBMgr_Qualcomm::NewImageDataNotify() {}

BBMgr_Qualcomm::~BBMgr_Qualcomm() { ose::dbgprintf("BBMgr_Qualcomm: dtor\n"); }

BB_SCHEME_REGISTER(6, "Qualcomm MSM6100 style", BBMgr_Qualcomm, BBMgr_Qualcomm);
