// Scheme 243: sixteen partitions from settings numbered from 0, cut by two boundaries into
// three groups with their own bad-block policies. The first group keeps every block in place
// and leaves bad ones out; the second takes its blocks in pairs that are written or left out
// together; the third skips bad blocks inside each partition. A socket with a first- or
// second-group partition that has nothing left to write into fails, and the later partitions
// of that group stay unwritten on it.
#ifndef BBMGR_MBBS_MPF_H
#define BBMGR_MBBS_MPF_H

#include "support/PartitionSkip.h"

class BBMgr_MBBS_MPF : public PartitionSkipMgr, private PartitionHooks {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_MBBS_MPF(BB_SCHEME_CTOR_PARAMS);
    ~BBMgr_MBBS_MPF() override;

    bool BBMDisturbBlankCheck() override { return true; }

    void MapBlocks() override;

protected:
    void PartitionSettingsRead() override;

    // The in-place group: a partition whose blocks are all bad fails the socket.
    bool MapBlocks_Branch1(u32 dut, bool socketsLeft);
    // The pair group: a pair with a bad block is left out whole.
    bool MapBlocks_Branch2(u32 dut, bool socketsLeft);

    u32 m_BBSPartition[2]; // the last partition of the first and of the second group

private:
    bool PartitionSkipped(u32 partition) override;
    bool PartitionCheck(u32 dut, u32 partition, u32 bad) override;
    // The first partition of the skip group.
    u32 SkipGroupFirst() const;
    void Unmap(u32 dut, u32 partition);
};

#endif
