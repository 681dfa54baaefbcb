// The rules of the settings-defined partition layouts, written once for every family that
// lays the image into partitions: the partition settings and their checks (every variant
// refuses a layout whose partitions meet, that would drop image data or that places
// nothing), the host's block selection around the partitions' image blocks, the
// per-partition skip map with the rejection of a socket short of good blocks in a partition,
// and the special mark pattern the mark settings describe.
//
// A variant is one PARTITION_VARIANT record: its setting names, their numbering and unit, how
// many partitions it reads, where its data starts in the image, how it checks End, whether it
// cuts a partition at the device's end, how it selects, whether a place may leave its
// partition, its "Not enough blocks" line, and the files, lines and assertion texts its
// errors name. A new variant is a new record. The scheme keeps its
// partition tables in its own members (fixed arrays or allocated ones) and lends them to the
// rules as a PARTITION_TABLES view. A class whose rules add to the common ones (a setting per
// partition, a check of its own, a partition written in place) also lends the rules its
// PartitionHooks. Its special mark pattern is a PARTITION_MARKS record: how many codes,
// where the marks sit, whether the mark settings add theirs, and when the pattern is offered.
// The sixteen-partition schemes built on all of this share one base, PartitionSkipMgr
// (support/PartitionSkip.h).
#ifndef SUPPORT_PARTITION_RULES_H
#define SUPPORT_PARTITION_RULES_H

#include "BadBlockMgr.h"

// The source lines the host sees with each error of a variant (0 where the variant cannot
// raise it).
struct PARTITION_LINES {
    u16 missingCount, zeroCount;       // the count setting absent, or 0
    u16 missingOffset, offsetNotBlock; // the data offset absent, or not whole blocks
    u16 missingStart, missingEnd, missingLength;
    u16 endPastDevice;                 // "Partition End Address exceeds device size."
    u16 startInvalid, lengthInvalid;   // SELECT_EXACT: Start, or Start + Length, off the device
    u16 assertEnd, assertStart;        // the map's "assert failed: endPart<m_dev_blocks" / "...logBlock>=0"
    u16 busWidth = 0;                  // a scheme's own pattern: neither x8 nor x16
};

struct PARTITION_VARIANT {
    // The End check when the settings are read (an unused partition's End, "no block",
    // always passes).
    enum END_RULE_E {
        END_ON_DEVICE,      // End at or past the device's block count is refused
        END_NOT_PAST_DEVICE // only End past the block count; End at it fails the map's assertion
    };
    // The unit of Start, End and Length in the settings.
    enum UNIT_E {
        UNIT_BLOCKS,
        UNIT_PAGES // Start and End rounded down to their block, Length rounded up
    };
    // How the host's block selection of program, verify and read is set.
    enum SELECT_STYLE_E {
        SELECT_GAPS,    // from the last partition down: the blocks between the partition below's
                        // image data (or block 0) and this one's Start, and after the last
                        // partition's data; a commit after each partition
        SELECT_WINDOWS, // every block outside each used partition's image blocks, shifted by the
                        // data offset, deselected in ascending order; one commit
        SELECT_EXACT,   // every block deselected, then each used partition's image blocks
                        // selected, Start and Start + Length checked against the device with
                        // the settings; one commit
        SELECT_GAPS_UNCOMMITTED, // as SELECT_GAPS, but a used last partition is taken like the
                                 // others (the blocks after its image data stay selected), and
                                 // nothing is committed
        SELECT_TAILS,   // from the last partition down, the blocks after each one's image data,
                        // then every block before, between and after the partitions; one commit
        SELECT_TAILS_ABOVE_FIRST // the tails of the partitions above the first only; the first
                                 // partition and every block outside keep the host's selection
    };

    const char* className;      // the scheme's class, named in its destructor's debug line
    const char* startName;      // "QMP Partition %d Start": %d is the partition's number
    const char* endName;
    const char* lengthName;
    u32 firstNumber;            // the number of the first partition in the names: 1 or 0
    const char* countName;      // the required setting that counts the partitions; null: the tables' size
    bool zeroCountRefused;      // a count of 0 is "Image Error: Number of Partitions set to 0."
    const char* dataOffsetName; // the required data offset in bus words, whole blocks; null: none
    END_RULE_E endRule;
    bool cutAtDeviceEnd;        // a used Start off the device is refused, a Length past it is cut
    bool usedInOrder;           // a used partition above an unused one, or below the one
                                // before it, is refused
    SELECT_STYLE_E selectStyle;
    const char* shortFormat;    // "Not enough blocks in partition %d on ...": the index from 0, the socket
    const char* file;           // the source file the errors name
    const char* lookupFile;     // the file named by the missing settings and the map's assertions
    PARTITION_LINES lines;
    // What a few variants change; the defaults keep the rules above.
    UNIT_E unit = UNIT_BLOCKS;
    bool placesInPartition = false;      // a logical block with no good block left in its
                                         // partition has no place, rather than one past End
    const char* assertEndText = nullptr;   // null: "assert failed: endPart<m_dev_blocks"
    const char* assertStartText = nullptr; // null: "assert failed: logBlock>=0"
    bool lengthOnly = false;             // a table from the image: each partition's logical
                                         // blocks are its Length image blocks from its first
                                         // logical block, and the map's assertion is on their end
    const char* endPastDeviceText = nullptr; // null: "Partition End Address exceeds device size."
};

