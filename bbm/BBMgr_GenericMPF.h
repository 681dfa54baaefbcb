// Scheme 116: the 16 settings-defined partitions of scheme 26 with the same per-partition
// skip, but the whole device is deselected first and then exactly each used partition's image
// blocks are selected, so the partitions may come in any order. Its short mark pattern is
// offered only for small pages.
#ifndef BBMGR_GENERIC_MPF_H
#define BBMGR_GENERIC_MPF_H

#include "BBMgr_Qualcomm.h"
#include "BBMgr_QualcommMPF.h"

class BBMgr_GenericMPF : public BBMgr_Qualcomm {
public:
    enum { MPF_MAX_PARTITIONS = BBMgr_QualcommMPF::MPF_MAX_PARTITIONS, GMPF_MARK_ENTRIES = 9 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_GenericMPF(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();
    using BBMgr_Skip::BlockNumTranslate;
    virtual void BlockNumTranslate(u32 logical, u32* phys);
    virtual u32 NumBlocksProgGet();
    virtual bool BadBlocksReadNotify();
    virtual bool HasSpecialBBmark();
    virtual u16* GetSpecialBBmark();
    virtual ~BBMgr_GenericMPF();

    void MapBlocks();
    bool IsPartitionUsed(u32 partition);

protected:
    // The steps of Initialize.
    void PartitionSettingsRead();
    void SelectionSet();
    void SpecialBBmarkBuild();

    u32 m_dwPartitionStart[MPF_MAX_PARTITIONS];
    u32 m_dwPartitionEnd[MPF_MAX_PARTITIONS];
    u32 m_dwPartitionLength[MPF_MAX_PARTITIONS];
    u32 m_dwPartitionSize[MPF_MAX_PARTITIONS];
    u32 m_dwPartitionBadBlocks[BB_MAX_DUTS][MPF_MAX_PARTITIONS];
    u16* m_SpecialBBmark_p;
    u32 m_dwPartitionGap[MPF_MAX_PARTITIONS]; // not used by this scheme
    u32* m_BlockMap_p[BB_MAX_DUTS];
    const char* m_part_length_str[MPF_MAX_PARTITIONS];
    const char* m_part_start_str[MPF_MAX_PARTITIONS];
    const char* m_part_end_str[MPF_MAX_PARTITIONS];
    bool m_bMapReportRefused; // the last MapBlocks failed a socket and no socket was left
};

#endif
