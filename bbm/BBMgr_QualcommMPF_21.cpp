// Scheme 115: settings-defined partitions numbered from 0, behind a data offset.
#include "BBMgr_QualcommMPF_21.h"

#include "BBMgr_QualcommMPF.h"
#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "platform/ose.h"

#include <cstdio>
#include <new>

namespace {

const char kSrcFile[] = "BBMgr_QualcommMPF_21.cpp";

const u16 LINE_MISSING_COUNT = 210;
const u16 LINE_NO_PARTITIONS = 212;
const u16 LINE_MISSING_OFFSET = 214;
const u16 LINE_OFFSET_NOT_BLOCK = 229;
const u16 LINE_MISSING_START = 242;
const u16 LINE_MISSING_END = 245;
const u16 LINE_MISSING_LENGTH = 248;
const u16 LINE_END_PAST_DEVICE = 253;
const u16 LINE_BUS_WIDTH = 392;
const u16 LINE_ASSERT_END = 591;
const u16 LINE_ASSERT_START = 592;

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;

} // namespace

BadBlockMgr* BBMgr_QualcommMPF_21::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QualcommMPF_21(BB_SCHEME_ARGS(p), 0);
}

BBMgr_QualcommMPF_21::BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_PARAMS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS)
{
    m_PartitionStart_p = nullptr;
    m_PartitionEnd_p = nullptr;
    m_PartitionLength_p = nullptr;
    m_PartitionSize_p = nullptr;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_PartitionBadBlocks_p[d] = nullptr;
        m_BlockMap_p[d] = nullptr;
    }
    m_SpecialBBmark_p = nullptr;
    m_num_partitions = 0;
    m_DataOffset = 0;
    m_DataOffsetBlocks = 0;
    m_bMapReportRefused = false;
}

BBMgr_QualcommMPF_21::~BBMgr_QualcommMPF_21()
{
    ose::dbgprintf("BBMgr_QualcommMPF_21: dtor\n");
    PartitionTablesFree();
    BlockMapsFree(m_BlockMap_p);
    MarkPatternFree(&m_SpecialBBmark_p);
}

void BBMgr_QualcommMPF_21::PartitionTablesFree()
{
    delete[] m_PartitionStart_p;
    delete[] m_PartitionEnd_p;
    delete[] m_PartitionLength_p;
    delete[] m_PartitionSize_p;
    m_PartitionStart_p = m_PartitionEnd_p = m_PartitionLength_p = m_PartitionSize_p = nullptr;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        delete[] m_PartitionBadBlocks_p[d];
        m_PartitionBadBlocks_p[d] = nullptr;
    }
    m_num_partitions = 0;
}

void BBMgr_QualcommMPF_21::PartitionTablesAlloc()
{
    // m_num_partitions holds the count read; the tables of an earlier Initialize go first.
    const u32 n = m_num_partitions;
    PartitionTablesFree();
    bool ok = true;
    u32** tables[4 + BB_MAX_DUTS] = {&m_PartitionStart_p, &m_PartitionEnd_p, &m_PartitionLength_p,
                                     &m_PartitionSize_p};
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        tables[4 + d] = &m_PartitionBadBlocks_p[d];
    for (u32 t = 0; t < 4 + BB_MAX_DUTS; t++) {
        *tables[t] = new (std::nothrow) u32[n];
        if (!*tables[t])
            ok = false;
        else
            for (u32 i = 0; i < n; i++)
                (*tables[t])[i] = t == 0 ? kNoBlock : 0;
    }
    if (!ok) {
        PartitionTablesFree();
        MemoryRefuse(m_api_p, "partition table", __LINE__, kSrcFile);
    }
    m_num_partitions = n;
}

