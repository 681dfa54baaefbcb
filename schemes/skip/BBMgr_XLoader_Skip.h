// Scheme 114: the image placed exactly as scheme 116 places it (the sixteen partitions, only
// their image blocks selected, the skip inside each), under an ID of its own for the jobs
// that name it.
#ifndef BBMGR_XLOADER_SKIP_H
#define BBMGR_XLOADER_SKIP_H

#include "BBMgr_GenericMPF.h"

class BBMgr_XLoader_Skip : public BBMgr_GenericMPF {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_XLoader_Skip(BB_SCHEME_CTOR_PARAMS);
};

#endif
