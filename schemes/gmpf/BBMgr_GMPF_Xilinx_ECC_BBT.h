// Scheme 289 "Generic MPF NFC BBT ECC": the controller-ECC table writer of a Xilinx system, on
// 2048 + 64-byte pages: the table bytes from page byte 0, "Bbt0" or "1tbB" at 2056..2059, the
// version at 2060 and two erased bytes, and the code of each 512-byte sector j (Compute512_Xil)
// at 2100 + 3j.
#ifndef BBMGR_GMPF_XILINX_ECC_BBT_H
#define BBMGR_GMPF_XILINX_ECC_BBT_H

#include "gmpf/GmpfEccBbt.h"

class BBMgr_GMPF_Xilinx_ECC_BBT : public GmpfEccBbtMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_GMPF_Xilinx_ECC_BBT(BB_SCHEME_CTOR_PARAMS);

protected:
    void TableCodeStore(u32 dut, u8* page) override;
};

#endif
