// Scheme 291 "Generic MPF NFC BBT ECC": the controller-ECC table writer of an MPC8313 system. The
// table page has the layout of a 528-byte page: the table bytes from page byte 0, the code of
// page bytes 0..511 (Compute512_MPC8313) at 518..520, "Bbt0" or "1tbB" at 523..526 and the
// version at 527. On larger pages only sector 0's code is stored: the codes of further sectors
// would go over the signature and version.
#ifndef BBMGR_GMPF_MPC8313_ECC_BBT_H
#define BBMGR_GMPF_MPC8313_ECC_BBT_H

#include "gmpf/GmpfEccBbt.h"

class BBMgr_GMPF_MPC8313_ECC_BBT : public GmpfEccBbtMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_GMPF_MPC8313_ECC_BBT(BB_SCHEME_CTOR_PARAMS);

protected:
    void TableCodeStore(u32 dut, u8* page) override;
};

#endif
