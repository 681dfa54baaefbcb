// Scheme 282 ("UBIFS Multiple Partition Style"): the UBI partitions of scheme 250 with the
// image's own erase-counter pages (one page per partition after the header block's first),
// image blocks written as they are, and every blank block given its erase-counter page. When
// the blank blocks run one past the logical blocks, logical block 0 takes the last one.
#ifndef BBMGR_UBIFSMPF_H
#define BBMGR_UBIFSMPF_H

#include "mpf/BBMgr_HUMAXUBI.h"

class BBMgr_UBIFSMPF : public BBMgr_HUMAXUBI {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_UBIFSMPF(BB_SCHEME_CTOR_PARAMS);

    virtual void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
    virtual bool BadBlocksReadNotify();
};

#endif
