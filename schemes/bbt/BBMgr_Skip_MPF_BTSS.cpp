// Scheme 237: settings-defined partitions with the block-0 bad-block record.
#include "bbt/BBMgr_Skip_MPF_BTSS.h"

#include "bbt/Bch8Checks.h"
#include "bbt/RecordCrc16.h"
#include "support/ByteOrder.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_Skip_MPF_BTSS.cpp";

const PARTITION_VARIANT kBtss = {
    "BBMgr_MPF_BTTS",
    "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 1,
    nullptr, false,                 // all sixteen partitions
    nullptr,                        // no data offset
    PARTITION_VARIANT::END_ON_DEVICE,
    false,                          // Start and Length are checked when the blocks are selected
    false,                          // the partitions come in any order
    PARTITION_VARIANT::SELECT_EXACT,
    PARTITION_SHORT_DUT,
    kSrcFile, kSrcFile,
    {0, 0, 0, 0, __LINE__, __LINE__, __LINE__, __LINE__, __LINE__, __LINE__, __LINE__, __LINE__},
};

const PARTITION_MARKS kBtssMarks = MarksNone();

const u8 kListMagic[4] = {0xBA, 0xDD, 0xB1, 0x0C};
const u8 kStatusMagic[4] = {'S', 'T', 'A', 'T'};
const u8 kStatusFlags[4] = {0x00, 0x01, 0x00, 0x01};

const u32 SECTOR_BYTES = 512;
const u32 SECTORS = 4;
const u32 CHECKS_AT = 4;    // spare byte of sector 0's check bytes
const u32 CHECKS_STEP = 14; // spare bytes from one sector's checks to the next
const u32 STATUS_ZEROS_AT = 1266;
const u32 STATUS_ZEROS = 4;
const u32 STATUS_PAGE = 3;  // pages 0 .. 2 hold the list
const u32 RECORD_PAGES = 4;

} // namespace

BadBlockMgr* BBMgr_MPF_BTTS::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MPF_BTTS(BB_SCHEME_ARGS(p), 0);
}

BBMgr_MPF_BTTS::BBMgr_MPF_BTTS(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kBtss, kBtssMarks)
{
    m_main_bytes = m_dev_word_size * m_page_size;
    m_spare_bytes = m_dev_word_size * m_spare_sz;
    m_page_bytes = m_main_bytes + m_spare_bytes;
    m_block_bytes = m_pages_per_blk * m_page_bytes;
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++)
        m_dwPartitionAttribute[i] = 0;
    m_pWorkSpace = nullptr;
    m_WorkSpaceSize = 0;
}

void BBMgr_MPF_BTTS::Initialize()
{
    BadBlockMgr::Initialize();
    // The records are laid out for four 512-byte sectors with their checks in the spare area.
    if (m_main_bytes != MAIN_BYTES_NEEDED || m_spare_bytes < SPARE_BYTES_NEEDED || m_pages_per_blk < RECORD_PAGES)
        LayoutRefuse(__LINE__, kSrcFile,
                     "Skip MPF BTSS needs pages of 2048 main and at least 60 spare bytes, 4 or more per block");
    PartitionSettingsRead();
    SelectionSet();
    // Block 0 holds the records whatever the partitions' image blocks are.
    BlockRangeSelect(0, 1);
    m_api_p->SectorSelectCommit();
    BlockMapsGet();

    void* area = nullptr;
    m_WorkSpaceSize = m_api_p->WorkSpaceGet(&area);
    if (!area || m_WorkSpaceSize < WORK_SPACE_MIN || m_WorkSpaceSize < RECORD_PAGES_WORK * m_page_bytes)
        m_api_p->ExceptionRaise(ERR_WORK_SPACE, __LINE__, kSrcFile, "Work Space not large enough, check Database !!!");
    m_pWorkSpace = static_cast<u8*>(area);
}

void BBMgr_MPF_BTTS::PartitionSettingsRead()
{
    PartitionRules::SettingsRead(*this, kBtss, Tables(), 0, this);
    // Block 0 goes through the partitions' maps: without a partition there it would have no
    // place, and the records would never be written.
    bool atZero = false;
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++)
        if (IsPartitionUsed(i) && m_dwPartitionStart[i] == 0)
            atZero = true;
    if (!atZero)
        SettingRefuse(m_api_p, "QMP Partition 1 Start", __LINE__, kSrcFile);
}

