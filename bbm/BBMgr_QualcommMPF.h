// Scheme 26: the device is divided into up to 16 partitions given by settings; in each socket
// a partition's image blocks go onto that partition's good blocks, counted from its start, so
// that bad blocks never push data into the next one. Everything outside the partitions' image
// blocks is deselected in the host's block selection.
//
// The partitions, their maps and the mark pattern are the shared base of the sixteen-partition
// schemes (support/PartitionSkip.h); this class is that base with scheme 26's record and its
// pattern of one code per spare byte. Schemes that behave as scheme 26 and add to it derive
// from this class.
#ifndef BBMGR_QUALCOMM_MPF_H
#define BBMGR_QUALCOMM_MPF_H

#include "support/PartitionSkip.h"

class BBMgr_QualcommMPF : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_QualcommMPF(BB_SCHEME_CTOR_PARAMS);
};

#endif
