// Logical block 0 pinned to block 0, the rest skipped.
#include "SkipBlock0Pinned.h"

#include "support/SchemeSupport.h"

BBMgr_SkipBlock0Pinned::BBMgr_SkipBlock0Pinned(BB_SCHEME_CTOR_PARAMS, const char* className, u16 line,
                                               const char* file)
    : BBMgr_Skip(BB_SCHEME_CTOR_ARGS), m_className(className), m_skipEndLine(line), m_srcFile(file)
{
}

BBMgr_SkipBlock0Pinned::~BBMgr_SkipBlock0Pinned() { ose::dbgprintf("%s: dtor\n", m_className); }

void BBMgr_SkipBlock0Pinned::BlockNumTranslate(u32 logical, u32* phys, u32 startBlock)
{
    if (logical == 0) {
        for (int d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = 0;
        return;
    }
    SkipRuleApply(logical, phys, startBlock);
    SkipPastEndCheck(logical, phys, m_skipEndLine, m_srcFile);
}
