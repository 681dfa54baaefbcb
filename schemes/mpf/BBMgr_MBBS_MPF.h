// Scheme 243: sixteen partitions from settings numbered from 0, cut by two boundaries into
// three groups with their own bad-block policies. The first group keeps every block in place
// and leaves bad ones out; the second takes its blocks in pairs that are written or left out
// together; the third skips bad blocks inside each partition. A socket with a first- or
// second-group partition that has nothing left to write into fails, and the later partitions
// of that group stay unwritten on it.
#ifndef BBMGR_MBBS_MPF_H
#define BBMGR_MBBS_MPF_H

#include "support/PartitionSkip.h"

// The partition record of the ALG_MBBS schemes: "ALG_MBBS: Partition %d Start", Size and
// Length numbered from 0 (the scheme reads them itself), the "Not enough blocks in partition
// %d on SKT %d" line, every error naming `file` at `line`.
constexpr PARTITION_VARIANT MbbsVariant(const char* className, const char* file, u16 line)
{
    PARTITION_VARIANT v = PartitionSkipVariant(className, "ALG_MBBS: Partition %d Start", "ALG_MBBS: Partition %d Size",
                                               "ALG_MBBS: Partition %d Length", PARTITION_SHORT_SKT, file, line);
    v.firstNumber = 0;
    return v;
}

class BBMgr_MBBS_MPF : public PartitionSkipMgr, protected PartitionHooks {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MBBS_MPF(BB_SCHEME_CTOR_PARAMS);
    ~BBMgr_MBBS_MPF() override;

    bool BBMDisturbBlankCheck() override { return true; }

    void MapBlocks() override;

protected:
    // A member with rules of its own passes its records (its files and lines, its pattern).
    BBMgr_MBBS_MPF(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant, const PARTITION_MARKS& marks);

    void PartitionSettingsRead() override;
    // The sixteen partitions' Start, Size and Length and their checks.
    void MbbsPartitionsRead();
    // "ALG_MBBS: BBS %d partition" into m_BBSPartition[b] when it is given.
    bool BoundaryRead(u32 b);

    // The in-place group: a partition whose blocks are all bad fails the socket.
    bool MapBlocks_Branch1(u32 dut, bool socketsLeft);
    // The pair group: a pair with a bad block is left out whole.
    bool MapBlocks_Branch2(u32 dut, bool socketsLeft);
    // Partitions first .. last kept in place, each taken in groups of `group` blocks from its
    // Start (0: the whole partition), the last group cut at the partition's End: a group
    // whose blocks are all bad fails the socket, and the later partitions stay unwritten on it.
    bool InPlaceGroupsCheck(u32 dut, u32 first, u32 last, u32 group, bool socketsLeft);

    bool PartitionSkipped(u32 partition) override;
    bool PartitionCheck(u32 dut, u32 partition, u32 bad) override;
    // The first partition of the skip group.
    u32 SkipGroupFirst() const;
    void Unmap(u32 dut, u32 partition);

    u32 m_BBSPartition[2]; // the last partition of the first and of the second group
};

#endif