// A scheme's partition tables, lent to the rules.
struct PARTITION_TABLES {
    u32* start;  // first device block (and image block, before the data offset); "no block": unused
    u32* end;    // last device block, inclusive
    u32* length; // image blocks
    u32* size;   // End - Start + 1
    u32* gap;    // the blocks deselected on each partition's account; null when the scheme keeps none
    u32* badBlocks[BadBlockMgr::BB_MAX_DUTS]; // per DUT: the listed bad blocks in Start..End
    u32 count;   // partitions in the tables
    // The first logical block of each partition; null: Start, behind the data offset. A
    // table the image carries names it, and with the variant's lengthOnly its Length image
    // blocks go onto device blocks from Start on.
    u32* logical = nullptr;
};

// Logical blocks the map walks two by two (BadBlockMgr::SKIP_PAIRS).
typedef BadBlockMgr::SKIP_PAIRS PARTITION_PAIRS;

// What a variant's class adds to the common rules while they read its settings and build its
// maps. A class that adds nothing passes no hooks; the defaults below change nothing.
class PartitionHooks {
public:
    // The count setting has been read.
    virtual void PartitionCountRead(u32 /*count*/) {}
    // The data offset has been read, in bus words.
    virtual void PartitionDataOffsetRead(u32 /*words*/) {}
    // Partition i's Start, End and Length have been read, with `number` in their names, and
    // are about to be checked.
    virtual void PartitionSettingsRead(u32 /*partition*/, int /*number*/) {}
    // Whether DUT d's map is built; false leaves the map as it is.
    virtual bool PartitionDutMapped(u32 /*dut*/) { return true; }
    // Whether used partition i goes by the skip rule; false: each of its blocks is written in
    // place, a bad one is left out, and only PartitionInPlaceCheck fails a socket on its
    // account.
    virtual bool PartitionSkipped(u32 /*partition*/) { return true; }
    // The checks of used partition i kept in place on DUT d, `bad` of its blocks listed bad;
    // false when a rejection found no socket left. Default: none.
    virtual bool PartitionInPlaceCheck(u32 /*dut*/, u32 /*partition*/, u32 /*bad*/) { return true; }
    // The logical blocks of used partition i that the skip walk places two by two; null: none.
    // The blocks a pair with a bad block loses count as bad in the partition's check.
    virtual const PARTITION_PAIRS* PartitionPairs(u32 /*partition*/) { return nullptr; }
    // The checks of used partition i on DUT d, `bad` of its blocks listed bad, each failed
    // one rejecting the socket; PartitionRules::ShortCheck is the common one. False when a
    // rejection found no socket left.
    virtual bool PartitionCheck(u32 dut, u32 partition, u32 bad) = 0;

protected:
    ~PartitionHooks() {}
};

// A variant's special bad-block mark pattern: one code per spare-area unit (a byte on x8, a
// word on x16), ended by code 15. A mark is the bus's code: the low byte on x8, the whole word
// on x16 (the mark settings may choose a byte of the word instead).
struct PARTITION_MARKS {
    enum LENGTH_E {
        MARKS_NONE,           // no pattern; the mark settings are not read
        MARKS_ENTRIES,        // `entries` codes, whatever the page
        MARKS_BY_PAGE_SIZE,   // 16, 64 or 224 codes for main areas of 512, 2048 or 4096 bytes
        MARKS_PER_SPARE_BYTE, // one code per spare byte, for main areas of 512, 2048 or 4096
                              // bytes (and 8192 with `upTo8192`)
        MARKS_FIXED           // the marks and the end of `x8` or `x16`, in `entries` codes
    };
    enum OFFER_E {
        OFFER_ALWAYS,
        OFFER_NEVER,           // built, but the algorithm is never given it
        OFFER_ABOVE_512_WORDS, // given only for main areas above 512 bus words
        OFFER_UP_TO_512_WORDS  // given only for main areas of at most 512 bus words
    };
    enum { FIXED_MARKS_MAX = 3 };
    struct FIXED_CODES {
        u32 marks[FIXED_MARKS_MAX]; // the positions of the bus's mark code
        u32 count;                  // how many of them
        u32 end;                    // the position of the end code; every code after it is 0
    };

