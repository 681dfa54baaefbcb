// The table of partition layouts and per-socket bad blocks, shared by the scheme-level checks
// and the whole-job runs: the settings, the blocks that keep the host's selection, where every
// selected logical block lands in each socket, and which sockets are dropped with which lines.
//
// A row is a LayoutCase, its fields in order; `what` starts with the scheme's ID and a colon.
// The settings-defined partition-skip family shares its rows: each of FamilyLayouts() runs for
// every member (FamilyMembers()), with the member's setting names and "Not enough blocks" line.
// Each row runs as a test of its own named after `what` (LayoutName: "26: one partition over
// the whole device" runs as Id26_one_partition_over_the_whole_device), and a whole job over a
// row carries the row's name too, so one ID or one layout runs alone:
//     test_mpf --gtest_filter='*/Id26_*'        ctest -R '/Id26_one_partition'
#ifndef TESTS_MPF_LAYOUT_TABLE_H
#define TESTS_MPF_LAYOUT_TABLE_H

#include "MpfRig.h"

#include "common/RigHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace mpf {

// Logical blocks logical .. logical + count - 1 go to physical .. physical + count - 1.
struct Seg {
    u32 logical, count, physical;
};

struct LayoutCase {
    std::string what;
    u32 id;
    Settings settings;
    BlockList bad[4];
    std::vector<Span> selected; // the blocks that keep the host's selection
    // Where the selected blocks that the algorithm walks land, per DUT. A DUT without
    // segments takes every such block to the block `shift` below it; a selected block no
    // segment covers has no place on that DUT (Nowhere: none has).
    std::vector<Seg> places[4];
    u32 shift;
    u8 rejected;                    // DUTs dropped
    std::vector<std::string> lines; // the scheme's event-log lines, in order
    bool refused;                   // no socket was left
    std::vector<Span> hostDeselected; // blocks the job had deselected before the scheme
    u8 dutsInJob = 0x0F;              // the DUTs that hold chips (the others are inactive)
};

// The row's test name, and how a failure prints the row.
inline std::string LayoutName(const LayoutCase& c)
{
    return testcommon::TestName(std::string("Id") + c.what);
}

inline void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

inline std::vector<std::string> Short(const char* format, const std::vector<std::pair<int, int>>& args)
{
    std::vector<std::string> out;
    for (const auto& a : args) {
        char text[100];
        std::snprintf(text, sizeof text, format, a.first, a.second);
        out.push_back(text);
    }
    return out;
}

const char kShortSkt[] = "Not enough blocks in partition %d on SKT %d \n";
const char kShortDut[] = "Not enough blocks in partition %d on DUT%d \n";
const char kShortSkt316[] = "Not enough blocks in partition %d on Skt%d \n";

// A DUT on which no logical block has a place.
const std::vector<Seg> Nowhere = {{0, 0, 0}};

// Scheme 298's line for a socket over a limit area's maximum, as the event log takes it: in
// lines of at most 85 characters.
inline std::vector<std::string> OverLimit(int area, int socket)
{
    char text[100];
    std::snprintf(text, sizeof text,
                  "Actual numbers of BB are over max number of BB allowed in the Special Area  %d on DUT%d \n", area,
                  socket);
    const std::string t = text;
    return {t.substr(0, 85), t.substr(85)};
}

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Scheme 243's settings: partitions numbered from 0 by Start, Size and Length, then the
// group boundaries that are given.
struct MbbsPart {
    u32 start, size, length;
};
inline Settings Mbbs(const std::vector<MbbsPart>& parts, const Settings& boundaries = {})
{
    Settings s;
    for (u32 i = 0; i < parts.size(); i++) {
        const std::string n = "ALG_MBBS: Partition " + std::to_string(i);
        s.push_back({n + " Start", parts[i].start});
        s.push_back({n + " Size", parts[i].size});
        s.push_back({n + " Length", parts[i].length});
    }
    s.insert(s.end(), boundaries.begin(), boundaries.end());
    return s;
}

// Scheme 249's settings: its partitions, its boot group ending at partition `boot` in groups
// of `group` blocks, its table copies within `reserved` blocks from `location` down, and more.
inline Settings Mbbs249(const std::vector<MbbsPart>& parts, u32 group, u32 location, u32 reserved,
                        const Settings& more = {}, u32 boot = 0)
{
    return Mbbs(parts, {{"ALG_MBBS: BBS 0 partition", boot},
                        {"MBBS BCH4: Blocks Group for U-Boot", group},
                        {"MBBS BCH4: BB-Table Init Version", 0},
                        {"BB-Table location", location},
                        {"BB-Table reserved block number", reserved}}) +
           more;
}

const char kGoodStart249[] = "Good block information start";
const char kGoodEnd249[] = "Good block information end";

// `count` partitions of `size` blocks from block 0 on, each with `length` image blocks.
inline std::vector<Part> EvenParts(u32 count, u32 size, u32 length)
{
    std::vector<Part> p;
    for (u32 i = 0; i < count; i++)
        p.push_back({size * i, size * i + size - 1, length});
    return p;
}

inline std::vector<Span> EvenSelected(u32 count, u32 size, u32 length)
{
    std::vector<Span> r;
    for (u32 i = 0; i < count; i++)
        r.push_back({size * i, length});
    return r;
}

// Their places on a socket whose bad blocks all lie in the last partition: the others in
// place, then the last partition's segments.
inline std::vector<Seg> EvenPlaces(u32 count, u32 size, u32 length, const std::vector<Seg>& last)
{
    std::vector<Seg> p;
    for (u32 i = 0; i + 1 < count; i++)
        p.push_back({size * i, length, size * i});
    p.insert(p.end(), last.begin(), last.end());
    return p;
}

inline std::vector<LayoutCase> FamilyLayoutCases();

} // namespace mpf

#include "FrameLayoutRows.h"
#include "GmpfLayoutRows.h"
#include "SmpLayoutRows.h"

