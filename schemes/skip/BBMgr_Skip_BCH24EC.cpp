// The plain skip under the BCH24-EC name; the target's own ECC is in the image.
#include "BBMgr_Skip_BCH24EC.h"

#include "support/SchemeSupport.h"

BadBlockMgr* BBMgr_Skip_BCH24EC::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_BCH24EC(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Skip_BCH24EC::BBMgr_Skip_BCH24EC(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS) {}

BBMgr_Skip_BCH24EC::~BBMgr_Skip_BCH24EC() { ose::dbgprintf("BBMgr_Skip_BCH24EC: dtor\n"); }

BB_SCHEME_REGISTER(251, "Skip BCH24-EC", BBMgr_Skip_BCH24EC, BBMgr_Skip_BCH24EC);
