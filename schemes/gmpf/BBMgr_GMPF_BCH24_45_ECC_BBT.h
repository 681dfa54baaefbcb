// Scheme 304 "Generic MPF NFC BBT ECC": the controller-ECC table writer of a system whose
// controller codes the page itself (BCH-24), on 2048 + 64-byte pages: the table bytes from page
// byte 0, "Bbt0" or "1tbB" at 2059..2062 and the version at 2063; no code.
#ifndef BBMGR_GMPF_BCH24_45_ECC_BBT_H
#define BBMGR_GMPF_BCH24_45_ECC_BBT_H

#include "gmpf/GmpfEccBbt.h"

class BBMgr_GMPF_BCH24_45_ECC_BBT : public GmpfEccBbtMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_GMPF_BCH24_45_ECC_BBT(BB_SCHEME_CTOR_PARAMS);
};

#endif