void BBMgr_QualcommMPF_21::Initialize()
{
    BadBlockMgr::Initialize();
    u32 n = 0;
    SFValueGetPrivate("QMP Max Partitions", &n, LINE_MISSING_COUNT, kSrcFile);
    if (n == 0)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_NO_PARTITIONS, kSrcFile,
                                "Image Error: Number of Partitions set to 0.");
    // Each used partition holds at least one device block of its own.
    if (n > m_dev_blocks)
        SettingRefuse(m_api_p, "QMP Max Partitions", __LINE__, kSrcFile);
    SFValueGetPrivate("QMP Data Offset", &m_DataOffset, LINE_MISSING_OFFSET, kSrcFile);
    m_num_partitions = n;
    PartitionTablesAlloc();

    const u32 blockWords = (m_page_size + m_spare_sz) * m_pages_per_blk;
    if (blockWords == 0 || m_DataOffset % blockWords != 0)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_OFFSET_NOT_BLOCK, kSrcFile,
                                "This algorithm only supports data beginning at a block offset.");
    if (blockWords && m_DataOffset / blockWords > m_dev_blocks)
        SettingRefuse(m_api_p, "QMP Data Offset", __LINE__, kSrcFile);
    m_DataOffsetBlocks = blockWords ? m_DataOffset / blockWords : 0;
    BlockRangeDeselect(0, m_DataOffsetBlocks);

    static const BBMgr_QualcommMPF::PARTITION_LINES lines = {LINE_MISSING_START, LINE_MISSING_END,
                                                              LINE_MISSING_LENGTH, LINE_END_PAST_DEVICE};
    for (u32 i = 0; i < m_num_partitions; i++) {
        char startName[40], endName[40], lengthName[40];
        std::snprintf(startName, sizeof startName, "QMP Partition %d Start", static_cast<int>(i));
        std::snprintf(endName, sizeof endName, "QMP Partition %d End", static_cast<int>(i));
        std::snprintf(lengthName, sizeof lengthName, "QMP Partition %d Length", static_cast<int>(i));
        BBMgr_QualcommMPF::PartitionSettingsGet(this, startName, endName, lengthName, &m_PartitionStart_p[i],
                                                &m_PartitionEnd_p[i], &m_PartitionLength_p[i], &m_PartitionSize_p[i],
                                                lines, kSrcFile, kSrcFile, m_DataOffsetBlocks, true);
    }
    SelectionSet();
    m_api_p->SectorSelectCommit();
    BlockMapsAlloc(m_BlockMap_p, __LINE__, kSrcFile);
    SpecialBBmarkBuild();
}

void BBMgr_QualcommMPF_21::SelectionSet()
{
    // Only the used partitions' image blocks, behind the offset, keep the host's selection.
    const u32 m = m_DataOffsetBlocks;
    for (u32 b = 0; b < m_dev_blocks; b++) {
        bool covered = false;
        for (u32 j = 0; b >= m && j < m_num_partitions && !covered; j++) {
            if (!IsPartitionUsed(j))
                continue;
            const u64 first = static_cast<u64>(m_PartitionStart_p[j]) + m;
            covered = b >= first && b < first + m_PartitionLength_p[j];
        }
        if (!covered)
            m_api_p->SectorSelectSet(1, b, false);
    }
}

void BBMgr_QualcommMPF_21::SpecialBBmarkBuild()
{
    if (m_SpecialBBmark_p)
        return;
    u16* pattern = MarkPatternAlloc(MPF21_MARK_ENTRIES, __LINE__, kSrcFile);
    if (!pattern)
        return;
    m_SpecialBBmark_p = pattern;

    const u32 q = (m_page_size == 512 && m_dev_word_size == 1) ? 5 : 0;
    u32 position = q;
    m_api_p->SFValueGet("BB Mark position", &position);
    const u16 mark = MarkCodeForBus(LINE_BUS_WIDTH, kSrcFile);
    // A byte offset into the spare area: one entry per bus word.
    const u32 entry = position / m_dev_word_size;
    if (entry >= MPF21_MARK_ENTRIES - 1)
        SettingRefuse(m_api_p, "BB Mark position", __LINE__, kSrcFile);
    pattern[q] = mark;
    pattern[entry] = mark;
}

bool BBMgr_QualcommMPF_21::IsPartitionUsed(u32 partition)
{
    return m_PartitionStart_p && partition < m_num_partitions && m_PartitionStart_p[partition] != kNoBlock;
}

void BBMgr_QualcommMPF_21::MapBlocks()
{
    static const BBMgr_QualcommMPF::MAP_ERRORS errors = {"Not enough blocks in partition %d on DUT%d \n",
                                                          LINE_ASSERT_END, LINE_ASSERT_START, kSrcFile};
    m_bMapReportRefused = !BBMgr_QualcommMPF::PartitionsMap(this, m_num_partitions, m_PartitionStart_p,
                                                            m_PartitionEnd_p, m_PartitionLength_p, m_DataOffsetBlocks,
                                                            m_BlockMap_p, m_PartitionBadBlocks_p, errors);
}

bool BBMgr_QualcommMPF_21::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    MapBlocks();
    return m_bMapReportRefused;
}

void BBMgr_QualcommMPF_21::BlockNumTranslate(u32 logical, u32* phys)
{
    BlockMapsLookup(m_BlockMap_p, logical, phys);
}

u32 BBMgr_QualcommMPF_21::NumBlocksProgGet()
{
    return m_dev_blocks;
}

bool BBMgr_QualcommMPF_21::HasSpecialBBmark()
{
    return true;
}

u16* BBMgr_QualcommMPF_21::GetSpecialBBmark()
{
    return m_SpecialBBmark_p;
}

BB_SCHEME_REGISTER(115, "Qualcomm Multiple Partition v2.1", BBMgr_QualcommMPF_21, BBMgr_QualcommMPF_21);
