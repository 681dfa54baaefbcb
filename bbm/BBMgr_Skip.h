// Scheme "Skip Bad Blocks" and base of the skip lineage: on each socket, logical block n
// goes to the n-th block that is not in that socket's bad-block list.
#ifndef BBMGR_SKIP_H
#define BBMGR_SKIP_H

#include "BadBlockMgr.h"

class BBMgr_Skip : public BadBlockMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip(BB_SCHEME_CTOR_PARAMS);

    // Counts from block 0 through the object's own three-argument form.
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    ~BBMgr_Skip() override;

    // The skip rule counted from startBlock; a logical block below it maps to itself.
    virtual void BlockNumTranslate(u32 logical, u32* phys, u32 startBlock);
};

#endif
