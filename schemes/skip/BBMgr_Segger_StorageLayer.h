// Scheme "Skip with Segger StorageLayer": the emFile skip layout, with one 3-byte Hamming code
// per 256 bytes in the spare area of every page of the image's first block, placed as
// emFile's storage layer reads them.
#ifndef BBMGR_SEGGER_STORAGE_LAYER_H
#define BBMGR_SEGGER_STORAGE_LAYER_H

#include "SeggerSkip.h"

class BBMgr_Segger_StorageLayer : public BBMgr_SeggerSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Segger_StorageLayer(BB_SCHEME_CTOR_PARAMS);

    // The image's page (data[0]) with the codes of its eight sectors in its spare area, in
    // the first page buffer, which data[0..3] then name. Returns 0.
    int CaculateEccAndStore(u8** data);

protected:
    void SectorCodesInsert(u8** data) override { CaculateEccAndStore(data); }
};

// The 24-bit code of a 256-byte sector: ~CP5..~CP0, 0, 0 | ~LP15..~LP8 | ~LP7 ~LP6 ~LP5 ~LP4
// ~LP2 ~LP3 ~LP0 ~LP1, the line parities of the sector read as big-endian 32-bit words.
u32 FS__ECC256_Calc(const u8* sector);
// The code's bytes as the storage layer stores them: bits 15-8, bits 7-0, then bits 23-16
// with bits 1 and 0 set.
void FS__ECC256_Store(u8* at, u32 ecc);

#endif
