// Scheme 114: the generic multiple-partition layout under the X-Loader's ID.
#include "skip/BBMgr_XLoader_Skip.h"

#include "support/SchemeSupport.h"

BadBlockMgr* BBMgr_XLoader_Skip::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_XLoader_Skip(BB_SCHEME_ARGS(p), 0);
}

BBMgr_XLoader_Skip::BBMgr_XLoader_Skip(BB_SCHEME_CTOR_PARAMS) : BBMgr_GenericMPF(BB_SCHEME_CTOR_ARGS) {}

BB_SCHEME_REGISTER(114, "X-Loader Skip", BBMgr_XLoader_Skip, BBMgr_XLoader_Skip);
