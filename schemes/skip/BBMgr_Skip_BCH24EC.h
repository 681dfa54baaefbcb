// Scheme "Skip BCH24-EC": the plain skip under an ID of its own.
#ifndef BBMGR_SKIP_BCH24EC_H
#define BBMGR_SKIP_BCH24EC_H

#include "BBMgr_Skip.h"

class BBMgr_Skip_BCH24EC : public BBMgr_Skip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_BCH24EC(BB_SCHEME_CTOR_PARAMS);
    ~BBMgr_Skip_BCH24EC() override;
};

#endif
