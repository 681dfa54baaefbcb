// Scheme 115: partitions as in scheme 26, but counted by a setting and numbered from 0, with
// the image starting after a data offset of whole blocks that is never programmed. Only each
// partition's image blocks, shifted by the offset, stay selected, with a single commit.
#ifndef BBMGR_QUALCOMM_MPF_21_H
#define BBMGR_QUALCOMM_MPF_21_H

#include "BBMgr_Qualcomm.h"
#include "support/PartitionRules.h"

// The record of a variant of these partitions: the settings, data offset, End rule, cut at the
// device end and selection of scheme 115, with the variant's class, "Not enough blocks" line
// and file; every error of its settings and maps names `line`.
constexpr PARTITION_VARIANT QualcommMPF21Variant(const char* className, const char* shortFormat, const char* file,
                                                 u16 line)
{
    return {className,
            "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 0,
            "QMP Max Partitions", true,
            "QMP Data Offset",
            PARTITION_VARIANT::END_ON_DEVICE,
            true,  // cut at the device's end
            false, // an unused partition selects nothing
            PARTITION_VARIANT::SELECT_WINDOWS,
            shortFormat,
            file, file,
            {line, line, line, line, line, line, line, line, line, line, line, line, line}};
}

// The variants of these partitions (their own schemes, with their own classes) pass their
// record to the protected constructor and add their rules through the partition hooks.
class BBMgr_QualcommMPF_21 : public BBMgr_Qualcomm, protected PartitionHooks {
public:
    enum { MPF21_MARK_ENTRIES = 64 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();
    using BBMgr_Skip::BlockNumTranslate;
    virtual void BlockNumTranslate(u32 logical, u32* phys);
    virtual u32 NumBlocksProgGet();
    virtual bool BadBlocksReadNotify();
    virtual bool HasSpecialBBmark();
    virtual u16* GetSpecialBBmark();
    virtual ~BBMgr_QualcommMPF_21();

    void MapBlocks();
    bool IsPartitionUsed(u32 partition);

protected:
    // A variant of these partitions, by its record; the record's className names the class in
    // the destructor's debug line.
    BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant);

    // Initialize after BadBlockMgr::Initialize: the settings, the selection, the maps and the
    // pattern.
    void PartitionsInitialize();
    // Its steps. A variant with tables of its own allocates them with the others.
    virtual void PartitionTablesAlloc(u32 n);
    void PartitionTablesFree();
    void SelectionSet();
    void SpecialBBmarkBuild();
    // The pattern's entry for the setting "BB Mark position", a byte offset into the spare
    // area: one entry per bus word.
    virtual u32 MarkPositionEntry(u32 position);
    // The common check: a partition short of good blocks fails the socket.
    virtual bool PartitionCheck(u32 dut, u32 partition, u32 bad);
    // The partition members as the rules take them.
    PARTITION_TABLES Tables();

    u32* m_PartitionStart_p;
    u32* m_PartitionEnd_p;
    u32* m_PartitionLength_p;
    u32* m_PartitionSize_p;
    u32* m_PartitionBadBlocks_p[BB_MAX_DUTS];
    u16* m_SpecialBBmark_p;
    u32* m_BlockMap_p[BB_MAX_DUTS];
    u32 m_num_partitions;
    u32 m_DataOffset;       // bus words of the image
    u32 m_DataOffsetBlocks; // the same in blocks, spare area included
    const PARTITION_VARIANT* m_variant_p; // the variant's rules
    bool m_bMapReportRefused;             // the last MapBlocks failed a socket and no socket was left
};

#endif
