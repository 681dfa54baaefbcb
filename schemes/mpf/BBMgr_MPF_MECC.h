// Scheme 234 "MPF MECC": the relocating partition frame with its table partition. With "BBT
// Enabled" 0 (or absent) the last used partition is the table partition: page 0 of the
// device's last block carries each socket's main bad-block table ("Bbt0"), page 0 of the block
// before its mirror ("1tbB"), both in 528-byte sectors with the four-byte code of each sector's
// table bytes (ComputeECC_V1); any other value keeps no table partition. Either way a device
// that carries a main table gives its bad blocks from it.
//
//   page bytes 0..511      table bytes 0..511 (blocks 0..2047)
//              512..516    "Bbt0" or "1tbB", version 0x01
//              519..522    ComputeECC_V1 of bytes 0..511
//              528..1039   table bytes 512..1023 (blocks 2048..4095)
//              1047..1050  ComputeECC_V1 of bytes 528..1039
//   every other byte 0xFF
#ifndef BBMGR_MPF_MECC_H
#define BBMGR_MPF_MECC_H

#include "mpf/MpfFrame.h"

class BBMgr_MPF_MECC : public MpfFrameMgr {
public:
    enum {
        CODE0_AT = 519,   // the code of page bytes 0..511
        CODE1_AT = 1047,  // the code of page bytes 528..1039
        SECTOR1_AT = 528,
        PAGE_BYTES_MIN = 1056, // the page bytes the table page fills
        TABLE_BLOCKS_MAX = 4096
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MPF_MECC(BB_SCHEME_CTOR_PARAMS);

    u32 m_BBTEnabled; // "BBT Enabled": 0 the table partition is kept, 1 not

protected:
    void FrameSettingsRead() override;
    bool TableKept() override;
    void TableCodeStore(u32 dut, u8* page) override;
    void TablePageFitCheck() override;
};

#endif
