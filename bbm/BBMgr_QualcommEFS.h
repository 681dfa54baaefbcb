// Scheme 9: a boot and code region at the start of the device, written from block 0 past the
// bad blocks, and an EFS region taken from its own image block and written from its own
// device block, again past the bad blocks. The image blocks between the two are padding that
// is not programmed; the device blocks between them take up the code region's bad blocks.
#ifndef BBMGR_QUALCOMM_EFS_H
#define BBMGR_QUALCOMM_EFS_H

#include "BBMgr_Qualcomm.h"

class BBMgr_QualcommEFS : public BBMgr_Qualcomm {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_QualcommEFS(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();
    using BBMgr_Skip::BlockNumTranslate;
    virtual void BlockNumTranslate(u32 logical, u32* phys);
    virtual bool BadBlocksReadNotify();
    virtual ~BBMgr_QualcommEFS();

    void MapBlocks();

protected:
    u32 m_ImageFSStartBlock;  // first image block of the EFS region
    u32 m_DeviceFSStartBlock; // first device block of the EFS region
    u32 m_FSPadding;          // device blocks between the code region and the EFS region
    u32 m_CodePartitionSize;  // blocks of the code region, image blocks 0 on
    const char* m_dev_fs_start_str;
    const char* m_img_fs_start_str;
    const char* m_code_size_str;
    u32* m_BlockMap_p[BB_MAX_DUTS];
    bool m_bMapReportRefused; // the last MapBlocks failed a socket and no socket was left
};

#endif
