// Scheme 220 "Generic MPF NFC BBT ECC": the relocating partition frame for a controller that
// stores each 2048-byte page as four 528-byte chunks (512 main bytes, then the sub-page's 16
// spare bytes) protected by the Reed-Solomon code over GF(2^9) (mpf/NfcRsEcc.h). With "BBT
// Enabled" 0 (or absent) the last used partition is the table partition and the scheme writes
// each socket's tables; any other value leaves page 0 of the last two blocks to the image.
// Either way a device that carries a main table gives its bad blocks from it.
//
//   page bytes 528c + 0 .. 528c + 511    table bytes 512c .. 512c + 511, c = 0..3
//              512..516                  "Bbt0" (last block) or "1tbB" (the one before), 0x01
//              517, 518 (and 528c + 512 .. 528c + 518 of the other chunks)   0xFF
//              528c + 519 .. 528c + 527  the chunk's nine parity bytes
#ifndef BBMGR_GMPF_NFC_IMX35_BBT_H
#define BBMGR_GMPF_NFC_IMX35_BBT_H

#include "mpf/MpfFrame.h"

class BBMgr_GMPF_NFC_IMX35_BBT : public MpfFrameMgr {
public:
    enum {
        CHUNKS = 4,
        CHUNK_BYTES = 528,
        PAGE_BYTES = CHUNKS * CHUNK_BYTES, // the controller's page: 2048 + 64 bytes
        TABLE_BLOCKS_MAX = 4 * CHUNKS * 512
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_GMPF_NFC_IMX35_BBT(BB_SCHEME_CTOR_PARAMS);

    // The nine parity bytes of data[offset .. offset + 518] into out[0 .. 8].
    static void ComputeNFC_ECC_IMX35(const u8* data, u8* out, u32 offset);

    // Page bytes 512..527 of an unmarked main (or mirror) copy: signature, version, two
    // erased bytes and the parity of a chunk 0 whose table bytes are all 0xFF.
    static const u8 HEAD_MAIN[16];
    static const u8 HEAD_MIRROR[16];
    // The code's check before it is trusted with a table: the parity of that chunk 0 computed
    // again into computed[0 .. 8]; the index of the first byte that differs from the stored
    // one, or 9 when they agree.
    static u32 TableCodeCheck(bool main, u8* computed);

    u32 m_BBTEnabled; // "BBT Enabled": 0 the table partition is kept, 1 not

protected:
    void FrameSettingsRead() override;
    bool TableKept() override;
    void TablePageFitCheck() override;
    // The code's check on an unmarked chunk 0, then the parity of the four chunks over the
    // table's own byte order; a 16-bit device gets the page exchanged afterwards.
    void TableCodeStore(u32 dut, u8* page) override;
    void MappedBlockPrint(u32 dut, u32 block, u32 place) override;
    const char* SearchName() override;
    // At the default level the table block is left as it is; from level 2 it is erased and
    // programmed.
    void OwnTableBlockMarked(u32 dut, u32 block, int index, u32 offset) override;
};

#endif
