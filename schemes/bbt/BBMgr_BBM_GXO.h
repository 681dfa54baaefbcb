// Scheme 300: sixteen settings-defined partitions skipped per partition and tagged with
// two-letter IDs. The "BM" partition holds each socket's table page: a header, a bad-block
// table of one byte per block and a substitute table of two bytes per block, little-endian,
// with byte sums and a Hamming code per sector in the spare area. From the "OS" partition up
// to the substitute area (the partition after "OR") bad blocks are not skipped but replaced
// one for one by good blocks of the substitute area. The two blocks from the start of the
// partition after "BM" must be good.
#ifndef BBMGR_BBM_GXO_H
#define BBMGR_BBM_GXO_H

#include "support/PartitionSkip.h"

class BBMgr_BBM_GXO : public PartitionSkipMgr, protected PartitionHooks {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_BBM_GXO(BB_SCHEME_CTOR_PARAMS);
    ~BBMgr_BBM_GXO() override;

    // The partitions with their IDs and the tagged slots (each one there, or error 553), the
    // selection, the maps and the table pages.
    void Initialize() override;
    // The table page on page 0 of each block of the "BM" partition, nothing on its other
    // pages (the image's bytes there must be erased: error 41 otherwise); the image elsewhere.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // The base check, the blocks after "BM", the maps when the base passed, then every socket's
    // tables, substitutes and table page, whatever the base said.
    bool BadBlocksReadNotify() override;

    enum {
        TABLE_BLOCKS = 340, // blocks 0 .. 339 have table entries
        BBT_AT = 32,
        SBT_AT = BBT_AT + TABLE_BLOCKS,
        TABLES_END = SBT_AT + 2 * TABLE_BLOCKS, // 1052
        ID_BM = 0x4D42,
        ID_OS = 0x534F,
        ID_OR = 0x524F
    };

    // DUT d's table page (null before Initialize).
    const u8* TablePage(u32 dut) const { return dut < BB_MAX_DUTS ? m_BbtPage_p[dut] : nullptr; }

protected:
    using PartitionSkipMgr::PartitionSettingsRead;
    void PartitionSettingsRead(u32 partition, int number) override;
    bool PartitionCheck(u32 dut, u32 partition, u32 bad) override;
    void PartitionSettingsRead() override;

    // The tagged slots; a missing one, "BM" in the last slot or "OR" with no used slot after
    // it is error 553.
    void TaggedSlotsFind();
    // The sockets on which one of the two blocks from the partition after "BM" is bad fail;
    // false when no socket was left.
    bool CheckIPLIsBad();
    // Tables and substitutes of every socket, and the map of the substituted range; false
    // when a failure report found no socket left.
    bool MakeBBTSBTAndMap();
    bool SubstitutesMake(u32 dut);
    void GenBBTPage();
    static u32 CalcCS(const u8* bytes, u32 count);

    u32 m_dwPartitionID[MPF_MAX_PARTITIONS];
    u8* m_BbtPage_p[BB_MAX_DUTS];
    u8* m_Bbt_p[BB_MAX_DUTS];
    u16* m_Sbt_p[BB_MAX_DUTS]; // the substitute table as numbers, stored into the page at SBT_AT
    u16 m_Sbt[BB_MAX_DUTS][TABLE_BLOCKS];
    s32 m_BmPartition, m_IplPartition, m_OsPartition, m_SbtPartition;
};

#endif
