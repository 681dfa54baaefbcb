// Scheme 237: sixteen settings-defined partitions skipped per partition, only their image
// blocks and block 0 programmed. Each socket's block 0 begins with two record pages that the
// scheme builds: the list of the socket's bad blocks with its CRC (pages 0, 1 and 2) and a
// status record (page 3), each sector of both carrying its BCH-8 check bytes in the spare
// area.
#ifndef BBMGR_SKIP_MPF_BTSS_H
#define BBMGR_SKIP_MPF_BTSS_H

#include "support/PartitionSkip.h"

class BBMgr_MPF_BTTS : public PartitionSkipMgr, protected PartitionHooks {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MPF_BTTS(BB_SCHEME_CTOR_PARAMS);

    // The partitions (one of them at block 0, where the records go), the selection with
    // block 0, the maps and the work space the record pages are built in.
    void Initialize() override;
    // The record pages on block 0's first four pages, otherwise the image. The image's bytes
    // under the records must be erased (error 41 when they hold data).
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    // The maps when the base check passed, then every socket's record pages, whatever it said.
    bool BadBlocksReadNotify() override;

    enum {
        RECORD_PAGES_WORK = 8,         // a list and a status page per socket
        WORK_SPACE_MIN = 0x4200,       // eight pages of 2112 bytes
        MAIN_BYTES_NEEDED = 2048,
        SPARE_BYTES_NEEDED = 60,       // four sectors' checks reach spare byte 58
        STATUS_CRC_AT = 2020
    };

    // DUT d's list and status pages in the work space (null before Initialize).
    const u8* ListPage(u32 dut) const;
    const u8* StatusPage(u32 dut) const;

protected:
    using PartitionSkipMgr::PartitionSettingsRead;
    // The partitions' settings with each one's attribute, then the check for a partition at
    // block 0.
    void PartitionSettingsRead() override;
    void PartitionSettingsRead(u32 partition, int number) override;
    bool PartitionCheck(u32 dut, u32 partition, u32 bad) override;

    void RecordPagesBuild();
    void ListPageBuild(u32 dut, u8* page);
    void StatusPageBuild(u32 dut, u8* page);
    void SectorChecksWrite(u8* page);

    u32 m_main_bytes, m_spare_bytes, m_page_bytes, m_block_bytes;
    u32 m_dwPartitionAttribute[MPF_MAX_PARTITIONS]; // read and kept; nothing depends on it
    u8* m_pWorkSpace;
    u32 m_WorkSpaceSize;
};

#endif
