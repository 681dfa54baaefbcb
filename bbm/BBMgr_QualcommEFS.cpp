// Scheme 9: boot and code region, then the EFS region.
#include "BBMgr_QualcommEFS.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_QualcommEFS.cpp";

const u16 LINE_FS_ORDER = 129;

} // namespace

BadBlockMgr* BBMgr_QualcommEFS::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QualcommEFS(BB_SCHEME_ARGS(p), 0);
}

BBMgr_QualcommEFS::BBMgr_QualcommEFS(BB_SCHEME_CTOR_PARAMS) : BBMgr_QualcommEFS(BB_SCHEME_CTOR_ARGS, "BBMgr_QualcommEFS")
{
}

BBMgr_QualcommEFS::BBMgr_QualcommEFS(BB_SCHEME_CTOR_PARAMS, const char* className) : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS)
{
    m_className_p = className;
    m_ImageFSStartBlock = 1023;
    m_DeviceFSStartBlock = 1023;
    m_CodePartitionSize = 900;
    m_FSPadding = m_DeviceFSStartBlock - m_CodePartitionSize;
    m_dev_fs_start_str = "EFS: Device Start block";
    m_img_fs_start_str = "EFS: Image Start block";
    m_code_size_str = "EFS: Boot/Code Partition Size";
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_BlockMap_p[d] = nullptr;
    m_bMapReportRefused = false;
}

BBMgr_QualcommEFS::~BBMgr_QualcommEFS()
{
    ose::dbgprintf("%s: dtor\n", m_className_p);
    BlockMapsFree(m_BlockMap_p);
}

void BBMgr_QualcommEFS::Initialize()
{
    BadBlockMgr::Initialize();
    m_api_p->SFValueGet(m_dev_fs_start_str, &m_DeviceFSStartBlock);
    m_api_p->SFValueGet(m_img_fs_start_str, &m_ImageFSStartBlock);
    m_api_p->SFValueGet(m_code_size_str, &m_CodePartitionSize);
    if (m_ImageFSStartBlock > m_DeviceFSStartBlock)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_FS_ORDER, kSrcFile,
                                "Device FS start is less than the Image FS start.");
    // Both regions lie on the device, and the maps hold one entry per device block.
    if (m_DeviceFSStartBlock >= m_dev_blocks)
        SettingRefuse(m_api_p, m_dev_fs_start_str, __LINE__, kSrcFile);
    // The code region ends where the EFS region begins at the latest: past it, code and EFS
    // image blocks would be written into the same blocks.
    if (m_CodePartitionSize > m_DeviceFSStartBlock)
        SettingRefuse(m_api_p, m_code_size_str, __LINE__, kSrcFile);
    m_FSPadding = m_DeviceFSStartBlock - m_CodePartitionSize;
    BlockMapsAlloc(m_BlockMap_p, __LINE__, kSrcFile);
    BlockRangeDeselect(m_CodePartitionSize, m_ImageFSStartBlock);
}

bool BBMgr_QualcommEFS::BadBlocksReadNotify()
{
    bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (!DutCheck(d))
            refused = true;
    if (!refused) {
        MapBlocks();
        refused = m_bMapReportRefused;
    }
    return refused;
}

bool BBMgr_QualcommEFS::DutCheck(u32 d)
{
    const int socket = static_cast<int>(SocketLabel(d));
    const u32 belowFS = m_DeviceFSStartBlock ? ListedBadBlocksCount(d, 0, m_DeviceFSStartBlock - 1) : 0;
    if (ListedBadBlocksCount(d, m_DeviceFSStartBlock, m_DeviceFSStartBlock))
        return SocketReject(d, REJECT_EACH, 0, "Device FS Start block is bad on DUT %d.", socket);
    if (belowFS > m_FSPadding)
        return PaddingShortReject(d, m_FSPadding);
    return true;
}

bool BBMgr_QualcommEFS::PaddingShortReject(u32 d, u32 blocks)
{
    // Longer than an event-log line: it is posted as two.
    return SocketReject(d, REJECT_EACH, 0,
                        "There are too many bad blocks before the FS start on the device need:%d blocks of padding "
                        "on DUT%d \n",
                        static_cast<int>(blocks), static_cast<int>(SocketLabel(d)));
}

void BBMgr_QualcommEFS::MapBlocks()
{
    const u32 code = m_CodePartitionSize;
    const u32 efsFirst = EfsFirstLogical();
    const u32 count = NumBlocksProgGet();
    m_bMapReportRefused = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u32* map = m_BlockMap_p[d];
        if (!map)
            continue;
        // What is not placed, and everything past the blocks the algorithm walks, has no place.
        BlockMapClear(map);
        if (code > 0)
            SkipWalk(d, 0, code - 1, 0, map);
        PaddingPlace(d, map);
        if (efsFirst < count)
            SkipWalk(d, efsFirst, count - 1, m_DeviceFSStartBlock, map);
        if (!PastEndCheck(d, efsFirst))
            m_bMapReportRefused = true;
    }
}

u32 BBMgr_QualcommEFS::EfsFirstLogical()
{
    return m_CodePartitionSize > m_ImageFSStartBlock ? m_CodePartitionSize : m_ImageFSStartBlock;
}

bool BBMgr_QualcommEFS::PastEndCheck(u32 d, u32 efsFirst)
{
    // Each region is a skip of its own: when this socket's bad blocks push an image block that
    // the algorithm programs past the device, the socket cannot hold the image. A socket the
    // checks before the maps failed already is not reported again.
    const u32* map = m_BlockMap_p[d];
    const u32 count = NumBlocksProgGet();
    bool pastEnd = false;
    for (u32 l = 0; map && l < count && l < m_dev_blocks && !pastEnd; l++)
        pastEnd = (l < m_CodePartitionSize || l >= efsFirst) && map[l] == BB_NO_BLOCK;
    return !pastEnd || SocketReject(d, REJECT_ONCE, 0, "EFS layout runs past the device end on DUT%d",
                                    static_cast<int>(SocketLabel(d)));
}

void BBMgr_QualcommEFS::BlockNumTranslate(u32 logical, u32* phys)
{
    // The padding blocks keep "no block": they are deselected, and the entry before the EFS
    // image start is itself padding whenever there is padding.
    BlockMapsLookup(m_BlockMap_p, logical, phys);
}

BB_SCHEME_REGISTER(9, "Qualcomm MSM6100 EFS style", BBMgr_QualcommEFS, BBMgr_QualcommEFS);
