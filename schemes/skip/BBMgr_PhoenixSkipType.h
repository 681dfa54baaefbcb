// Scheme 203: two fixed partitions, a boot partition of 8 blocks at the device's start that
// holds the image's first 4 blocks, and a file-system partition from block 8 to the device's
// end that holds as many of the next image blocks as "Phoenix FileSystem Partition Length"
// says. Each partition tolerates its own number of bad blocks, and inside each the image skips
// bad blocks from the partition's first block. The image blocks after the file system's are
// taken out of the job.
#ifndef BBMGR_PHOENIX_SKIP_TYPE_H
#define BBMGR_PHOENIX_SKIP_TYPE_H

#include "BBMgr_Skip.h"
#include "support/PartitionRules.h"

class BBMgr_PhoenixSkipType : public BBMgr_Skip, protected PartitionHooks {
public:
    enum {
        PHOENIX_PARTITIONS = 2,
        BOOT_BLOCKS = 8,         // partition 0: blocks 0 to 7
        BOOT_IMAGE_BLOCKS = 4,   // image blocks 0 to 3, and the bad blocks it tolerates
        SPARE_TOLERANCE_MIN = 20 // fewer spare blocks in the file system: each may be bad
    };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_PhoenixSkipType(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    bool BadBlocksReadNotify() override;
    using BBMgr_Skip::BlockNumTranslate;
    void BlockNumTranslate(u32 logical, u32* phys) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    ~BBMgr_PhoenixSkipType() override;

protected:
    // The two partitions as the rules take them.
    PARTITION_TABLES Tables();
    // The partition rules' hooks: each partition's own tolerance.
    bool PartitionCheck(u32 dut, u32 partition, u32 bad) override;

    u32 m_dwPartitionStart[PHOENIX_PARTITIONS];
    u32 m_dwPartitionEnd[PHOENIX_PARTITIONS];    // last block, inclusive
    u32 m_dwPartitionLength[PHOENIX_PARTITIONS]; // image blocks
    u32 m_dwPartitionMaxBad[PHOENIX_PARTITIONS]; // bad blocks tolerated
    u32 m_dwPartitionBadBlocks[BB_MAX_DUTS][PHOENIX_PARTITIONS];
    u32* m_BlockMap_p[BB_MAX_DUTS];
    u32 m_dwPartitionSize[PHOENIX_PARTITIONS];    // End - Start + 1
    u32 m_dwPartitionLogical[PHOENIX_PARTITIONS]; // first logical block: 0, and 4 below block 8
    bool m_bMapReportRefused; // the last map failed a socket and no socket was left
};

#endif
