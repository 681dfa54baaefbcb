// Scheme 26: the device is divided into up to 16 partitions given by settings; in each socket
// a partition's image blocks go onto that partition's good blocks, counted from its start, so
// that bad blocks never push data into the next partition. Everything outside the partitions'
// image blocks is deselected in the host's block selection.
//
// The partition rules here (settings, gap deselection, the per-partition skip map and the
// special bad-block mark pattern) are shared by the other partition schemes: the static
// helpers below serve the classes that do not derive from this one.
#ifndef BBMGR_QUALCOMM_MPF_H
#define BBMGR_QUALCOMM_MPF_H

#include "BBMgr_Qualcomm.h"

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

    // --- Shared partition helpers -------------------------------------------------------
    // The setting names of the 16 partitions, numbered from 1.
    static const char* const PartitionStartNames[MPF_MAX_PARTITIONS];
    static const char* const PartitionEndNames[MPF_MAX_PARTITIONS];
    static const char* const PartitionLengthNames[MPF_MAX_PARTITIONS];
    // Points a scheme's three name tables at them.
    static void PartitionNamesSet(const char** startStr, const char** endStr, const char** lengthStr);

    // Source positions of the errors a partition's settings can raise.
    struct PARTITION_LINES {
        u16 start, end, length; // missing setting
        u16 endCheck;           // "Partition End Address exceeds device size."
    };

    // Reads one partition's Start, End and Length as required settings and checks them.
    // End past the device is refused; a used Start past the device is refused as an
    // unexpected setting. With cutAtDevice, a used partition whose image data (shifted by
    // dataShift blocks) runs past the device has its Length cut at the device end, with an
    // event-log line. missingFile names the source of the missing-setting errors.
    static void PartitionSettingsGet(BadBlockMgr* mgr, const char* startName, const char* endName,
                                     const char* lengthName, u32* start, u32* end, u32* length, u32* size,
                                     const PARTITION_LINES& lines, const char* file, const char* missingFile,
                                     u32 dataShift, bool cutAtDevice);

    // Every partition unused (Start "no block"), empty and without bad blocks: pool memory is
    // not cleared, so the constructors start from here.
    static void PartitionTablesClear(u32* start, u32* end, u32* length, u32* size, u32* gap,
                                     u32 (*badBlocks)[MPF_MAX_PARTITIONS]);

    // The DUT's listed bad blocks that lie in [first, last], compared unsigned.
    static u32 PartitionBadBlocksCount(const BB_TABLE_ENTRY* list, u32 listed, u32 first, u32 last);

    // True when a partition of `size` blocks holding `length` image blocks lacks good blocks
    // for them with `bad` bad blocks in it. size is End - Start + 1, taken as signed, so a
    // partition that ends before its start, or a Length above its size, is always short.
    static bool PartitionShort(u32 start, u32 end, u32 length, u32 bad);

    // The per-partition skip: logical blocks first .. last go, in order, onto the blocks at or
    // after physStart that are not in the list. A block that would lie at or past the device
    // end has no place (BB_NO_BLOCK); logical blocks at or past the device are not written.
    static void PartitionWalk(const BB_TABLE_ENTRY* list, u32 listed, u32 first, u32 last, u32 physStart,
                              u32 devBlocks, u32* map);

    // How MapBlocks reports: the "Not enough blocks" line (partition index, socket label) and
    // the source positions of its two assertions.
    struct MAP_ERRORS {
        const char* shortFormat;
        u16 lineEnd, lineStart;
        const char* file;
    };

    // Builds every DUT's map from its bad-block list: each used partition (Start not "no
    // block") of the count is checked for good blocks and walked; a DUT lacking them is
    // dropped. badCounts holds per DUT the count of each partition's bad blocks. Returns false
    // when a report found no socket left.
    static bool PartitionsMap(BadBlockMgr* mgr, u32 count, const u32* start, const u32* end, const u32* length,
                              u32 dataShift, u32* const* maps, u32* const* badCounts, const MAP_ERRORS& errors);

    // Posts "Not enough blocks ..." (a format taking the partition index and the socket label)
    // and drops the DUT's socket. Returns what the host answered.
    static bool PartitionShortReport(FlashProgAPI* api_p, const char* format, u32 partition, u32 dut);

protected:
    // The steps of Initialize, for the schemes built on this one.
    void PartitionSettingsRead();
    void GapsDeselect();
    // The mark pattern of one code per spare byte; a later call keeps the pattern it has.
    void SpecialBBmarkBuild();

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
    bool m_bMapReportRefused; // the last MapBlocks failed a socket and no socket was left
};

#endif