    LENGTH_E length;
    u32 entries;       // MARKS_ENTRIES and MARKS_FIXED: the codes allocated
    bool upTo8192;     // MARKS_PER_SPARE_BYTE: main areas of 8192 bytes have a pattern too
    bool fromSettings; // the mark settings add their codes (the first unit, the sixth on
                       // 512-byte pages, and the one the offset names)
    FIXED_CODES x8, x16;
    OFFER_E offer;
    u16 pageSizeLine; // "Page Size is not supported": a main area without a defined length
    u16 busWidthLine; // "device data width specified niether 16 nor 8!?"
};

// The "Not enough blocks" lines most variants print: the partition counted from 0, the socket.
const char PARTITION_SHORT_DUT[] = "Not enough blocks in partition %d on DUT%d \n";
const char PARTITION_SHORT_SKT[] = "Not enough blocks in partition %d on SKT %d \n";

// The record of a sixteen-partition skip variant (support/PartitionSkip.h): partitions
// numbered from 1 under the names given, End on the device, a Length past the device cut,
// used partitions from the first on, gaps selected in `style`; every error names `file` at
// `line`.
constexpr PARTITION_VARIANT PartitionSkipVariant(const char* className, const char* startName, const char* endName,
                                                 const char* lengthName, const char* shortFormat, const char* file,
                                                 u16 line,
                                                 PARTITION_VARIANT::SELECT_STYLE_E style = PARTITION_VARIANT::SELECT_GAPS)
{
    return PARTITION_VARIANT{className, startName, endName, lengthName, 1, nullptr, false, nullptr,
                             PARTITION_VARIANT::END_ON_DEVICE, true, true, style, shortFormat, file, file,
                             PARTITION_LINES{0, 0, 0, 0, line, line, line, line, 0, 0, line, line}};
}

// A pattern of codes the mark settings fill: `entries` of them (MARKS_ENTRIES), or as many as
// the page gives (MARKS_BY_PAGE_SIZE, MARKS_PER_SPARE_BYTE); its errors at `line`.
constexpr PARTITION_MARKS MarksFromSettings(PARTITION_MARKS::LENGTH_E length, u32 entries,
                                            PARTITION_MARKS::OFFER_E offer, u16 line)
{
    return PARTITION_MARKS{length, entries, false, true, {}, {}, offer, line, line};
}

// A pattern of fixed codes, no mark setting read; its errors at `line`.
constexpr PARTITION_MARKS MarksFixed(u32 entries, PARTITION_MARKS::FIXED_CODES x8, PARTITION_MARKS::FIXED_CODES x16,
                                     PARTITION_MARKS::OFFER_E offer, u16 line)
{
    return PARTITION_MARKS{PARTITION_MARKS::MARKS_FIXED, entries, false, false, x8, x16, offer, line, line};
}

// No pattern at all.
constexpr PARTITION_MARKS MarksNone()
{
    return PARTITION_MARKS{PARTITION_MARKS::MARKS_NONE, 0, false, false, {}, {}, PARTITION_MARKS::OFFER_NEVER, 0, 0};
}

