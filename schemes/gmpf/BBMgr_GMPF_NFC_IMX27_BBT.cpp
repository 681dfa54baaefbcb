// Scheme 270: the i.MX27 table blocks in the reserved area at the device's end.
#include "gmpf/BBMgr_GMPF_NFC_IMX27_BBT.h"

#include "LM_Phapi.h"
#include "support/SchemeSupport.h"

#include <cstring>

namespace {

// Keeps two bad-block tables for each socket in reserved blocks behind the partitions. The
// settings check holds the partitions clear of that area, MapBlocks then points the last two
// logical blocks at good reserved ones, and PageDataGet builds a page per socket when those
// logical blocks come up, so the map alone decides where a table lands. For a device that already
// has tables, the per-socket table block is cleared by NewDevicesNotify and tested by
// CandidatesGoOn to end the search.
const char kSrcFile[] = "BBMgr_GMPF_NFC_IMX27_BBT.cpp";

const PARTITION_VARIANT kVariant = MpfFrameVariant("BBMgr_GMPF_NFC_IMX27_BBT", kSrcFile, __LINE__);

} // namespace

const BadBlockMgr::SOCKET_REJECT BBMgr_GMPF_NFC_IMX27_BBT::REJECT_TABLE_BLOCKS = {AlgorithmTypes::DEV_OP_READ, 0x5555,
                                                                                false};

BadBlockMgr* BBMgr_GMPF_NFC_IMX27_BBT::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_GMPF_NFC_IMX27_BBT(BB_SCHEME_ARGS(p), 0);
}

BBMgr_GMPF_NFC_IMX27_BBT::BBMgr_GMPF_NFC_IMX27_BBT(BB_SCHEME_CTOR_PARAMS) : GmpfImxBbtMgr(BB_SCHEME_CTOR_ARGS, kVariant)
{
}

void BBMgr_GMPF_NFC_IMX27_BBT::FrameSettingsRead()
{
    Post(0, "BBMgr_GMPF_NFC_IMX27_BBT was built on %s %s", __DATE__, __TIME__);
}

void BBMgr_GMPF_NFC_IMX27_BBT::PartitionSettingsRead()
{
    // The base goes first, as the check below needs the partitions read. With 4096 blocks the last
    // partition may end at 4091 (4091 + 4 + 1 = 4096); 4092 is refused.
    MpfFrameMgr::PartitionSettingsRead();
    // The partitions end before the reserved area.
    if (m_dwUsedPartitions && m_dwPartitionEnd[m_dwUsedPartitions - 1] + RESERVED_BLOCKS + 1 > m_dev_blocks)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "There are no enough blocks for BBTs.");
    ImxTableFitCheck();
}

void BBMgr_GMPF_NFC_IMX27_BBT::ReservedBlocksSelect()
{
    // These are logical numbers; MapBlocks decides which reserved blocks they reach.
    m_api_p->SectorSelectSet(1, m_dev_blocks - 1, true);
    m_api_p->SectorSelectSet(1, m_dev_blocks - 2, true);
}

u32 BBMgr_GMPF_NFC_IMX27_BBT::NumBlocksReadGet()
{
    return m_dev_blocks;
}

u32 BBMgr_GMPF_NFC_IMX27_BBT::GetNumBlocksPreProg()
{
    return TABLE_BLOCKS;
}

void BBMgr_GMPF_NFC_IMX27_BBT::NewDevicesNotify()
{
    MpfFrameMgr::NewDevicesNotify();
    // Zero stands for "no table yet" in CandidatesGoOn, so a value left from the previous device
    // would end the new search too early.
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_TableBlock[d] = 0;
}

void BBMgr_GMPF_NFC_IMX27_BBT::MapBlocks()
{
    GmpfImxBbtMgr::MapBlocks();
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u32* map = m_BlockMap_p[d];
        if (!map)
            continue;
        // The first two good blocks from the device's end, the main table first.
        u32 taken[TABLE_BLOCKS] = {BB_NO_BLOCK, BB_NO_BLOCK};
        // With 4096 blocks and 4095 and 4093 bad, k = 2 takes 4094 for the main table and k = 4
        // takes 4092 for the mirror.
        u32 n = 0;
        for (u32 k = 1; k <= RESERVED_BLOCKS && k <= m_dev_blocks && n < TABLE_BLOCKS; k++) {
            const u32 b = m_dev_blocks - k;
            if (!ListedBadBlocksCount(d, b, b))
                taken[n++] = b;
        }
        const u32 mainBlock = m_dev_blocks - 1, mirror = m_dev_blocks - 2;
        // A table without a good block keeps BB_NO_BLOCK here, and the socket is rejected below.
        map[mainBlock] = taken[0];
        if (m_dev_blocks > 1)
            map[mirror] = taken[1];
        const u32 socket = SocketLabel(d);
        if (n < TABLE_BLOCKS) {
            if (!SocketReject(d, REJECT_TABLE_BLOCKS, RESERVED_BLOCKS - n,
                              "Too many bad (%d) blocks in BBTs reserved blocks on DUT%d",
                              static_cast<int>(RESERVED_BLOCKS - n), static_cast<int>(socket)))
                m_bMapReportRefused = true;
            continue;
        }
        Post(0, "SKT:%d BBT[0] mapped %d --> %d, BBT[1] mapped %d --> %d\n", static_cast<int>(socket),
             static_cast<int>(mainBlock), static_cast<int>(taken[0]), static_cast<int>(mirror),
             static_cast<int>(taken[1]));
        // A table block never holds an image block.
        bool socketsLeft = true;
        // The third argument is the lowest logical table block. The map is refused only when a
        // shared block leaves no socket to go on with.
        if ((active & (1u << d)) && (TableBlockShared(d, taken[0], mirror, socketsLeft) ||
                                      TableBlockShared(d, taken[1], mirror, socketsLeft)) &&
            !socketsLeft)
            m_bMapReportRefused = true;
    }
}

void BBMgr_GMPF_NFC_IMX27_BBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_GANG;
    if (block + TABLE_BLOCKS < m_dev_blocks)
        return;
    // The table blocks hold page 0 only.
    data[0] = nullptr;
    if (page != 0)
        return;
    mode = DATA_MODE_PER_SOCKET;
    const BbtSignaturePage::COPY_E copy =
        block == m_dev_blocks - 1 ? BbtSignaturePage::COPY_MAIN : BbtSignaturePage::COPY_MIRROR;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* buf = m_TablePage_p[d];
        data[d] = buf;
        if (!buf)
            continue;
        std::memset(buf, 0xFF, m_page_sz_bytes);
        ImxTableFinish(d, buf, copy);
    }
}

bool BBMgr_GMPF_NFC_IMX27_BBT::CandidatesGoOn()
{
    // Sockets outside the active mask do not prolong the search: with mask 0x3 it ends once
    // entries 0 and 1 are both non-zero.
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if ((active & (1u << d)) && m_TableBlock[d] == 0)
            return true;
    return false;
}

BB_SCHEME_REGISTER(270, "Generic MPF IMX27 BBT", BBMgr_GMPF_NFC_IMX27_BBT, BBMgr_GMPF_NFC_IMX27_BBT);