void BBMgr_MPF_BTTS::PartitionSettingsRead(u32 partition, int number)
{
    char name[48];
    std::snprintf(name, sizeof name, "QMP Partition %d Attribute", number);
    SFValueGetPrivate(name, &m_dwPartitionAttribute[partition], __LINE__, kSrcFile);
}

bool BBMgr_MPF_BTTS::PartitionCheck(u32 dut, u32 partition, u32 bad)
{
    return PartitionRules::ShortCheck(*this, kBtss, Tables(), dut, partition, bad);
}

const u8* BBMgr_MPF_BTTS::ListPage(u32 dut) const
{
    return m_pWorkSpace && dut < BB_MAX_DUTS ? m_pWorkSpace + 2 * dut * m_page_bytes : nullptr;
}

const u8* BBMgr_MPF_BTTS::StatusPage(u32 dut) const
{
    return m_pWorkSpace && dut < BB_MAX_DUTS ? m_pWorkSpace + (2 * dut + 1) * m_page_bytes : nullptr;
}

bool BBMgr_MPF_BTTS::BadBlocksReadNotify()
{
    const bool refused = PartitionSkipMgr::BadBlocksReadNotify();
    RecordPagesBuild();
    return refused;
}

void BBMgr_MPF_BTTS::RecordPagesBuild()
{
    if (!m_pWorkSpace)
        return;
    std::memset(m_pWorkSpace, 0xFF, RECORD_PAGES_WORK * m_page_bytes);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* list = m_pWorkSpace + 2 * d * m_page_bytes;
        u8* status = list + m_page_bytes;
        ListPageBuild(d, list);
        StatusPageBuild(d, status);
        SectorChecksWrite(list);
        SectorChecksWrite(status);
    }
}

void BBMgr_MPF_BTTS::ListPageBuild(u32 d, u8* page)
{
    // The count, the list and the CRC stay within the main area.
    const u32 room = (m_main_bytes - 8) / 2;
    const u32 n = m_bb_listed[d] < room ? m_bb_listed[d] : room;
    std::memcpy(page, kListMagic, sizeof kListMagic);
    PutBe16(page + 4, n);
    for (u32 k = 0; k < n; k++)
        PutBe16(page + 6 + 2 * k, m_bb_table_p[d][k].bad_blk);
    PutLe16(page + 6 + 2 * n, RecordCrc16(page, 6 + 2 * n));
}

void BBMgr_MPF_BTTS::StatusPageBuild(u32 d, u8* page)
{
    std::memcpy(page, kStatusMagic, sizeof kStatusMagic);
    PutBe16(page + 4, m_bb_listed[d]);
    std::memcpy(page + 6, kStatusFlags, sizeof kStatusFlags);
    std::memset(page + 10, 0x00, 6);
    std::memset(page + STATUS_ZEROS_AT, 0x00, STATUS_ZEROS);
    PutLe16(page + STATUS_CRC_AT, RecordCrc16(page, STATUS_CRC_AT));
}

void BBMgr_MPF_BTTS::SectorChecksWrite(u8* page)
{
    u8* spare = page + m_main_bytes;
    for (u32 s = 0; s < SECTORS; s++) {
        codeparams cp;
        decparams dp;
        initialize_BCH(&cp, &dp);
        bch_compute_checks(&cp, page + SECTOR_BYTES * s, spare + CHECKS_AT + CHECKS_STEP * s);
    }
}

void BBMgr_MPF_BTTS::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block != 0 || page >= RECORD_PAGES || !m_pWorkSpace)
        return;
    // The records take the image's place: an image that puts data there would lose it.
    ImageContent::OverwrittenBytesCheck(m_api_p, data[0], m_page_sz_bytes, block, page,
                                        page < STATUS_PAGE ? "the bad block list" : "the status record", __LINE__,
                                        kSrcFile);
    mode = DATA_MODE_PER_SOCKET;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        data[d] = const_cast<u8*>(page < STATUS_PAGE ? ListPage(d) : StatusPage(d));
}

BB_SCHEME_REGISTER(237, "Skip MPF BTSS", BBMgr_Skip_MPF_BTSS, BBMgr_MPF_BTTS);
