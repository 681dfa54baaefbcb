// Scheme 260 ("H4XX UBIFS Style"): the UBI partitions of scheme 250 with erase-counter pages
// that the image brings along: the header block holds one page for each partition, at every
// 2112 bytes after its first page.
#ifndef BBMGR_H4XX_UBIFS_H
#define BBMGR_H4XX_UBIFS_H

#include "mpf/BBMgr_HUMAXUBI.h"

class BBMgr_H4XX_UBIFS : public BBMgr_HUMAXUBI {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_H4XX_UBIFS(BB_SCHEME_CTOR_PARAMS);
};

#endif
