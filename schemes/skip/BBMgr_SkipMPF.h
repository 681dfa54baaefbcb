// Scheme 66: the image is laid into the partitions the SMP settings give in pages; in each
// socket a partition's image blocks go onto that partition's good blocks, counted from its
// start. The blocks after each partition's image data and every block outside the partitions
// are deselected in the host's block selection.
//
// The partition rules themselves are support/PartitionRules.h; this class keeps the SMP
// partitions' members and is the base of the other SMP layouts: a layout passes its
// PARTITION_VARIANT record and the number of partitions it takes to the protected constructor,
// and overrides what else it changes (a special range walked in pairs, a boot partition).
#ifndef BBMGR_SKIPMPF_H
#define BBMGR_SKIPMPF_H

#include "BBMgr_Skip.h"
#include "support/PartitionRules.h"

class BBMgr_SkipMPF : public BBMgr_Skip, protected PartitionHooks {
public:
    enum { SMP_MAX_PARTITIONS = 28, SMP_MARK_ENTRIES = 64 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_SkipMPF(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    using BBMgr_Skip::BlockNumTranslate;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    bool BadBlocksReadNotify() override;
    bool HasSpecialBBmark() override;
    u16* GetSpecialBBmark() override;
    ~BBMgr_SkipMPF() override;

    // Builds the four per-DUT maps from the current bad-block lists.
    void MapBlocks();
    bool IsPartitionUsed(u32 partition);

    // The record of an SMP layout: the SMP settings in pages, counted by "SMP Partition
    // Number", in ascending order, with the layout's class, file, lines, selection and whether
    // a place stays inside its partition.
    static constexpr PARTITION_VARIANT SmpVariant(const char* className, const char* file,
                                                  PARTITION_VARIANT::SELECT_STYLE_E selectStyle,
                                                  bool placesInPartition, PARTITION_LINES lines)
    {
        return {className,
                "SMP Partition %d Start", "SMP Partition %d End", "SMP Partition %d Length", 1,
                "SMP Partition Number", false, // counted by a setting
                nullptr,                       // no data offset
                PARTITION_VARIANT::END_ON_DEVICE,
                false,                         // nothing is cut: data past the device is refused
                true,                          // ascending: the outside walk goes up through them
                selectStyle,
                "Not enough blocks in partition %d on DUT%d \n",
                file, file,
                lines,
                PARTITION_VARIANT::UNIT_PAGES,
                placesInPartition,
                nullptr, nullptr};
    }

protected:
    // A layout of at most `capacity` SMP partitions, by its record; the record's className
    // names the class in the destructor's debug line.
    BBMgr_SkipMPF(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant, u32 capacity);

    // The partition rules' hooks: the common shortage check.
    bool PartitionCheck(u32 dut, u32 partition, u32 bad) override;

    // The steps of Initialize, for the layouts built on this one.
    void PartitionSettingsRead(); // the count, then each partition in blocks
    void SelectionSet();          // the variant's deselection and its commit
    // The 64-entry mark pattern with the codes of the mark settings; a later call keeps the
    // pattern it has. Any bus but x8 and x16 is error 553 at lineBusWidth.
    void SpecialBBmarkBuild(u16 lineBusWidth);
    // Settings, selection, maps and mark pattern, as this layout takes them.
    void LayoutInitialize(u16 lineBusWidth);
    // The partition members as the rules take them, and all of them emptied.
    PARTITION_TABLES Tables();
    void TablesClear();

    u32 m_dwPartitionStart[SMP_MAX_PARTITIONS];
    u32 m_dwPartitionEnd[SMP_MAX_PARTITIONS];
    u32 m_dwPartitionLength[SMP_MAX_PARTITIONS];
    u32 m_dwPartitionSize[SMP_MAX_PARTITIONS];
    u32 m_dwPartitionBadBlocks[BB_MAX_DUTS][SMP_MAX_PARTITIONS];
    u32 m_num_partitions;
    u16* m_SpecialBBmark_p;
    u32 m_dwPartitionGap[SMP_MAX_PARTITIONS];
    u32* m_BlockMap_p[BB_MAX_DUTS];
    const char* m_part_number_str;
    const char* m_part_length_str[SMP_MAX_PARTITIONS];
    const char* m_part_start_str[SMP_MAX_PARTITIONS];
    const char* m_part_end_str[SMP_MAX_PARTITIONS];
    const PARTITION_VARIANT* m_variant_p; // the layout's rules
    u32 m_capacity;                       // partitions the layout takes at most
    bool m_bMapReportRefused;             // the last MapBlocks failed a socket and no socket was left
};

#endif
