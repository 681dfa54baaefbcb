// Scheme 105: the sixteen settings-defined partitions skipped per partition, with the older
// selection rule: a used sixteenth partition keeps the blocks after its image data selected,
// and the selection is never committed (the host applies it as it takes changes). Its mark
// pattern holds the first and the sixth spare unit.
//
// The blocks that rule keeps selected have no place past the last partition's End, nor on a
// socket whose bad blocks push them past it: erased ones are left out with one event-log line;
// image data past the End ends the operation with error 41, and data a socket's bad blocks
// push out fails that socket alone.
#ifndef BBMGR_MARVELL_H
#define BBMGR_MARVELL_H

#include "support/PartitionSkip.h"

class BBMgr_Marvell : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Marvell(BB_SCHEME_CTOR_PARAMS);

    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
};

#endif
