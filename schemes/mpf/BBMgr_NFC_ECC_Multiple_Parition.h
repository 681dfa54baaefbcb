// Scheme 129: the generic sixteen partitions (scheme 116: only each partition's image blocks
// selected, the skip inside each) for chips behind a NAND flash controller, whose factory
// marks sit at spare units 0 and 53 (x8) or spare words 0 and 5 (x16). The pattern is always
// offered, and the algorithm fills the first pages of every bad block with zeros.
#ifndef BBMGR_NFC_ECC_MULTIPLE_PARITION_H
#define BBMGR_NFC_ECC_MULTIPLE_PARITION_H

#include "BBMgr_GenericMPF.h"

class BBMgr_NFC_ECC_Multiple_Parition : public BBMgr_GenericMPF {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_NFC_ECC_Multiple_Parition(BB_SCHEME_CTOR_PARAMS);

    int FillBadBlocksWithZeros() override;
};

#endif
