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
    // The base's check, then each DUT's own checks; the maps are built when the host refused
    // no report.
    virtual bool BadBlocksReadNotify();
    virtual ~BBMgr_QualcommEFS();

    // The code region skip-placed from block 0, the padding as PaddingPlace says, the EFS
    // region skip-placed from the EFS device start.
    void MapBlocks();

protected:
    // For a scheme of this layout whose destructor names another class: it names `className`
    // alone.
    BBMgr_QualcommEFS(BB_SCHEME_CTOR_PARAMS, const char* className);
    // DUT d's bad blocks against the layout: the EFS device start good, and no more bad blocks
    // below it than the padding holds; a failed check rejects the socket. False when the host
    // refused the report.
    virtual bool DutCheck(u32 d);
    // The padding's logical blocks on DUT d, after the code region is placed. Default: none
    // has a place.
    virtual void PaddingPlace(u32 /*d*/, u32* /*map*/) {}
    // The first logical block of the EFS region. Default: the EFS image start, or the first
    // block after the code region when that lies above it.
    virtual u32 EfsFirstLogical();
    // DUT d short of padding: its line, with the block count given, and the rejection. False
    // when the host refused the report.
    bool PaddingShortReject(u32 d, u32 blocks);
    // After DUT d's map is built: an image block the algorithm programs in the code region, or
    // from `efsFirst` on, without a place fails the socket (once). False when no socket was
    // left.
    bool PastEndCheck(u32 d, u32 efsFirst);

    u32 m_ImageFSStartBlock;  // first image block of the EFS region
    u32 m_DeviceFSStartBlock; // first device block of the EFS region
    u32 m_FSPadding;          // device blocks between the code region and the EFS region
    u32 m_CodePartitionSize;  // blocks of the code region, image blocks 0 on
    const char* m_dev_fs_start_str;
    const char* m_img_fs_start_str;
    const char* m_code_size_str;
    u32* m_BlockMap_p[BB_MAX_DUTS];
    bool m_bMapReportRefused; // the last MapBlocks failed a socket and no socket was left
    const char* m_className_p; // the class the destructor's debug line names
};

#endif
