// Scheme 252 "Generic MPF NFC IMX25 BBT": the relocating partition frame for the same
// controller page as scheme 220 (four 528-byte chunks with the Reed-Solomon code over GF(2^9)),
// with a table partition always kept at the device's end. Its last four blocks are the table's:
// logical blocks End .. End - 3, each moved down past the socket's bad blocks at the device's
// end (at most four blocks from its place). Page 0 of the last two carries the socket's main
// and mirror table, their other pages erased bytes; the two below carry the image. The upper two
// are programmed and verified ahead of the image, whatever its length, and the scheme's traces
// go to the debug print.
//
//   page bytes 0..511       table bytes 0..511        528..1039  table bytes 512..1023
//              512..516     "Bbt0" or "1tbB", 0x01    517, 518   0xFF
//              519..527     parity of chunk 0         1047..1055 parity of chunk 1, when the
//                                                                table reaches it
#ifndef BBMGR_GMPF_NFC_IMX25_BBT_H
#define BBMGR_GMPF_NFC_IMX25_BBT_H

#include "mpf/MpfFrame.h"

class BBMgr_GMPF_NFC_IMX25_BBT : public MpfFrameMgr {
public:
    enum {
        TABLE_BLOCKS = 4,      // the table partition's blocks written from its End down
        TABLE_SHIFT_MAX = 4,   // how far a table block may move down from its place
        TABLE_PAGE_BLOCKS = 2, // the last two of them hold the table pages
        CHUNK_BYTES = 528,
        PAGE_BYTES = 4 * CHUNK_BYTES,
        TABLE_BLOCKS_MAX = 4096
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_GMPF_NFC_IMX25_BBT(BB_SCHEME_CTOR_PARAMS);

    // Page 0 of the last two blocks: the table pages; their other pages erased bytes.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // The partitions' maps, then the four table blocks of each socket.
    void MapBlocks() override;
    // The two table-page blocks, main then mirror, each moved with its socket's map.
    u32 GetNumBlocksPreProg() override;

    // The nine parity bytes of page[offset .. offset + 518] into out[0 .. 8].
    void ComputeNFC_ECC_IMX25(const u8* page, u8* out, u32 offset);

protected:
    void FrameSettingsRead() override;
    bool TableKept() override { return true; }
    u32 TableSelectCount(u32 slot) override;
    const char* LengthExceedsText() override;
    void TablePageFitCheck() override;
    void FrameMarksBuild() override;
    // The table partition's only socket check here is the partitions' own; its room for the
    // four table blocks is the map's.
    bool InPlaceCheck(u32 dut, u32 slot, u32 bad) override;
    // No listings after the maps.
    void MapsList() override {}
    const char* SearchName() override { return "GMPF_NFC_BBT_ECC"; }

private:
    // DUT d's four table blocks from the device's last block down; false when a rejection
    // found no socket left.
    bool TableBlocksMap(u32 dut);
    bool TableRoomReject(u32 dut, u32 slot);
};

#endif
