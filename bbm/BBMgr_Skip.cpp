// The plain skip scheme: every bad block of a socket pushes the rest of the image one block
// further on that socket.
#include "BBMgr_Skip.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "platform/ose.h"

namespace {
const char kSrcFile[] = "BBMgr_Skip.cpp";
const u16 LINE_SKIP_END = 209;
}

BadBlockMgr* BBMgr_Skip::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Skip::BBMgr_Skip(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
}

void BBMgr_Skip::BlockNumTranslate(u32 logical, u32* phys) { BlockNumTranslate(logical, phys, 0); }

void BBMgr_Skip::BlockNumTranslate(u32 logical, u32* phys, u32 startBlock)
{
    SkipRuleApply(logical, phys, startBlock);
    // A socket out of the job, or one whose bad blocks leave the block no room, must not end
    // the operation for the others.
    SkipPastEndCheck(logical, phys, LINE_SKIP_END, kSrcFile);
}

u32 BBMgr_Skip::NumBlocksProgGet() { return SkipBlocksCount(); }

u32 BBMgr_Skip::NumBlocksReadGet() { return NumBlocksProgGet(); }

BBMgr_Skip::~BBMgr_Skip() { ose::dbgprintf("BBMgr_Skip: dtor\n"); }

BB_SCHEME_REGISTER(1, "Skip Bad Blocks", BBMgr_Skip, BBMgr_Skip);
