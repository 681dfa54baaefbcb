// Scheme 26: the device is divided into up to 16 partitions given by settings; in each socket
// a partition's image blocks go onto that partition's good blocks, counted from its start, so
// that bad blocks never push data into the next one. Everything outside the partitions' image
// blocks is deselected in the host's block selection.
//
// The partition rules themselves are support/PartitionRules.h; this class keeps the sixteen
// partitions' members and its own mark pattern, and is the base of the variants of these
// sixteen partitions: a variant passes its PARTITION_VARIANT record to the protected
// constructor and overrides what else its Part changes.
#ifndef BBMGR_QUALCOMM_MPF_H
#define BBMGR_QUALCOMM_MPF_H

#include "BBMgr_Qualcomm.h"
#include "support/PartitionRules.h"

class BBMgr_QualcommMPF : public BBMgr_Qualcomm {
public:
    enum { MPF_MAX_PARTITIONS = 16 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_QualcommMPF(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();
    using BBMgr_Skip::BlockNumTranslate;
    virtual void BlockNumTranslate(u32 logical, u32* phys);
    virtual u32 NumBlocksProgGet();
    virtual bool BadBlocksReadNotify();
    virtual bool HasSpecialBBmark();
    virtual u16* GetSpecialBBmark();
    virtual ~BBMgr_QualcommMPF();

    // Builds the four per-DUT maps from the current bad-block lists.
    void MapBlocks();
    bool IsPartitionUsed(u32 partition);

    // The setting names of the 16 partitions, numbered from 1.
    static const char* const PartitionStartNames[MPF_MAX_PARTITIONS];
    static const char* const PartitionEndNames[MPF_MAX_PARTITIONS];
    static const char* const PartitionLengthNames[MPF_MAX_PARTITIONS];

protected:
    // A variant of the sixteen partitions, by its record; the record's className names the
    // class in the destructor's debug line.
    BBMgr_QualcommMPF(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant);

    // The steps of Initialize, for the schemes built on this one.
    void PartitionSettingsRead();
    void SelectionSet();
    // The mark pattern of one code per spare byte; a later call keeps the pattern it has.
    void SpecialBBmarkBuild();
    // The partition members as the rules take them.
    PARTITION_TABLES Tables();

    u32 m_dwPartitionStart[MPF_MAX_PARTITIONS];
    u32 m_dwPartitionEnd[MPF_MAX_PARTITIONS];
    u32 m_dwPartitionLength[MPF_MAX_PARTITIONS];
    u32 m_dwPartitionSize[MPF_MAX_PARTITIONS];
    u32 m_dwPartitionBadBlocks[BB_MAX_DUTS][MPF_MAX_PARTITIONS];
    u16* m_SpecialBBmark_p;
    u32 m_dwPartitionGap[MPF_MAX_PARTITIONS];
    u32* m_BlockMap_p[BB_MAX_DUTS];
    const char* m_part_length_str[MPF_MAX_PARTITIONS];
    const char* m_part_start_str[MPF_MAX_PARTITIONS];
    const char* m_part_end_str[MPF_MAX_PARTITIONS];
    const PARTITION_VARIANT* m_variant_p; // the variant's rules
    bool m_bMapReportRefused;             // the last MapBlocks failed a socket and no socket was left
};

#endif
