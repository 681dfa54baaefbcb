// Scheme 281: a whole-device image in raw pages for a flash an i.MX28 boots from. Sixteen
// settings-defined partitions, each socket's bad blocks skipped inside a partition except in
// the first (and in the second when the DBBT is built), where a bad block sits its block out.
// The blocks below the firmware start are the boot area: the FCB copies come from the image
// and block 0 page 0 is checked (checksum and per-byte parity), the blocks after them take
// each socket's DBBT header page (page 0) and list page (page 4), built from a template page
// of the image. Optionally page 0 of the chip-ID block gets a 32-byte signature per socket.
// Every page the scheme builds carries the BCH-8 chunk codes of the raw page layout: 10
// metadata bytes, then per 512-byte chunk its data and 13 code bytes. At power up a chip that
// already carries a DBBT gives its bad blocks from there instead of from the makers' marks.
#ifndef BBMGR_GMPF_NFC_IMX28_BBT_H
#define BBMGR_GMPF_NFC_IMX28_BBT_H

#include "support/PartitionSkip.h"

class BBMgr_GMPF_NFC_IMX28_BBT : public PartitionSkipMgr {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_GMPF_NFC_IMX28_BBT(BB_SCHEME_CTOR_PARAMS);
    ~BBMgr_GMPF_NFC_IMX28_BBT() override;

    enum {
        PARTITIONS = 16,
        SIGNATURE_BYTES = 32,
        METADATA_BYTES = 10,
        CHUNK_BYTES = 512,
        CHUNK_ECC_BYTES = 13,
        CHUNK_STRIDE = CHUNK_BYTES + CHUNK_ECC_BYTES,
        // The FCB of block 0 page 0: its checksum, the block it covers and a parity byte per
        // FCB byte behind it.
        FCB_AT = 12,
        FCB_BYTES = 512,
        FCB_SUMMED_AT = 16,
        FCB_PARITY_AT = FCB_AT + FCB_BYTES,
        // The DBBT header page.
        DBBT_CHECKSUM_AT = 10,
        DBBT_FINGERPRINT_AT = 14,
        DBBT_SUMMED_BYTES = 508,
        DBBT_COUNT_AT = 22,
        DBBT_PAGES_AT = 26,
        DBBT_HEADER_PAGE = 0,
        // The DBBT list page: its count and the u32 entries behind it, all in chunk 0.
        DBBT_LIST_PAGE = 4,
        LIST_COUNT_AT = 14,
        LIST_ENTRIES_AT = 18,
        LIST_MAX_ENTRIES = (METADATA_BYTES + CHUNK_BYTES - LIST_ENTRIES_AT) / 4,
        TABLE_PAGES = 25, // DBBT candidate pages read back at power up
        MSG_BUF_BYTES = 100
    };

    void Initialize() override;
    using BBMgr_Skip::BlockNumTranslate;
    // The socket's map; a logical block past the device is error 552 "Wrong Block # Passed In".
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    // The boot area's FCB check, DBBT pages and bad blocks, and the chip-ID page.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // The base's check, then the maps, the DBBT pages and the listings.
    bool BadBlocksReadNotify() override;
    void MapBlocks() override;
    bool HasSpecialBBmark() override { return true; }
    u16* GetSpecialBBmark() override { return m_SpecialBBmark_p; }
    u32 GetNumBlocksPreProg() override { return 0; }
    bool BBMDisturbBlankCheck() override { return true; }
    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_InitialHandleBBMark() override;
    bool BB_TableQueryPage(int index, int& block, int& page) override;
    bool BB_TableAnalyzeResult(int index, u16** pages) override;
    int BB_TableGetNumPages() override { return TABLE_PAGES; }
    bool BB_GetBadBlockInfo(u8* info) override;

