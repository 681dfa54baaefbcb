// Scheme "Techsonic Mode5 style": the Mode4 layout with its own signature, a 16-bit count,
// and the table block selected with the host before the job starts.
#ifndef BBMGR_MODE5_H
#define BBMGR_MODE5_H

#include "BBMgr_MODE4.h"

class BBMgr_MODE5 : public BBMgr_MODE4 {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MODE5(BB_SCHEME_CTOR_PARAMS);

    static const char* m_spec_func_offset;
};

#endif
