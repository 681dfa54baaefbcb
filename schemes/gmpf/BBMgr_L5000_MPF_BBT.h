// Scheme 117: sixteen settings-defined partitions skipped per partition, with the device's
// last block as a table block: its page 0 a signature page the same on every socket, its page
// 1 the socket's bad-block page (a status byte per block), both with a seven-byte BCH-4 code
// behind each 519-byte chunk and one over the spare bytes. A socket with four bad blocks in a
// row, too few good blocks in a partition or no good block among the last four fails alone.
#ifndef BBMGR_L5000_MPF_BBT_H
#define BBMGR_L5000_MPF_BBT_H

#include "support/PartitionSkip.h"

class BBMgr_L5000_MPF_BBT : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_L5000_MPF_BBT(BB_SCHEME_CTOR_PARAMS);
    ~BBMgr_L5000_MPF_BBT() override;

    enum {
        TABLE_MAIN_BYTES = 2048,
        TABLE_SPARE_BYTES = 64,
        TABLE_MAX_BLOCKS = 1024, // the status bytes of blocks 0 .. 1023 fill the four chunks
        CHUNK_STRIDE = 519,      // 512 data bytes and their 7 code bytes
        SPARE_CODED_FIRST = 2076,
        SPARE_CODED_BYTES = 29,  // 2076 .. 2104, coded at 2105 .. 2111
        STATUS_BAD = 0x3F
    };

    // The layout check, the table pages, the partitions, the selection with the table block,
    // the maps and the mark pattern.
    void Initialize() override;
    // The table block's pages 0 and 1; the image otherwise.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // The base check, four bad blocks in a row, then the maps.
    bool BadBlocksReadNotify() override;
    // The partitions' maps, then each socket's bad-block page and its table block.
    void MapBlocks() override;

    // The signature page and DUT d's bad-block page (null before Initialize).
    const u8* SignaturePage() const { return m_sig_page_p; }
    const u8* BadBlockPage(u32 dut) const { return dut < BB_MAX_DUTS ? m_bb_page_p[dut] : nullptr; }

    // The seven code bytes of `length` bytes.
    static void CalculateECC(u8* ecc, const u8* data, u32 length);
    // The four chunk codes and the spare code of a table page.
    static void MakeSpare(u8* page);
    // Exchanges the bytes of each 16-bit pair over n bytes.
    void SwapEndianBuff(u8* buffer, u32 n);

protected:
    void SignaturePageBuild();
    void BadBlockPageBuild(u32 dut);
    // DUT d's table block: the highest good block among the last four, checked against the
    // places of the image blocks. False when a rejection found no socket left.
    bool TableBlockMap(u32 dut);

    u8* m_sig_page_p;
    u8* m_bb_page_p[BB_MAX_DUTS];
};

#endif