    // Builds DUT d's DBBT header and list pages (nothing when the DBBT is not built).
    void CreateDBBTPage();
    // The complemented 32-bit sum of `count` page bytes from `first`, little-endian into out.
    void ComputeCheckSum_IMX28(const u8* page, u8* out, u32 first, u32 count);
    void PrintPartitionTable(u32 dut, u32 partition);
    void PrintMappedBlocks(u32 dut);
    // BBTable_Flexmemcpy with this scheme's error: a width other than 0, 8 or 16 is 553
    // "Flexmemcpy Error\n".
    void Flexmemcpy(u8* dst, u8* src, u32 count, u8 width);
    // Exchanges the bytes of each 16-bit pair over n bytes.
    void SwapEndianBuff(u8* buffer, u32 n);
    // The code the DBBT header's last chunk must have: that of a chunk of zeros but for the
    // erased mark byte (page byte m_page_size) where it lies in that chunk.
    void DbbtLastChunkCode(u8* code);
    // The chunk codes of a raw page: chunk 0 covers the metadata bytes too.
    void BCH_8bits_m13(u8* page);
    // The parity byte of an FCB byte.
    static u8 FcbParity(u8 d);

    // Built pages (null before Initialize).
    const u8* DbbtHeaderPage(u32 dut) const { return dut < BB_MAX_DUTS ? m_dbbt_hdr_p[dut] : nullptr; }
    const u8* DbbtListPage(u32 dut) const { return dut < BB_MAX_DUTS ? m_dbbt_list_p[dut] : nullptr; }

    // Settings.
    u32 m_dbg_level;
    u32 m_fw_start_blk;
    u32 m_dbbt_create;
    u32 m_fcb_copies;
    u32 m_dbbt_copies;
    u32 m_dbbt_last_part;
    u32 m_dbbt_last_blk;
    u32 m_chipid_prog;
    u32 m_chipid_blk;
    u8 m_chipid_sig[SIGNATURE_BYTES];
    u32 m_num_parts;

    u8* m_page_buf_p[BB_MAX_DUTS];  // read-back and chip-ID page buffer
    u8* m_dbbt_hdr_p[BB_MAX_DUTS];  // DBBT header page
    u8* m_dbbt_list_p[BB_MAX_DUTS]; // DBBT list page
    u8* m_dbbt_tmpl_p;              // the image's template page
    u8* m_dbbt_bbinfo_p;            // per block, bit d: DUT d's DBBT lists it
    u32 m_dbbt_cnt[BB_MAX_DUTS];    // the bad-block count of DUT d's DBBT header
    u8 m_dbbt_seen;                 // bit d: a DBBT header was found on DUT d
    u8 m_dbbt_listed;               // bit d: DUT d's DBBT list page was taken over
    u8 m_dbbt_rejected;             // bit d: DUT d's DBBT could not be taken over
    s32 m_dbbt_found;               // -1 before any DBBT header is found
    // Block 0 page 0 passed the FCB checksum since the last bad-block read; the chip-ID page
    // is built only in a pass that sent it first.
    u32 programming;
    u32 once; // the chip-ID pages built; 0 lets the one-time DBBT line through
    char m_msg_buf[MSG_BUF_BYTES];

protected:
    void PartitionSettingsRead() override;
    void SelectionSet() override;
    bool PlaceRequired(u32 logical) override;

private:
    // The one-line event-log post, from debug level `level` (0: always).
    void Post(u32 level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void* MemGet(u32 bytes, u16 line);
    void SpecialMarkBuild();
    void TemplateLoad();
    void FcbCheck(u32 block, u32 page, const u8* bytes);
    void ChipIdPagesBuild(u32 block, u32 page, const ImagePageInfo& info);
    // Whether partition j keeps its blocks in place (bad ones sit out) rather than skipping.
    bool PartitionKeeps(u32 j) const;
    // DUT d's bad blocks at or below the DBBT's last block.
    u32 DbbtEntries(u32 dut);
    bool DbbtListTake(u32 dut, int index, const u8* page);
};

#endif
