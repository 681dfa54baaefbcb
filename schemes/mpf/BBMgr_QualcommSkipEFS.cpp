// Scheme 43: code region and placed padding, then the EFS region.
#include "mpf/BBMgr_QualcommSkipEFS.h"

#include "support/SchemeSupport.h"

BadBlockMgr* BBMgr_QualcommSkipEFS::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QualcommSkipEFS(BB_SCHEME_ARGS(p), 0);
}

BBMgr_QualcommSkipEFS::BBMgr_QualcommSkipEFS(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QualcommEFS(BB_SCHEME_CTOR_ARGS, "BBMgr_QualcommSkipEFS")
{
}

bool BBMgr_QualcommSkipEFS::DutCheck(u32 d)
{
    const u32 listed = m_bb_table_p[d] ? m_bb_listed[d] : 0;
    if (listed > m_blk_bad_max)
        return SocketReject(d, REJECT_EACH, 0, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                            static_cast<int>(listed), static_cast<int>(SocketLabel(d)),
                            static_cast<int>(m_blk_bad_max));
    // The line says how many blocks of padding the socket needs.
    const u32 need = ListedBadBlocksCount(d, 0, m_DeviceFSStartBlock);
    if (need > m_FSPadding)
        return PaddingShortReject(d, need);
    return true;
}

void BBMgr_QualcommSkipEFS::PaddingPlace(u32 d, u32* map)
{
    // The padding goes on after the code region's last block, and only below the EFS device
    // start: a padding block pushed that far has no place. Initialize keeps the padding out of
    // program, verify and read; the erase takes every block, so the code blocks that bad
    // blocks push into the padding's numbers are erased before they are programmed.
    const u32 code = m_CodePartitionSize;
    const u32 next = code == 0 ? 0 : map[code - 1] == BB_NO_BLOCK ? m_dev_blocks : map[code - 1] + 1;
    if (code < m_ImageFSStartBlock && next < m_DeviceFSStartBlock)
        SkipWalk(d, code, m_ImageFSStartBlock - 1, next, map, nullptr, m_DeviceFSStartBlock - 1);
}

u32 BBMgr_QualcommSkipEFS::EfsFirstLogical()
{
    return m_ImageFSStartBlock;
}

BB_SCHEME_REGISTER(43, "Qualcomm MSM EFS Skip", BBMgr_QualcommSkipEFS, BBMgr_QualcommSkipEFS);
