// Scheme 257 "MPF IECC": the relocating partition frame without a table, every used partition a
// data partition, and the device's on-chip ECC expected for every block from "Internal ECC
// Starting Block #" on.
#ifndef BBMGR_MPF_IECC_H
#define BBMGR_MPF_IECC_H

#include "mpf/MpfFrame.h"

class BBMgr_MPF_IECC : public MpfFrameMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MPF_IECC(BB_SCHEME_CTOR_PARAMS);

    // 15 (every DUT) from the starting block on, else 0.
    int QueryExpOnChipECCState(int block) override;

    u32 m_IntEccStartBlock; // the first block read and written with the on-chip ECC

protected:
    void FrameSettingsRead() override;
};

#endif
