// Scheme 231: scheme 26 with debug lines of its own.
#include "mpf/BBMgr_QMP_BRCM_ECC.h"

#include "support/SchemeSupport.h"

BadBlockMgr* BBMgr_QMP_BRCM_ECC::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QMP_BRCM_ECC(BB_SCHEME_ARGS(p), 0);
}

BBMgr_QMP_BRCM_ECC::BBMgr_QMP_BRCM_ECC(BB_SCHEME_CTOR_PARAMS) : BBMgr_QualcommMPF(BB_SCHEME_CTOR_ARGS)
{
    ose::dbgprintf("BBMgr_QMP_BRCM_ECC construct\n");
}

BBMgr_QMP_BRCM_ECC::~BBMgr_QMP_BRCM_ECC() { ose::dbgprintf("BBMgr_QMP_BRCM_ECC Destruct()\n"); }

void BBMgr_QMP_BRCM_ECC::Initialize()
{
    ose::dbgprintf("BBMgr_QMP_BRCM_ECC Initialize()\n");
    BBMgr_QualcommMPF::Initialize();
}

BB_SCHEME_REGISTER(231, "QMP with BRCM ECC", BBMgr_QMP_BRCM_ECC, BBMgr_QMP_BRCM_ECC);
