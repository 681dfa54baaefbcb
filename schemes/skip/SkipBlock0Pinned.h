// The skip with logical block 0 pinned to physical block 0 on every socket, the other logical
// blocks placed by the skip rule from block 0: the shape of schemes 228 and 254.
#ifndef SKIP_BLOCK0_PINNED_H
#define SKIP_BLOCK0_PINNED_H

#include "BBMgr_Skip.h"

class BBMgr_SkipBlock0Pinned : public BBMgr_Skip {
public:
    using BBMgr_Skip::BlockNumTranslate;
    // Logical block 0 to block 0; any other through the skip rule from startBlock. A place
    // past the device fails that socket alone (error 40 at the member's line only when no
    // socket is left).
    void BlockNumTranslate(u32 logical, u32* phys, u32 startBlock) override;
    ~BBMgr_SkipBlock0Pinned() override;

protected:
    // className names the member in its destructor's line; line and file in its error 40.
    BBMgr_SkipBlock0Pinned(BB_SCHEME_CTOR_PARAMS, const char* className, u16 line, const char* file);

private:
    const char* m_className;
    u16 m_skipEndLine;
    const char* m_srcFile;
};

#endif
