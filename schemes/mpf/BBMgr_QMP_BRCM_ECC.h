// Scheme 231: scheme 26 under its own ID, with debug lines of its own around construction,
// initialisation and destruction. It computes no code of its own.
#ifndef BBMGR_QMP_BRCM_ECC_H
#define BBMGR_QMP_BRCM_ECC_H

#include "BBMgr_QualcommMPF.h"

class BBMgr_QMP_BRCM_ECC : public BBMgr_QualcommMPF {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_QMP_BRCM_ECC(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    ~BBMgr_QMP_BRCM_ECC() override;
};

#endif
