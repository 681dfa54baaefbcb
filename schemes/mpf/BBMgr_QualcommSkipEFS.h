// Scheme 43: the code, padding and EFS layout of scheme 9, where the image's padding blocks
// are placed too, after the code region, as far as the EFS device start; the EFS device
// start may be bad.
#ifndef BBMGR_QUALCOMM_SKIP_EFS_H
#define BBMGR_QUALCOMM_SKIP_EFS_H

#include "BBMgr_QualcommEFS.h"

class BBMgr_QualcommSkipEFS : public BBMgr_QualcommEFS {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_QualcommSkipEFS(BB_SCHEME_CTOR_PARAMS);

protected:
    // The padding skips on after the code region, up to the EFS device start.
    void PaddingPlace(u32 d, u32* map) override;
    // The EFS image start, wherever the code region ends.
    u32 EfsFirstLogical() override;
    // A socket with more bad blocks up to the EFS device start, that one included, than the
    // padding holds is failed; a bad device start alone is not.
    bool DutCheck(u32 d) override;
};

#endif