namespace mpf {

// The rows of the partition schemes of their own, then the family's.
inline std::vector<LayoutCase> BaseLayoutCases()
{
    const u32 N = NO_BLOCK;
    std::vector<LayoutCase> rows = {
        // --- 26: partitions numbered from 1, gaps deselected -------------------------------
        {"26: three packed partitions, a bad block with no spare room",
         26,
         Parts16({{0, 9, 10}, {10, 29, 20}, {30, 39, 10}}),
         {{}, {}, {15}, {}},
         {{0, 40}},
         {{}, {}, {{0, 15, 0}, {15, 14, 16}, {29, 1, 30}, {30, 10, 30}}, {}},
         0,
         0x4,
         Short(kShortSkt, {{1, 2}}),
         false,
         {}},
        {"26: spare room, gaps, a run of bad blocks at a partition's start, block 0 bad",
         26,
         Parts16({{10, 59, 40}, {100, 199, 90}, {300, 1023, 600}}),
         {{10, 11, 12, 55}, {}, {150, 199}, {0}},
         {{10, 40}, {100, 90}, {300, 600}},
         {{{10, 40, 13}, {100, 90, 100}, {300, 600, 300}},
          {},
          {{10, 40, 10}, {100, 50, 100}, {150, 40, 151}, {300, 600, 300}},
          {}},
         0,
         0x8,
         {"Block 0 is bad on Skt1"},
         false,
         {}},
        {"26: exactly the spare blocks bad is accepted, one more drops the socket",
         26,
         Parts16({{0, 29, 25}, {30, 59, 25}}),
         {{31, 32, 33, 34, 35, 36}, {40, 41, 42, 43, 44}, {}, {}},
         {{0, 25}, {30, 25}},
         {{{0, 25, 0}, {30, 1, 30}, {31, 24, 37}}, {{0, 25, 0}, {30, 10, 30}, {40, 15, 45}}, {}, {}},
         0,
         0x1,
         Short(kShortSkt, {{1, 4}}),
         false,
         {}},
        {"26: one partition over the whole device",
         26,
         Parts16({{0, 1023, 1000}}),
         {{1, 500, 1002}, {}, {}, {}},
         {{0, 1000}},
         {{{0, 1, 0}, {1, 498, 2}, {499, 501, 501}}, {}, {}, {}},
         0,
         0,
         {},
         false,
         {}},
        {"26: all sixteen partitions used, the last one's spare blocks at the device end",
         26,
         Parts16(EvenParts(16, 64, 60)),
         {{}, {}, {}, {963, 1020}},
         EvenSelected(16, 64, 60),
         {{}, {}, {}, EvenPlaces(16, 64, 60, {{960, 3, 960}, {963, 56, 964}, {1019, 1, 1021}})},
         0,
         0,
         {},
         false,
         {}},
        {"26: a Length past the device is cut at its end",
         26,
         Parts16({{0, 99, 100}, {1000, 1023, 40}}),
         {{}, {}, {}, {}},
         {{0, 100}, {1000, 24}},
         {},
         0,
         0,
         {"QMP Partition 2 Length runs past the device end, cut to 24 blocks"},
         false,
         {}},
        {"26: small partitions with spare room and gaps, one socket short in the first",
         26,
         Parts16({{1, 6, 4}, {8, 15, 5}}),
         {{2}, {9, 10, 11}, {1, 2, 3}, {}},
         {{1, 4}, {8, 5}},
         {{{1, 1, 1}, {2, 3, 3}, {8, 5, 8}},
          {{1, 4, 1}, {8, 1, 8}, {9, 4, 12}},
          {{1, 4, 4}, {8, 5, 8}},
          {}},
         0,
         0x4,
         Short(kShortSkt, {{0, 2}}),
         false,
         {}},
        // --- 276: 256 partitions, the UBI area from "MTD1 Start block" on ---------------------
        // The socket two bad blocks short in the UBI partition keeps going without its last two
        // blocks; the one short below it is dropped, its blocks past the partition placed nowhere.
        {"276: a socket short in the UBI partition keeps its other blocks, one short below it is dropped",
         276,
         Parts256({{0, 9, 8}, {10, 19, 8}, {20, 29, 10}}) + Settings{{"MTD1 Start block", 20}},
         {{25, 26}, {3, 4, 5}, {12}, {}},
         {{0, 8}, {10, 8}, {20, 10}},
         {{{0, 8, 0}, {10, 8, 10}, {20, 5, 20}, {25, 3, 27}, {28, 1, N}, {29, 1, N}},
          {{0, 3, 0}, {3, 4, 6}, {7, 1, N}, {10, 8, 10}, {20, 10, 20}},
          {{0, 8, 0}, {10, 2, 10}, {12, 6, 13}, {20, 10, 20}},
          {}},
         0,
         0x2,
         Short(kShortSkt, {{0, 3}}),
         false,
         {}},
        {"276: without the UBI area's start every partition drops a socket short in it",
         276,
         Parts256({{0, 9, 8}, {10, 19, 8}, {20, 29, 10}}),
         {{25, 26}, {3, 4, 5}, {12}, {}},
         {{0, 8}, {10, 8}, {20, 10}},
         {{{0, 8, 0}, {10, 8, 10}, {20, 5, 20}, {25, 3, 27}, {28, 1, N}, {29, 1, N}},
          {{0, 3, 0}, {3, 4, 6}, {7, 1, N}, {10, 8, 10}, {20, 10, 20}},
          {{0, 8, 0}, {10, 2, 10}, {12, 6, 13}, {20, 10, 20}},
          {}},
         0,
         0x3,
         Short(kShortSkt, {{2, 4}, {0, 3}}),
         false,
         {}},
        // --- 116: the whole device deselected, then each partition's image blocks -------------
        // --- 160: as 116, its table pages left to its own tests -----------------------------
        {"160: partitions in any order, bad blocks skipped inside each",
         160,
         Parts16({{500, 599, 50}, {0, 99, 80}}),
         {{}, {505}, {}, {2, 3}},
         {{0, 80}, {500, 50}},
         {{}, {{0, 80, 0}, {500, 5, 500}, {505, 45, 506}}, {}, {{0, 2, 0}, {2, 78, 4}, {500, 50, 500}}},
         0,
         0,
         {},
         false,
         {}},
        {"160: one bad block more than the spare room",
         160,
         Parts16({{0, 49, 45}, {100, 109, 5}}),
         {{}, {}, {}, {1, 2, 3, 4, 5, 6}},
         {{0, 45}, {100, 5}},
         {{}, {}, {}, {{0, 1, 0}, {1, 44, 7}, {100, 5, 100}}},
         0,
         0x8,
         Short(kShortDut, {{0, 1}}),
         false,
         {}},
        // --- 184: as 116, and the last two blocks, the tables', selected in place --------------
        {"184: the partitions skip, the two table blocks stay where they are",
         184,
         Parts16({{500, 599, 50}, {0, 99, 80}}),
         {{}, {505}, {}, {2, 3}},
         {{0, 80}, {500, 50}, {1022, 2}},
         {{}, {{0, 80, 0}, {500, 5, 500}, {505, 45, 506}, {1022, 2, 1022}}, {}, {{0, 2, 0}, {2, 78, 4}, {500, 50, 500}, {1022, 2, 1022}}},
         0,
         0,
         {},
         false,
         {}},
        {"116: partitions in any order; the job's own deselection inside them is undone",
         116,
         Parts16({{500, 599, 50}, {0, 99, 80}, {200, 299, 0}}),
         {{}, {505}, {}, {}},
         {{0, 80}, {500, 50}},
         {{}, {{0, 80, 0}, {500, 5, 500}, {505, 45, 506}}, {}, {}},
         0,
         0,
         {},
         false,
         {{510, 20}, {900, 10}}},
        {"116: one bad block more than the spare room",
         116,
         Parts16({{0, 49, 45}}),
         {{}, {}, {}, {1, 2, 3, 4, 5, 6}},
         {{0, 45}},
         {{}, {}, {}, {{0, 1, 0}, {1, 44, 7}}},
         0,
         0x8,
         Short(kShortDut, {{0, 1}}),
         false,
         {}},
        {"116: image data ending at the device end",
         116,
         Parts16({{1000, 1023, 24}}),
         {{}, {}, {}, {}},
         {{1000, 24}},
         {},
         0,
         0,
         {},
         false,
         {}},
        {"116: small partitions, gaps between them, one socket short in the first",
         116,
         Parts16({{2, 7, 3}, {10, 13, 2}}),
         {{3}, {10, 11}, {2, 4, 5, 6}, {12}},
         {{2, 3}, {10, 2}},
         {{{2, 1, 2}, {3, 2, 4}, {10, 2, 10}},
          {{2, 3, 2}, {10, 2, 12}},
          {{2, 1, 3}, {3, 2, 7}, {10, 2, 10}},
          {}},
         0,
         0x4,
         Short(kShortDut, {{0, 2}}),
         false,
         {}},
        // --- 86: partitions in the XOR-remapped order (block XOR 0x3E0 on this device) ------
        // Physical 993 is remapped 1; physical 5, 33 and 1000 are remapped 997, 993 and 8 (out
        // of order until sorted; block 0 bad would drop the socket); physical 992 .. 996 (remapped 0 .. 4) leave the first
        // partition one block short, its last block placed past End at remapped 32, and
        // physical 965 is remapped 37, inside the second.
        {"86: bad blocks converted into the remapped order and sorted, one socket short in the first",
         86,
         Parts16({{0, 31, 28}, {36, 47, 10}}),
         {{993}, {5, 33, 1000}, {}, {992, 993, 994, 995, 996, 965}},
         {{0, 28}, {36, 10}},
         {{{0, 1, 992}, {1, 27, 994}, {36, 10, 964}},
          {{0, 8, 992}, {8, 20, 1001}, {36, 10, 964}},
          {{0, 28, 992}, {36, 10, 964}},
          {{0, 27, 997}, {27, 1, 960}, {36, 1, 964}, {37, 9, 966}}},
         0,
         0x8,
         Short(kShortDut, {{0, 1}}),
         false,
         {}},
        // --- 115: partitions numbered from 0, behind a data offset ---------------------------
        {"115: no data offset",
         115,
         Parts21({{0, 99, 90}, {100, 199, 100}}, 0),
         {{50}, {}, {}, {}},
         {{0, 90}, {100, 100}},
         {{{0, 50, 0}, {50, 40, 51}, {100, 100, 100}}, {}, {}, {}},
         0,
         0,
         {},
         false,
         {}},
        {"115: a data offset of one block",
         115,
         Parts21({{0, 99, 90}, {100, 199, 90}}, 1),
         {{}, {}, {1, 120}, {}},
         {{1, 90}, {101, 90}},
         {{}, {}, {{1, 1, 0}, {2, 89, 2}, {101, 20, 100}, {121, 70, 121}}, {}},
         1,
         0,
         {},
         false,
         {}},
        {"115: image data running into the offset's last blocks keeps its own skip",
         115,
         Parts21({{0, 9, 9}, {10, 19, 10}}, 2),
         {{}, {5}, {}, {}},
         {{2, 9}, {12, 10}},
         {{}, {{2, 5, 0}, {7, 4, 6}, {12, 10, 10}}, {}, {}},
         2,
         0,
         {},
         false,
         {}},
        {"115: an unused partition selects nothing",
         115,
         Parts21({{100, 199, 50}, {N, N, 5}}, 0),
         {{}, {}, {}, {}},
         {{100, 50}},
         {},
         0,
         0,
         {},
         false,
         {}},
        {"115: a Length past the device behind the offset is cut",
         115,
         Parts21({{1000, 1023, 30}}, 1),
         {{}, {}, {}, {}},
         {{1001, 23}},
         {},
         1,
         0,
         {"QMP Partition 0 Length runs past the device end, cut to 23 blocks"},
         false,
         {}},
        // --- 298, 306, 316, 182: the v2.1 partitions, each with its own rule -------------------
        {"298: a limit area over its maximum drops that socket alone; an unused partition's area is not looked at",
         298,
         Parts21({{0, 19, 16}, {20, 39, 16}}, 0) + Limit(1, 0, 9, 1) + Limit(2, 20, 39, 0) + Limit(3, 0, 1024, 0),
         {{2, 4}, {25}, {12}, {}},
         {{0, 16}, {20, 16}},
         {{{0, 2, 0}, {2, 1, 3}, {3, 13, 5}, {20, 16, 20}},
          {{0, 16, 0}, {20, 5, 20}, {25, 11, 26}},
          {{0, 12, 0}, {12, 4, 13}, {20, 16, 20}},
          {}},
         0,
         0x3,
         OverLimit(1, 4) + OverLimit(2, 3),
         false,
         {}},
        {"298: over a limit area and short of spare room, two lines; behind a data offset",
         298,
         Parts21({{0, 9, 8}, {10, 19, 8}}, 1) + Limit(1, 0, 9, 1),
         {{}, {}, {}, {2, 3, 4}},
         {{1, 8}, {11, 8}},
         {{}, {}, {}, {{1, 2, 0}, {3, 6, 5}, {11, 8, 10}}},
         1,
         0x8,
         OverLimit(1, 1) + Short(kShortDut, {{0, 1}}),
         false,
         {}},
        {"298: a data offset with image blocks up to the partition's end",
         298,
         Parts21({{0, 9, 10}, {10, 19, 9}}, 2),
         {{}, {12}, {}, {}},
         {{2, 19}},
         {{}, {{2, 10, 0}, {12, 2, 10}, {14, 7, 13}}, {}, {}},
         2,
         0,
         {},
         false,
         {}},
        {"306: bit 31 of a Length is ignored; the count, the offset and each Length are posted",
         306,
         Parts21({{0, 9, 0x80000008}, {10, 19, 8}}, 1),
         {{}, {5}, {}, {}},
         {{1, 8}, {11, 8}},
         {{}, {{1, 5, 0}, {6, 3, 6}, {11, 8, 10}}, {}, {}},
         1,
         0,
         {"m_num_partitions = 2\n", "m_data_offset = 135168\n", "QMP Partition 0 Length = 0x8\n",
          "QMP Partition 1 Length = 0x8\n"},
         false,
         {}},
        {"306: a flagged Length past the device is cut once its flag is cleared",
         306,
         Parts21({{1000, 1023, 0x8000001E}}, 0),
         {{}, {}, {}, {}},
         {{1000, 24}},
         {},
         0,
         0,
         {"m_num_partitions = 1\n", "m_data_offset = 0\n", "QMP Partition 0 Length = 0x1e\n",
          "QMP Partition 0 Length runs past the device end, cut to 24 blocks"},
         false,
         {}},
        {"316: one socket over a partition's maximum, one short of good blocks, one both with one line",
         316,
         Parts21({{0, 19, 16}, {20, 39, 18}}, 0) + Attributes({1, 3}),
         {{2, 4}, {22, 24, 26}, {12}, {21, 22, 23, 24}},
         {{0, 16}, {20, 18}},
         {{{0, 2, 0}, {2, 1, 3}, {3, 13, 5}, {20, 18, 20}},
          {{0, 16, 0}, {20, 2, 20}, {22, 1, 23}, {23, 1, 25}, {24, 14, 27}},
          {{0, 12, 0}, {12, 4, 13}, {20, 18, 20}},
          {{0, 16, 0}, {20, 1, 20}, {21, 17, 25}}},
         0,
         0xB,
         Short(kShortSkt316, {{0, 4}, {1, 3}, {1, 1}}),
         false,
         {}},
        {"316: a socket without a chip is neither mapped nor failed",
         316,
         Parts21({{0, 9, 8}}, 0) + Attributes({0}),
         {{5}, {}, {}, {3}},
         {{0, 8}},
         {{{0, 5, 0}, {5, 3, 6}}, {}, {}, Nowhere},
         0,
         0x1,
         Short(kShortSkt316, {{0, 4}}),
         false,
         {},
         0x7},
        {"243: by default one partition in place, one in pairs and one skipped",
         243,
         Mbbs({{10, 10, 10}, {20, 10, 10}, {30, 20, 15}}),
         {{12}, {23}, {29}, {31, 40}},
         {{10, 20}, {30, 15}},
         {{{10, 2, 10}, {13, 7, 13}, {20, 10, 20}, {30, 15, 30}},
          {{10, 10, 10}, {20, 2, 20}, {24, 6, 24}, {30, 15, 30}},
          {{10, 10, 10}, {20, 8, 20}, {30, 15, 30}},
          {{10, 20, 10}, {30, 1, 30}, {31, 8, 32}, {39, 6, 41}}},
         0,
         0,
         {},
         false,
         {}},
        {"243: two partitions per group; an all-bad in-place partition and one without a good pair end their groups",
         243,
         Mbbs({{0, 2, 2}, {2, 4, 4}, {7, 4, 4}, {11, 5, 4}, {16, 10, 6}},
              {{"ALG_MBBS: BBS 0 partition", 1}, {"ALG_MBBS: BBS 1 partition", 3}}),
         {{0, 1}, {8, 9}, {2, 8, 14}, {17, 18, 19, 20}},
         {{0, 6}, {7, 8}, {16, 6}},
         {{{7, 8, 7}, {16, 6, 16}},
          {{0, 6, 0}, {16, 6, 16}},
          {{0, 2, 0}, {3, 3, 3}, {9, 2, 9}, {11, 2, 11}, {16, 6, 16}},
          {{0, 6, 0}, {7, 8, 7}, {16, 1, 16}, {17, 5, 21}}},
         0,
         0x3,
         std::vector<std::string>{"Block 0 is bad on Skt4"} + Short(kShortSkt, {{0, 4}, {2, 3}}),
         false,
         {}},
        {"243: a second boundary below the first leaves no pair group; the skip group follows the first",
         243,
         Mbbs({{0, 4, 4}, {4, 4, 4}, {8, 4, 4}, {12, 10, 5}},
              {{"ALG_MBBS: BBS 0 partition", 2}, {"ALG_MBBS: BBS 1 partition", 1}}),
         {{1}, {5}, {9}, {13}},
         {{0, 12}, {12, 5}},
         {{{0, 1, 0}, {2, 15, 2}}, {{0, 5, 0}, {6, 11, 6}}, {{0, 9, 0}, {10, 7, 10}}, {{0, 13, 0}, {13, 4, 14}}},
         0,
         0,
         {},
         false,
         {}},
        {"243: a pair partition of an odd size ends in a pair of one block",
         243,
         Mbbs({{0, 2, 2}, {2, 5, 5}, {7, 10, 5}}),
         {{6}, {5}, {2, 3, 4, 5, 6}, {}},
         {{0, 7}, {7, 5}},
         {{{0, 6, 0}, {7, 5, 7}}, {{0, 4, 0}, {6, 6, 6}}, {{0, 2, 0}, {7, 5, 7}}, {}},
         0,
         0x4,
         Short(kShortSkt, {{1, 2}}),
         false,
         {}},
        {"249: the boot partition in groups of four, one of them all bad; the table copies on the first good blocks down from the location",
         249,
         Mbbs249({{0, 8, 8}, {8, 20, 10}}, 4, 1023, 4),
         {{2}, {9, 1023}, {4, 5, 6, 7}, {1021, 1022}},
         {{0, 18}, {1022, 2}},
         {{{0, 2, 0}, {3, 5, 3}, {8, 10, 8}, {1022, 2, 1022}},
          {{0, 8, 0}, {8, 1, 8}, {9, 9, 10}, {1022, 1, 1021}, {1023, 1, 1022}},
          {{0, 4, 0}, {8, 10, 8}, {1022, 2, 1022}},
          {{0, 18, 0}, {1022, 1, 1020}, {1023, 1, 1023}}},
         0,
         0x4,
         std::vector<std::string>{kGoodStart249, kGoodEnd249} + Short(kShortSkt, {{0, 2}}),
         false,
         {}},
        {"249: two reserved blocks with the location bad give one copy; with both bad the socket fails",
         249,
         Mbbs249({{0, 4, 4}, {4, 10, 5}}, 2, 1023, 2),
         {{1023}, {1022, 1023}, {}, {3}},
         {{0, 9}, {1022, 2}},
         {{{0, 9, 0}, {1023, 1, 1022}}, {{0, 9, 0}}, {{0, 9, 0}, {1022, 2, 1022}},
          {{0, 3, 0}, {4, 5, 4}, {1022, 2, 1022}}},
         0,
         0x2,
         std::vector<std::string>{kGoodStart249, kGoodEnd249, "Not enough blocks to store BBTable on SKT 3 \n"},
         false,
         {}},
        {"249: a must-be-good block bad fails its socket alone, a table copy where an image block goes fails its socket",
         249,
         Mbbs249({{0, 4, 4}, {1000, 24, 20}}, 2, 1023, 2, {{"Good Block 0 number", 1}, {"Good Block 1 number", 2}}),
         {{2}, {1000, 1001, 1002}, {}, {}},
         {{0, 4}, {1000, 20}, {1022, 2}},
         {{{0, 2, 0}, {3, 1, 3}, {1000, 20, 1000}, {1022, 2, 1022}},
          {{0, 4, 0}, {1000, 20, 1003}, {1022, 2, 1022}},
          {{0, 4, 0}, {1000, 20, 1000}, {1022, 2, 1022}},
          {{0, 4, 0}, {1000, 20, 1000}, {1022, 2, 1022}}},
         0,
         0x3,
         {kGoodStart249, "0. block 1 must be good", "1. block 2 must be good", kGoodEnd249,
          "Dut 0 found bad block at 2", "Skt3: BB table block 1022 also holds image block 1019"},
         false,
         {}},
        {"249: a partition's image blocks in the table's blocks are taken by the table, with a warning each",
         249,
         Mbbs249({{0, 4, 4}, {1000, 24, 24}}, 4, 1023, 2, {}, 1),
         {{}, {1}, {}, {}},
         {{0, 4}, {1000, 24}},
         {{{0, 4, 0}, {1000, 24, 1000}}, {{0, 1, 0}, {2, 2, 2}, {1000, 24, 1000}}, {}, {}},
         0,
         0,
         {"Warning: BBT reserved block 1024 may be replaced with BBT information!\n",
          "Warning: BBT reserved block 1023 may be replaced with BBT information!\n", kGoodStart249, kGoodEnd249},
         false,
         {}},
        {"182: partition 0 in place up to its End block, a bad block there left out; the others skip",
         182,
         Parts21({{0, 9, 10}, {10, 29, 16}}, 0),
         {{3}, {12}, {9}, {}},
         {{0, 26}},
         {{{0, 3, 0}, {4, 6, 4}, {10, 16, 10}},
          {{0, 10, 0}, {10, 2, 10}, {12, 14, 13}},
          {{0, 9, 0}, {10, 16, 10}},
          {}},
         0,
         0,
         {},
         false,
         {}},
        {"182: block 7 bad fails the socket once for each partition from 1 on",
         182,
         Parts21({{0, 9, 10}, {10, 29, 15}, {30, 49, 15}}, 0),
         {{}, {7}, {20, 21, 22, 23, 24, 25}, {}},
         {{0, 25}, {30, 15}},
         {{},
          {{0, 7, 0}, {8, 2, 8}, {10, 15, 10}, {30, 15, 30}},
          {{0, 10, 0}, {10, 10, 10}, {20, 5, 26}, {30, 15, 30}},
          {}},
         0,
         0x6,
         std::vector<std::string>{"Block#7 is bad on DUT3 \n", "Block#7 is bad on DUT3 \n"} +
             Short(kShortDut, {{1, 2}}),
         false,
         {}},
        {"182: block 7 bad with partition 0 alone fails nothing; partition 0 behind a data offset",
         182,
         Parts21({{0, 99, 100}}, 1),
         {{7}, {}, {}, {}},
         {{1, 100}},
         {{{1, 7, 0}, {9, 92, 8}}, {}, {}, {}},
         1,
         0,
         {},
         false,
         {}},
        // --- 9: code region, padding, EFS region ---------------------------------------------
        {"9: the defaults",
         9,
         {},
         {{5, 950}, {}, {}, {}},
         {{0, 900}, {1023, 1}},
         {{{0, 5, 0}, {5, 895, 6}}, {}, {}, {}},
         0,
         0,
         {},
         false,
         {}},
        {"9: EFS image and device start alike",
         9,
         {{"EFS: Device Start block", 950}, {"EFS: Image Start block", 950}},
         {{}, {960}, {}, {}},
         {{0, 900}, {950, 74}},
         {{}, {{0, 900, 0}, {950, 10, 950}, {960, 44, 961}}, {}, {}},
         0,
         0,
         {},
         false,
         {}},
        {"9: the EFS device start bad on one socket",
         9,
         {{"EFS: Device Start block", 950}, {"EFS: Image Start block", 950}},
         {{}, {}, {950}, {}},
         {{0, 900}, {950, 74}},
         {{}, {}, {{0, 900, 0}, {950, 54, 951}}, {}},
         0,
         0x4,
         {"Device FS Start block is bad on DUT 2."},
         false,
         {}},
        {"9: exactly the padding's room in bad blocks is accepted, one more drops the socket",
         9,
         {{"EFS: Device Start block", 910}, {"EFS: Image Start block", 910}},
         {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
         {{0, 900}, {910, 114}},
         {{{0, 1, 0}, {1, 899, 11}, {910, 94, 910}}, {}, {}, {{0, 1, 0}, {1, 899, 12}, {910, 94, 910}}},
         0,
         0x8,
         {"There are too many bad blocks before the FS start on the device need:10 blocks of pad",
          "ding on DUT1 \n"},
         false,
         {}},
        {"9: a code region larger than the EFS image start",
         9,
         {{"EFS: Device Start block", 950}, {"EFS: Image Start block", 900}, {"EFS: Boot/Code Partition Size", 950}},
         {{}, {}, {}, {}},
         {{0, 1024}},
         {},
         0,
         0,
         {},
         false,
         {}},
        {"9: bad blocks pushing one socket's EFS region past the device",
         9,
         {{"EFS: Device Start block", 1000}, {"EFS: Image Start block", 990}},
         {{}, {1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020}, {}, {}},
         {{0, 900}, {990, 34}},
         {{{0, 900, 0}, {990, 14, 1000}},
          {{0, 900, 0}, {990, 10, 1000}, {1000, 3, 1021}},
          {{0, 900, 0}, {990, 14, 1000}},
          {{0, 900, 0}, {990, 14, 1000}}},
         0,
         0x2,
         {"EFS layout runs past the device end on DUT3"},
         false,
         {}},
        // The EFS start check fails the socket first; the check that its EFS region runs past
        // the device does not report it a second time.
        {"9: the EFS device start bad on a socket whose EFS region runs past the device, reported once",
         9,
         {{"EFS: Device Start block", 1000}, {"EFS: Image Start block", 990}},
         {{}, {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010}, {}, {}},
         {{0, 900}, {990, 34}},
         {{{0, 900, 0}, {990, 14, 1000}},
          {{0, 900, 0}, {990, 13, 1011}},
          {{0, 900, 0}, {990, 14, 1000}},
          {{0, 900, 0}, {990, 14, 1000}}},
         0,
         0x2,
         {"Device FS Start block is bad on DUT 3."},
         false,
         {}},
        {"9: a small code region and padding, the EFS device start bad on one socket",
         9,
         {{"EFS: Boot/Code Partition Size", 4}, {"EFS: Device Start block", 8}, {"EFS: Image Start block", 6}},
         {{1}, {9}, {8}, {1, 2, 3, 5}},
         {{0, 4}, {6, 1018}},
         {{{0, 1, 0}, {1, 3, 2}, {6, 998, 8}},
          {{0, 4, 0}, {6, 1, 8}, {7, 997, 10}},
          {{0, 4, 0}, {6, 998, 9}},
          {{0, 1, 0}, {1, 1, 4}, {2, 2, 6}, {6, 998, 8}}},
         0,
         0x4,
         {"Device FS Start block is bad on DUT 2."},
         false,
         {}},
        // --- 56: scheme 9's layout, all of a socket's bad blocks within the padding ---------
        // The padding holds four: four bad blocks anywhere pass, five anywhere fail the socket;
        // a bad EFS device start is passed over.
        {"56: as many bad blocks as the padding passes, one more fails the socket wherever they lie",
         56,
         {{"EFS: Boot/Code Partition Size", 4}, {"EFS: Device Start block", 8}, {"EFS: Image Start block", 6}},
         {{1, 9, 10, 700}, {1, 2, 3, 4, 900}, {8}, {500, 600, 700, 800, 900}},
         {{0, 4}, {6, 1018}},
         {{{0, 1, 0}, {1, 3, 2}, {6, 1, 8}, {7, 689, 11}, {696, 308, 701}},
          {{0, 1, 0}, {1, 3, 5}, {6, 892, 8}, {898, 106, 901}},
          {{0, 4, 0}, {6, 998, 9}},
          {{0, 4, 0}, {6, 492, 8}, {498, 99, 501}, {597, 99, 601}, {696, 99, 701}, {795, 99, 801}, {894, 110, 901}}},
         0,
         0xA,
         {"Reserved block array too small, need:5 blocks on DUT3 \n",
          "Reserved block array too small, need:5 blocks on DUT1 \n"},
         false,
         {}},
        // --- 43: scheme 9's layout with its padding placed, the device start not checked ----
        // The padding holds four bad blocks up to the EFS device start, that one included; a
        // bad device start moves the EFS region up a block.
        {"43: bad blocks up to the EFS device start against the padding, a bad device start passes",
         43,
         {{"EFS: Boot/Code Partition Size", 4}, {"EFS: Device Start block", 8}, {"EFS: Image Start block", 6}},
         {{1, 2}, {8}, {1, 2, 3, 5}, {2, 3, 5, 7, 8}},
         {{0, 4}, {6, 1018}},
         {{{0, 1, 0}, {1, 3, 3}, {6, 998, 8}},
          {{0, 4, 0}, {6, 998, 9}},
          {{0, 1, 0}, {1, 1, 4}, {2, 2, 6}, {6, 998, 8}},
          {{0, 2, 0}, {2, 1, 4}, {3, 1, 6}, {6, 998, 9}}},
         0,
         0x8,
         {"There are too many bad blocks before the FS start on the device need:5 blocks of padd",
          "ing on DUT1 \n"},
         false,
         {}},
    };
    // Scheme 9's rows that schemes 56 and 43 lay out alike.
    for (const char* what : {"the defaults", "bad blocks pushing one socket's EFS region past the device"}) {
        const auto nine = std::find_if(rows.begin(), rows.end(),
                                       [what](const LayoutCase& c) { return c.what == std::string("9: ") + what; });
        if (nine == rows.end())
            throw std::logic_error(std::string("no row 9: ") + what);
        const LayoutCase row = *nine; // the rows grow below
        for (u32 id : {56u, 43u}) {
            LayoutCase c = row;
            c.id = id;
            c.what = std::to_string(id) + ": " + what;
            rows.push_back(c);
        }
    }
    const std::vector<LayoutCase> family = FamilyLayoutCases();
    rows.insert(rows.end(), family.begin(), family.end());
    return rows;
}

// --- The settings-defined partition-skip family ------------------------------------------

// A member of the family: its ID, the first word of its partition settings, its "Not enough
// blocks" line, whether a used sixteenth partition keeps the blocks after its image data
// selected (and nothing is committed), how many partitions it reads, and whether a block past
// its partition's good blocks has no place (rather than one past the partition's End).
struct FamilyMember {
    u32 id;
    const char* prefix;
    const char* shortLine;
    bool keepsTail;
    u32 partitions = 16;
    bool inPartition = false;
};

inline const std::vector<FamilyMember>& FamilyMembers()
{
    static const std::vector<FamilyMember> members = {
        {221, "QMP", kShortDut, false}, {190, "QMP", kShortDut, false}, {153, "QMP", kShortDut, false},
        {217, "QMP", kShortSkt, false}, {154, "QMP", kShortSkt, false}, {295, "QMP", kShortSkt, false},
        {259, "QMP", kShortSkt, false}, {311, "QMP", kShortSkt, false}, {105, "QMP", kShortDut, true},
        {136, "IMP", kShortDut, false}, {283, "MMP", kShortSkt, false}, {231, "QMP", kShortSkt, false},
        {265, "QMP", kShortSkt, false, 256}, {276, "QMP", kShortSkt, false, 256, true},
        {261, "QMP", kShortSkt, false},
    };
    return members;
}

// A member's partition settings: `parts` first, the others unused.
inline Settings MemberParts(const FamilyMember& m, const std::vector<Part>& parts)
{
    return PartsN(parts, m.partitions, m.prefix);
}

inline const FamilyMember& Member(u32 id)
{
    for (const FamilyMember& m : FamilyMembers())
        if (m.id == id)
            return m;
    throw std::runtime_error("no family member " + std::to_string(id));
}

// A row of the family: `what` without the ID, the partitions, the rejections as (partition
// from 0, socket) pairs of the short line, and what a member that keeps the tail selected
// adds to the selection and places (when it differs).
struct FamilyLayout {
    const char* what;
    std::vector<Part> parts;
    BlockList bad[4];
    std::vector<Span> selected;
    std::vector<Seg> places[4];
    u8 rejected;
    std::vector<std::pair<int, int>> shorts;
    std::vector<Span> tailSelected;
    std::vector<Seg> tailPlaces[4];
    Settings more; // settings beside the partitions'
    // The places of a member whose blocks stay inside their partition (when they differ).
    std::vector<Seg> inPartitionPlaces[4];
};

inline std::vector<Seg> Join(std::vector<Seg> a, const std::vector<Seg>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::vector<FamilyLayout> FamilyLayouts()
{
    const u32 N = NO_BLOCK;
    return {
        {"bad blocks at, in and around partitions with spare room",
         {{100, 199, 90}, {300, 319, 10}},
         // A bad block at the start and one inside; a run at the start; bad blocks only outside
         // the partitions; exactly the spare room bad.
         {{100, 150}, {100, 101, 102}, {50, 99, 200, 250}, {300, 301, 302, 303, 304, 305, 306, 307, 308, 309}},
         {{100, 90}, {300, 10}},
         {{{100, 1, 101}, {101, 48, 102}, {149, 41, 151}, {300, 10, 300}},
          {{100, 90, 103}, {300, 10, 300}},
          {},
          {{100, 90, 100}, {300, 10, 310}}},
         0,
         {},
         {},
         {},
         {},
         {}},
        {"one bad block more than the spare room drops the socket, its map still built",
         {{1, 10, 5}, {11, 20, 8}},
         {{2, 3, 4, 5, 6, 7}, {12, 13}, {12, 13, 14}, {}},
         {{1, 5}, {11, 8}},
         {{{1, 1, 1}, {2, 4, 8}, {11, 8, 11}},
          {{1, 5, 1}, {11, 1, 11}, {12, 7, 14}},
          {{1, 5, 1}, {11, 1, 11}, {12, 7, 15}},
          {}},
         0x5,
         {{0, 4}, {1, 2}},
         {},
         {},
         {},
         {{{1, 1, 1}, {2, 3, 8}, {5, 1, N}, {11, 8, 11}}, {}, {{1, 5, 1}, {11, 1, 11}, {12, 6, 15}, {18, 1, N}}, {}}},
        {"three partitions, gaps and spare room up to the device end",
         {{0, 199, 100}, {200, 499, 200}, {500, 1023, 300}},
         {{}, {150, 210, 900}, {}, {500}},
         {{0, 100}, {200, 200}, {500, 300}},
         {{}, {{0, 100, 0}, {200, 10, 200}, {210, 190, 211}, {500, 300, 500}}, {}, {{0, 100, 0}, {200, 200, 200}, {500, 300, 501}}},
         0,
         {},
         {},
         {},
         {},
         {}},
        {"all sixteen partitions, the last one's spare blocks at the device end",
         EvenParts(16, 64, 60),
         {{}, {}, {}, {963, 1020}},
         EvenSelected(16, 64, 60),
         {{}, {}, {}, EvenPlaces(16, 64, 60, {{960, 3, 960}, {963, 56, 964}, {1019, 1, 1021}})},
         0,
         {},
         // The last partition's spare blocks stay selected; on the socket with two bad
         // blocks there, the last two have no place.
         {{1020, 4}},
         {{},
          {},
          {},
          Join(EvenPlaces(16, 64, 60, {{960, 3, 960}, {963, 56, 964}, {1019, 1, 1021}}),
               {{1020, 2, 1022}, {1022, 1, N}, {1023, 1, N}})},
         {},
         {}},
        {"small partitions for a whole job, one socket short in the first",
         {{1, 6, 4}, {8, 15, 5}, {17, 22, 3}},
         {{2}, {9, 10, 11}, {1, 2, 3}, {18, 20}},
         {{1, 4}, {8, 5}, {17, 3}},
         {{{1, 1, 1}, {2, 3, 3}, {8, 5, 8}, {17, 3, 17}},
          {{1, 4, 1}, {8, 1, 8}, {9, 4, 12}, {17, 3, 17}},
          {{1, 4, 4}, {8, 5, 8}, {17, 3, 17}},
          {{1, 4, 1}, {8, 5, 8}, {17, 1, 17}, {18, 1, 19}, {19, 1, 21}}},
         0x4,
         {{0, 2}},
         {},
         {},
         {},
         {{}, {}, {{1, 3, 4}, {4, 1, N}, {8, 5, 8}, {17, 3, 17}}, {}}},
    };
}

inline std::string FamilyWhat(u32 id, const char* what)
{
    return std::to_string(id) + ": " + what;
}

// Every family row for every member.
inline std::vector<LayoutCase> FamilyLayoutCases()
{
    std::vector<LayoutCase> out;
    for (const FamilyMember& m : FamilyMembers()) {
        for (const FamilyLayout& f : FamilyLayouts()) {
            LayoutCase c;
            c.what = FamilyWhat(m.id, f.what);
            c.id = m.id;
            c.settings = MemberParts(m, f.parts) + f.more;
            // Scheme 221 needs a page count for each used partition from the fifth on: one
            // that keeps every page of the partition's data.
            for (u32 i = 4; m.id == 221 && i < f.parts.size(); i++)
                c.settings.push_back({"QMP Partition " + std::to_string(i + 1) + " validpagecnt", f.parts[i].length * 64});
            for (int d = 0; d < 4; d++)
                c.bad[d] = f.bad[d];
            const bool tail = m.keepsTail && !f.tailSelected.empty();
            c.selected = f.selected;
            if (tail)
                c.selected.insert(c.selected.end(), f.tailSelected.begin(), f.tailSelected.end());
            for (int d = 0; d < 4; d++) {
                c.places[d] = tail && !f.tailPlaces[d].empty() ? f.tailPlaces[d] : f.places[d];
                if (m.inPartition && !f.inPartitionPlaces[d].empty())
                    c.places[d] = f.inPartitionPlaces[d];
            }
            c.shift = 0;
            c.rejected = f.rejected;
            c.lines = Short(m.shortLine, f.shorts);
            c.refused = false;
            out.push_back(c);
        }
    }
    // Scheme 221's page counts: read for the used partitions from the fifth on.
    LayoutCase c;
    c.what = "221: six partitions with page counts for the fifth and sixth";
    c.id = 221;
    c.settings = Parts16({{1, 3, 2}, {4, 6, 2}, {7, 9, 2}, {10, 12, 2}, {13, 16, 3}, {17, 19, 2}}) +
                 Settings{{"QMP Partition 5 validpagecnt", 130}, {"QMP Partition 6 validpagecnt", 100}};
    c.bad[0] = {14};
    c.bad[1] = {5};
    c.bad[2] = {17, 18};
    c.selected = {{1, 2}, {4, 2}, {7, 2}, {10, 2}, {13, 3}, {17, 2}};
    c.places[0] = {{1, 2, 1}, {4, 2, 4}, {7, 2, 7}, {10, 2, 10}, {13, 1, 13}, {14, 2, 15}, {17, 2, 17}};
    c.places[1] = {{1, 2, 1}, {4, 1, 4}, {5, 1, 6}, {7, 2, 7}, {10, 2, 10}, {13, 3, 13}, {17, 2, 17}};
    c.places[2] = {{1, 2, 1}, {4, 2, 4}, {7, 2, 7}, {10, 2, 10}, {13, 3, 13}, {17, 2, 19}};
    c.shift = 0;
    c.rejected = 0x4;
    c.lines = Short(kShortDut, {{5, 2}});
    c.refused = false;
    out.push_back(c);
    return out;
}

// The rows of every partition layout.
inline std::vector<LayoutCase> LayoutCases()
{
    std::vector<LayoutCase> rows = BaseLayoutCases();
    for (const LayoutCase& c : SmpLayoutCases())
        rows.push_back(c);
    for (const LayoutCase& c : FrameLayoutCases())
        rows.push_back(c);
    for (const LayoutCase& c : GmpfLayoutCases())
        rows.push_back(c);
    return rows;
}

// The case's selected blocks below `walked`, the blocks the algorithm goes through.
inline std::vector<u32> SelectedBelow(const LayoutCase& c, u32 walked)
{
    std::vector<u32> out;
    for (u32 b : MpfRig::Blocks(c.selected))
        if (b < walked)
            out.push_back(b);
    return out;
}

// DUT d's physical block of every logical block of the device as the case gives it; the
// blocks outside `selected` have none.
inline std::vector<u32> ExpectedPlaces(const LayoutCase& c, int d, const std::vector<u32>& selected)
{
    std::vector<u32> expected(1024, NO_BLOCK);
    if (c.places[d].empty()) {
        for (u32 b : selected)
            expected[b] = b - c.shift;
    } else {
        for (const Seg& s : c.places[d])
            for (u32 i = 0; i < s.count; i++)
                expected[s.logical + i] = s.physical + i;
    }
    return expected;
}

// The image block whose data logical block l holds: scheme 120 writes image block 0, its boot
// loader, into every block of its boot partition (blocks up to its End).
inline u32 ImageBlockOf(const LayoutCase& c, u32 l)
{
    if (c.id != 120)
        return l;
    for (const auto& s : c.settings)
        if (s.first == "SMP Partition 1 End")
            return l <= s.second / kPagesPerBlock ? 0 : l;
    return l;
}

} // namespace mpf

#endif
