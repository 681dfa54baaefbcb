// Scheme 9: boot and code region, then the EFS region.
#include "BBMgr_QualcommEFS.h"

#include "BBMgr_QualcommMPF.h"
#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "platform/ose.h"

#include <cstdio>

namespace {

const char kSrcFile[] = "BBMgr_QualcommEFS.cpp";

const u16 LINE_FS_ORDER = 129;

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;

} // namespace

BadBlockMgr* BBMgr_QualcommEFS::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QualcommEFS(BB_SCHEME_ARGS(p), 0);
}

BBMgr_QualcommEFS::BBMgr_QualcommEFS(BB_SCHEME_CTOR_PARAMS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS)
{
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
    ose::dbgprintf("BBMgr_QualcommEFS: dtor\n");
    BBMgr_QualcommMPF::BlockMapsFree(m_api_p, m_BlockMap_p);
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
    if (m_CodePartitionSize > m_dev_blocks)
        SettingRefuse(m_api_p, m_code_size_str, __LINE__, kSrcFile);
    m_FSPadding = m_DeviceFSStartBlock - m_CodePartitionSize;
    BBMgr_QualcommMPF::BlockMapsAlloc(m_api_p, m_BlockMap_p, m_dev_blocks, kSrcFile);
    BBMgr_QualcommMPF::BlockRangeSelect(m_api_p, m_CodePartitionSize, m_ImageFSStartBlock, m_dev_blocks, false,
                                        false);
}

bool BBMgr_QualcommEFS::BadBlocksReadNotify()
{
    bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        const u32 listed = list ? m_bb_listed[d] : 0;
        const u32 belowFS =
            m_DeviceFSStartBlock ? BBMgr_QualcommMPF::PartitionBadBlocksCount(list, listed, 0, m_DeviceFSStartBlock - 1)
                                 : 0;
        char text[160];
        if (BBMgr_QualcommMPF::PartitionBadBlocksCount(list, listed, m_DeviceFSStartBlock, m_DeviceFSStartBlock)) {
            std::snprintf(text, sizeof text, "Device FS Start block is bad on DUT %d.",
                          static_cast<int>(SocketNumChange(d + 1)));
        } else if (belowFS > m_FSPadding) {
            std::snprintf(text, sizeof text,
                          "There are too many bad blocks before the FS start on the device need:%d blocks of "
                          "padding on DUT%d \n",
                          static_cast<int>(m_FSPadding), static_cast<int>(SocketNumChange(d + 1)));
        } else {
            continue;
        }
        // The padding line is longer than an event-log line.
        MgrLogMsg(text, static_cast<int>(sizeof text));
        if (!m_api_p->SocketFailReport(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << d), 0, 1))
            refused = true;
    }
    if (!refused) {
        MapBlocks();
        refused = m_bMapReportRefused;
    }
    return refused;
}

void BBMgr_QualcommEFS::MapBlocks()
{
    const u32 code = m_CodePartitionSize;
    const u32 efsFirst = code > m_ImageFSStartBlock ? code : m_ImageFSStartBlock;
    const u32 count = NumBlocksProgGet();
    m_bMapReportRefused = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u32* map = m_BlockMap_p[d];
        if (!map)
            continue;
        // Padding and everything past the blocks the algorithm walks have no place.
        for (u32 b = 0; b < m_dev_blocks; b++)
            map[b] = kNoBlock;
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        const u32 listed = list ? m_bb_listed[d] : 0;
        if (code > 0)
            BBMgr_QualcommMPF::PartitionWalk(list, listed, 0, code - 1, 0, m_dev_blocks, map);
        if (efsFirst < count)
            BBMgr_QualcommMPF::PartitionWalk(list, listed, efsFirst, count - 1, m_DeviceFSStartBlock, m_dev_blocks,
                                             map);
        // Each region is a skip of its own: when this socket's bad blocks push an image block
        // that the algorithm programs past the device, the socket cannot hold the image.
        bool pastEnd = false;
        for (u32 l = 0; l < count && l < m_dev_blocks && !pastEnd; l++)
            pastEnd = (l < code || l >= efsFirst) && map[l] == kNoBlock;
        if (pastEnd) {
            char text[100];
            std::snprintf(text, sizeof text, "EFS layout runs past the device end on DUT%d",
                          static_cast<int>(SocketNumChange(d + 1)));
            m_api_p->EvtLogPost(text);
            if (!m_api_p->SocketFailReport(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << d), 0, 1))
                m_bMapReportRefused = true;
        }
    }
}

void BBMgr_QualcommEFS::BlockNumTranslate(u32 logical, u32* phys)
{
    // The padding blocks keep "no block": they are deselected, and the entry before the EFS
    // image start is itself padding whenever there is padding.
    BBMgr_QualcommMPF::BlockMapsLookup(m_BlockMap_p, m_dev_blocks, logical, phys);
}

BB_SCHEME_REGISTER(9, "Qualcomm MSM6100 EFS style", BBMgr_QualcommEFS, BBMgr_QualcommEFS);