class PartitionRules {
public:
    // The number of partitions the variant reads: its count setting, or `capacity` (the
    // tables' size) without one. A count the device, or the tables when `capacity` is not 0,
    // cannot hold is refused; 0 says the scheme sizes its tables to the count.
    static u32 CountRead(BadBlockMgr& scheme, const PARTITION_VARIANT& v, u32 capacity,
                         PartitionHooks* hooks = nullptr);
    // The variant's data offset in bus words (0 without one) and in whole blocks, through
    // `blocks`; the offset's blocks are deselected, as they are never programmed.
    static u32 DataOffsetRead(BadBlockMgr& scheme, const PARTITION_VARIANT& v, u32* blocks,
                              PartitionHooks* hooks = nullptr);
    // Every partition unused, empty and without bad blocks: pool memory is not cleared.
    static void TablesClear(const PARTITION_TABLES& t);
    // Start, End and Length of each partition, its size and the variant's checks. Then the
    // layout as a whole, refused ("Unexpected setting for" the setting named) when no
    // partition is used, when a used partition's Length exceeds its size, when the blocks of
    // two used partitions meet, and, for a variant whose gaps are measured from the partition
    // below, when a used partition lies below the one before it: each would drop image data
    // or put two image blocks into one block. A partition whose End is off the device is left
    // to the map's assertion.
    static void SettingsRead(BadBlockMgr& scheme, const PARTITION_VARIANT& v, const PARTITION_TABLES& t,
                             u32 dataShift, PartitionHooks* hooks = nullptr);
    // The host's block selection in the variant's style, commits included.
    static void Select(BadBlockMgr& scheme, const PARTITION_VARIANT& v, const PARTITION_TABLES& t, u32 dataShift);
    // Every DUT's map from its bad-block list: each used partition's bad blocks are counted,
    // a DUT short of good blocks in one is rejected (once for each such partition) and the
    // partition is walked all the same. Image block Start + dataShift onwards go from device
    // block Start on. With hooks, their checks take the place of the shortage check. False
    // when a rejection found no socket left.
    static bool Map(BadBlockMgr& scheme, const PARTITION_VARIANT& v, const PARTITION_TABLES& t, u32 dataShift,
                    u32* const* maps, PartitionHooks* hooks = nullptr);
    // The common check of used partition i on DUT d with `bad` listed bad blocks in it: short
    // of good blocks for its Length (a Length above its size always is), the socket is
    // rejected with the variant's line. False when the host found no socket left.
    static bool ShortCheck(BadBlockMgr& scheme, const PARTITION_VARIANT& v, const PARTITION_TABLES& t, u32 dut,
                           u32 partition, u32 bad);
    static bool IsUsed(const PARTITION_TABLES& t, u32 partition);
    // The used partitions against each other (see SettingsRead), for a scheme that reads its
    // partition settings itself: no used partition, a Length above its partition's size,
    // partitions whose blocks meet, and with usedInOrder one below the one before it.
    static void LayoutCheck(BadBlockMgr& scheme, const PARTITION_VARIANT& v, const PARTITION_TABLES& t);

    // A table read from the image (its logical blocks given) against the image and the device,
    // before anything is selected or mapped: each used partition's Length within its size, its
    // image blocks in the image's first `imageBlocks` blocks and its blocks on the device, no
    // two used partitions sharing a device block or an image block, and the used partitions'
    // image blocks filling the blocks from `firstImage` on without a gap (what follows them is
    // the scheme's own). Each would drop image data or put two image blocks into one block:
    // error 552 naming `table` in the scheme's `file`.
    static void ImageTableCheck(BadBlockMgr& scheme, const PARTITION_TABLES& t, u32 firstImage, u32 imageBlocks,
                                const char* table, const char* file);

    // The codes the mark settings ("Special BB Mark Valid", "Bad Block Marker Offset", "Bad
    // Block Mark Masks") put into a pattern of `entries` codes: the first spare unit, the
    // sixth on 512-byte pages, and the offset when valid; on x16 the masks choose the byte.
    static void MarkCodesFromSettings(BadBlockMgr& scheme, u16* pattern, u32 entries, u16 lineBusWidth,
                                      const char* file);
    // The variant's pattern into `*pattern`, from host memory, unless one is there already
    // (a later Initialize keeps the pattern it has). A main area the pattern has no length for
    // is refused every time, pattern or not.
    static void MarksBuild(BadBlockMgr& scheme, const PARTITION_MARKS& m, u16** pattern, const char* file);
    // Whether the algorithm is given the pattern on this device.
    static bool MarksOffered(const BadBlockMgr& scheme, const PARTITION_MARKS& m);

private:
    static void GapsDeselect(BadBlockMgr& scheme, const PARTITION_TABLES& t, bool tailAndCommits);
    // The codes of a pattern of the main area's size, 0 when the size has none.
    static u32 MarkEntriesForPage(const BadBlockMgr& scheme, const PARTITION_MARKS& m);
    static void WindowsSelect(BadBlockMgr& scheme, const PARTITION_TABLES& t, u32 dataShift);
    static void ExactSelect(BadBlockMgr& scheme, const PARTITION_TABLES& t);
    static void TailsDeselect(BadBlockMgr& scheme, const PARTITION_TABLES& t, u32 lowest, bool outside);
    // SELECT_EXACT: each used partition's Start, and Start + Length, on the device.
    static void ExactBoundsCheck(BadBlockMgr& scheme, const PARTITION_VARIANT& v, const PARTITION_TABLES& t);
    static void InPlacePlace(BadBlockMgr& scheme, u32 dut, u32 first, u32 last, u32 physStart, u32* map);
};

#endif
