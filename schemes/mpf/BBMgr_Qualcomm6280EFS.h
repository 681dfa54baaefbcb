// Scheme 56: the code, padding and EFS layout of scheme 9, where all the bad blocks a socket
// has, wherever they lie, must fit in the padding.
#ifndef BBMGR_QUALCOMM_6280_EFS_H
#define BBMGR_QUALCOMM_6280_EFS_H

#include "BBMgr_QualcommEFS.h"

class BBMgr_Qualcomm6280EFS : public BBMgr_QualcommEFS {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Qualcomm6280EFS(BB_SCHEME_CTOR_PARAMS);

    ~BBMgr_Qualcomm6280EFS() override;

protected:
    // A socket with more bad blocks than the padding holds, wherever they lie, is failed.
    bool DutCheck(u32 d) override;
};

#endif
