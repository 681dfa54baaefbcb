// Scheme 203: a boot partition and a file-system partition, each skipped on its own.
#include "skip/BBMgr_PhoenixSkipType.h"

#include "support/SchemeSupport.h"

#include <cstdio>

namespace {

const char kSrcFile[] = "BBMgr_PhoenixSkipType.cpp";
const char kLengthName[] = "Phoenix FileSystem Partition Length";

// The partitions are fixed: of the rules only the map's are taken, with this line and these
// assertions.
const PARTITION_VARIANT kPhoenix = {
    "BBMgr_PhoenixSkipType",
    nullptr, nullptr, nullptr, 0,
    nullptr, false, nullptr,
    PARTITION_VARIANT::END_ON_DEVICE,
    false, false,
    PARTITION_VARIANT::SELECT_EXACT,
    "Not enough blocks in partition %d on skt %d \n",
    kSrcFile, kSrcFile,
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, __LINE__, __LINE__},
    PARTITION_VARIANT::UNIT_BLOCKS,
    false,
    "assert failed: endPart < m_dev_blocks", "assert failed: logBlock >= 0",
};

} // namespace

BadBlockMgr* BBMgr_PhoenixSkipType::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_PhoenixSkipType(BB_SCHEME_ARGS(p), 0);
}

BBMgr_PhoenixSkipType::BBMgr_PhoenixSkipType(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS)
{
    ose::dbgprintf("BBMgr_PhoenixSkipType: construct\n");
    PartitionRules::TablesClear(Tables());
    for (u32 p = 0; p < PHOENIX_PARTITIONS; p++) {
        m_dwPartitionMaxBad[p] = 0;
        m_dwPartitionLogical[p] = 0;
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_BlockMap_p[d] = nullptr;
    m_bMapReportRefused = false;
}

BBMgr_PhoenixSkipType::~BBMgr_PhoenixSkipType()
{
    ose::dbgprintf("BBMgr_PhoenixSkipType: dtor\n");
    BlockMapsFree(m_BlockMap_p);
}

PARTITION_TABLES BBMgr_PhoenixSkipType::Tables()
{
    PARTITION_TABLES t = {m_dwPartitionStart, m_dwPartitionEnd, m_dwPartitionLength, m_dwPartitionSize, nullptr, {},
                          PHOENIX_PARTITIONS, m_dwPartitionLogical};
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        t.badBlocks[d] = m_dwPartitionBadBlocks[d];
    return t;
}

void BBMgr_PhoenixSkipType::Initialize()
{
    ose::dbgprintf("BBMgr_PhoenixSkipType was built on %s %s\n", __DATE__, __TIME__);
    BadBlockMgr::Initialize();
    // The boot partition and at least one block of the file system.
    if (m_dev_blocks <= BOOT_BLOCKS) {
        char text[100];
        std::snprintf(text, sizeof text, "Mixed style Multiple Partition needs more than %u blocks, the device has %u",
                      static_cast<unsigned>(BOOT_BLOCKS), static_cast<unsigned>(m_dev_blocks));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }
    const u32 room = m_dev_blocks - BOOT_BLOCKS;

    m_dwPartitionStart[0] = 0;
    m_dwPartitionEnd[0] = BOOT_BLOCKS - 1;
    m_dwPartitionLength[0] = BOOT_IMAGE_BLOCKS;
    m_dwPartitionMaxBad[0] = BOOT_IMAGE_BLOCKS;
    m_dwPartitionLogical[0] = 0;
    m_dwPartitionStart[1] = BOOT_BLOCKS;
    m_dwPartitionEnd[1] = m_dev_blocks - 1;
    m_dwPartitionLength[1] = room > m_blk_bad_max ? room - m_blk_bad_max : 0;
    m_dwPartitionMaxBad[1] = m_blk_bad_max;
    // The file system's logical blocks follow the boot partition's four image blocks.
    m_dwPartitionLogical[1] = BOOT_BLOCKS - BOOT_IMAGE_BLOCKS;
    m_api_p->SFValueGet(kLengthName, &m_dwPartitionLength[1]);
    // More than the partition holds would wrap its spare count and place selected blocks past
    // the device.
    if (m_dwPartitionLength[1] > room)
        SettingRefuse(m_api_p, kLengthName, __LINE__, kSrcFile);
    for (u32 p = 0; p < PHOENIX_PARTITIONS; p++)
        m_dwPartitionSize[p] = m_dwPartitionEnd[p] - m_dwPartitionStart[p] + 1;

    // A small spare area tolerates each of its blocks bad; so does one smaller than the
    // device's bad-block maximum, which would let the image run past the device otherwise.
    const u32 spare = m_dwPartitionEnd[1] - m_dwPartitionStart[1] - m_dwPartitionLength[1] + 1;
    if (spare < SPARE_TOLERANCE_MIN || spare < m_blk_bad_max)
        m_dwPartitionMaxBad[1] = spare;

    // The boot blocks and the file system's image blocks, counted from logical block 0.
    const u32 selectedEnd = m_dwPartitionStart[1] + m_dwPartitionLength[1] - BOOT_IMAGE_BLOCKS;
    BlockRangeSelect(0, selectedEnd);
    BlockRangeDeselect(selectedEnd, m_dwPartitionEnd[1] + 1);
    m_api_p->SectorSelectCommit();

    BlockMapsAlloc(m_BlockMap_p, __LINE__, kSrcFile);
    if (m_dev_word_size == 2)
        m_api_p->EvtLogPost("Warning: Mixed style for 16bit device has not been implemented yet. Only support "
                            "remapping function under 16bit mode.\n");
}

bool BBMgr_PhoenixSkipType::BadBlocksReadNotify()
{
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    // Partition 1's walk begins at logical block 4 and so takes over the entries 4 to 7 that
    // partition 0's walk wrote: logical 0 to 3 end in blocks 0 to 7, 4 onward in 8 onward.
    m_bMapReportRefused = !PartitionRules::Map(*this, kPhoenix, Tables(), 0, m_BlockMap_p, this);
    return m_bMapReportRefused;
}

bool BBMgr_PhoenixSkipType::PartitionCheck(u32 dut, u32 partition, u32 bad)
{
    if (bad <= m_dwPartitionMaxBad[partition])
        return true;
    return SocketReject(dut, REJECT_EACH, 0, kPhoenix.shortFormat, static_cast<int>(partition),
                        static_cast<int>(SocketLabel(dut)));
}

void BBMgr_PhoenixSkipType::BlockNumTranslate(u32 logical, u32* phys)
{
    BlockMapsLookup(m_BlockMap_p, logical, phys);
}

u32 BBMgr_PhoenixSkipType::NumBlocksProgGet()
{
    return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks;
}

u32 BBMgr_PhoenixSkipType::NumBlocksReadGet()
{
    return NumBlocksProgGet();
}

BB_SCHEME_REGISTER(203, "Mixed style Multiple Partition", BBMgr_PhoenixSkipType, BBMgr_PhoenixSkipType);
