// Scheme "Skip with Segger Emfile": the emFile skip layout with the image's pages unchanged.
#ifndef BBMGR_SHIP_WITH_SEGGER_EMFILE_H
#define BBMGR_SHIP_WITH_SEGGER_EMFILE_H

#include "SeggerSkip.h"

class BBMgr_Ship_With_Segger_Emfile : public BBMgr_SeggerSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Ship_With_Segger_Emfile(BB_SCHEME_CTOR_PARAMS);
};

#endif
