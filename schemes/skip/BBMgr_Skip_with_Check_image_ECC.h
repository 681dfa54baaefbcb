// Scheme "Skip with Check image ECC": logical block 0 always in block 0, which may be bad (the
// target reads it through its own ECC); the other blocks skip the bad ones, and the device is
// erased block by block through the scheme.
#ifndef BBMGR_SKIP_WITH_CHECK_IMAGE_ECC_H
#define BBMGR_SKIP_WITH_CHECK_IMAGE_ECC_H

#include "SkipBlock0Pinned.h"

class BBMgr_Skip_with_Check_image_ECC : public BBMgr_SkipBlock0Pinned {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_with_Check_image_ECC(BB_SCHEME_CTOR_PARAMS);

    // The base check without its rule for block 0.
    bool BadBlocksReadNotify() override;
    bool NeedBBMStyleErase() override { return true; }
};

#endif
