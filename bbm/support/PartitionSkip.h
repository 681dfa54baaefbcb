// The settings-defined partitions (sixteen, or as many as the variant reads) with a skip
// inside each, as one base for every scheme that lays its image out this way: the partition
// members, Initialize's steps (the partition settings, the host's block selection around the
// partitions' image blocks, the per-socket maps and the special mark pattern), the map
// building after every power up, the translation through the maps and the pattern's answers.
//
// A scheme on this base passes its PARTITION_VARIANT record (setting names, End rule,
// selection style, "Not enough blocks" line, files and lines) and its PARTITION_MARKS record
// (the mark pattern and when it is offered) to the constructor, and overrides only what its
// own rules add: page data of its own, more settings after the partitions' (override
// PartitionSettingsRead and call this one first), its own answers to the algorithm. A variant
// of more than sixteen partitions passes their number too: the tables are sized by it.
//
//     const PARTITION_VARIANT kFoo = {"BBMgr_Foo", "QMP Partition %d Start", ...};
//     const PARTITION_MARKS kFooMarks = {PARTITION_MARKS::MARKS_ENTRIES, 64, ...};
//     BBMgr_Foo::BBMgr_Foo(BB_SCHEME_CTOR_PARAMS) : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kFoo, kFooMarks) {}
#ifndef SUPPORT_PARTITION_SKIP_H
#define SUPPORT_PARTITION_SKIP_H

#include "BBMgr_Qualcomm.h"
#include "support/PartitionRules.h"

class PartitionSkipMgr : public BBMgr_Qualcomm {
public:
    enum { MPF_MAX_PARTITIONS = 16 };

    PartitionSkipMgr(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant, const PARTITION_MARKS& marks,
                     u32 partitions = MPF_MAX_PARTITIONS);

    // BadBlockMgr::Initialize, then the partitions' steps.
    void Initialize() override;
    using BBMgr_Skip::BlockNumTranslate;
    // The DUTs' maps; "no block" for a logical block outside every partition.
    void BlockNumTranslate(u32 logical, u32* phys) override;
    // The whole device: the host's selection leaves out what lies outside the partitions.
    u32 NumBlocksProgGet() override;
    // The base's check first; the maps are built only when it passed.
    bool BadBlocksReadNotify() override;
    bool HasSpecialBBmark() override;
    u16* GetSpecialBBmark() override;
    ~PartitionSkipMgr() override;

    // Builds the four per-DUT maps from the current bad-block lists; a scheme whose groups of
    // partitions follow rules of their own adds them here.
    virtual void MapBlocks();
    bool IsPartitionUsed(u32 partition);
    // Whether a used partition's blocks hold logical block `block`.
    bool InUsedPartition(u32 block);

protected:
    // Initialize's steps after BadBlockMgr::Initialize, in order: settings, selection, maps,
    // pattern.
    void PartitionsInitialize();
    // Start, End and Length of the sixteen partitions with the variant's checks; a scheme that
    // reads more settings after them overrides this and calls it first.
    virtual void PartitionSettingsRead();
    virtual void SelectionSet();
    void BlockMapsGet();
    void SpecialBBmarkBuild();
    // The partition members as the rules take them.
    PARTITION_TABLES Tables();

    // For a scheme whose layout can leave selected image blocks without a place on a socket
    // (call it from PageDataGet): once per power up, before the first page of a program or
    // verify, those blocks of the image are looked at. Erased ones are left out with one line,
    // "N erased image blocks left out: " and `why`; data outside every used partition ends
    // the operation with error 41; data inside one fails, through UnplacedDataReject, the
    // sockets still in the job that lack the block.
    void UnplacedImageCheckOnce(const char* why);
    // Whether the check looks at logical block `logical`. Default: every block.
    virtual bool PlaceRequired(u32 /*logical*/) { return true; }
    // Default: as a skip pushed past the device, each such socket fails alone with the skip's
    // line (error 40 only when no socket is left).
    virtual void UnplacedDataReject(u32 logical, u32* phys);

    // The partition tables, m_dwPartitions entries each, all in one allocation (null when it
    // was refused: Initialize then ends with error 553).
    u32 m_dwPartitions;
    u32* m_dwPartitionStart;
    u32* m_dwPartitionEnd;
    u32* m_dwPartitionLength;
    u32* m_dwPartitionSize;
    u32* m_dwPartitionBadBlocks[BB_MAX_DUTS];
    u16* m_SpecialBBmark_p;
    u32* m_dwPartitionGap; // blocks deselected on each partition's account
    u32* m_PartitionTables_p;
    u32* m_BlockMap_p[BB_MAX_DUTS];
    const PARTITION_VARIANT* m_variant_p; // the variant's rules
    const PARTITION_MARKS* m_marks_p;     // its mark pattern
    bool m_bMapReportRefused;             // the last MapBlocks failed a socket and no socket was left
    bool m_bUnplacedChecked;              // UnplacedImageCheckOnce looked since the last power up
};

#endif
