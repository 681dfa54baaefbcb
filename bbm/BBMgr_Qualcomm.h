// Scheme "Qualcomm MSM6100 style": behaves as the skip scheme; base of the Qualcomm-style
// partition lineage.
#ifndef BBMGR_QUALCOMM_H
#define BBMGR_QUALCOMM_H

#include "BBMgr_Skip.h"

class BBMgr_Qualcomm : public BBMgr_Skip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Qualcomm(BB_SCHEME_CTOR_PARAMS);

    void NewImageDataNotify() override;
    ~BBMgr_Qualcomm() override;
};

#endif
