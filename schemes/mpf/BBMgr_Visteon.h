// Scheme 265: the settings-defined partition skip over 256 partitions instead of sixteen
// ("QMP Partition 1 Start" .. "QMP Partition 256 Length", all required), with the selection,
// the maps and the mark pattern of one code per spare byte of scheme 154.
#ifndef BBMGR_VISTEON_H
#define BBMGR_VISTEON_H

#include "support/PartitionSkip.h"

class BBMgr_Visteon : public PartitionSkipMgr {
public:
    enum { VISTEON_PARTITIONS = 256 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Visteon(BB_SCHEME_CTOR_PARAMS);

protected:
    // For the schemes that keep the 256 partitions with rules of their own.
    BBMgr_Visteon(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant, const PARTITION_MARKS& marks);
};

#endif
