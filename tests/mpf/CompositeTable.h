// The table of scheme 279's layouts, shared by the scheme-level checks and the whole jobs: the
// QMP v2.1 settings (the last partition's Start is the FlashFX region's first block), the
// image's size, the per-socket bad blocks, the blocks that keep the host's selection, where
// every logical block the algorithm walks lands on each socket (the two block-map blocks
// included), what each socket's block map holds and which sockets are dropped with which
// lines.
//
// A row runs as a test named after `what` (Id279_...), and a whole job over it carries the
// name too:  test_mpf --gtest_filter='*/Id279_*'
#ifndef TESTS_MPF_COMPOSITE_TABLE_H
#define TESTS_MPF_COMPOSITE_TABLE_H

#include "LayoutTable.h"

#include "ffx-mtk/DatalightV3BmpPage.h"
#include "ffx-mtk/DclEccGenerate.h"
#include "mpf/BBMgr_QualcommMPF_21_FX4.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace mpf {

typedef DatalightV3BmpPage Bmp;
typedef std::map<u32, u32> Entries; // map index -> value, where it is not free

inline u32 Replaces(u32 regionBlock) { return Bmp::MAP_REPLACES | regionBlock; }

// A socket's FlashFX block map: the device block of copy 0 (copy 1 above it; "no block" on a
// socket the map dropped) and the map's entries that are not free.
struct FxMap {
    u32 copy0;
    Entries entries;
};

struct CompositeCase {
    const char* what;
    Settings settings;
    u32 imageBlocks;
    BlockList bad[4];
    std::vector<Span> selected;
    std::vector<Seg> places[4]; // a walked selected block no segment covers has no place there
    FxMap fx[4];
    u8 rejected;
    std::vector<std::string> lines; // the lines of the power up's reports, in order
};

inline std::string CompositeName(const CompositeCase& c)
{
    return testcommon::TestName(std::string("Id279 ") + c.what);
}

inline void PrintTo(const CompositeCase& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

// The rows' FlashFX region: blocks 10-1023, the top 23 reserved. The algorithm builds its
// scheme for the device's 1024 image blocks: the region has 991 user blocks, its block maps are
// logical 1001 and 1002, and the algorithm walks 1003 blocks.
const u32 kFxStart = 10;
const u32 kFirstMap = 1001;

inline const FxMap& Clean()
{
    static const FxMap m = {1022, {{0, Bmp::MAP_BMP}, {1, Bmp::MAP_BMP}}};
    return m;
}

inline std::string RbaLine(int dut, u32 index)
{
    char t[60];
    std::snprintf(t, sizeof t, "RBA area bad blocks - Skt:%X Index:%X", dut, index);
    return t;
}

inline std::vector<CompositeCase> CompositeCases()
{
    const u32 BMP = Bmp::MAP_BMP, BAD = Bmp::MAP_BAD, N = NO_BLOCK;
    const Settings three = Parts21({{0, 4, 4}, {5, 9, 2}, {kFxStart, 1023, 7}}, 0);
    // Every other block of the region's top 22 reserved blocks bad: no two adjacent good ones.
    BlockList alternating;
    std::vector<std::string> alternatingLines = Short(kShortDut, {{0, 4}});
    for (u32 k = 1; k <= 21; k += 2) {
        alternating.push_back(1023 - k);
        alternatingLines.push_back(RbaLine(2, k));
    }
    std::sort(alternating.begin(), alternating.end());
    alternatingLines.push_back("No two adjacent good RBA blocks for the block map on DUT3 \n");
    return {
        {"no data offset: bad blocks below and in the FlashFX region, each where its scheme puts it",
         three,
         1024,
         {{2}, {12, 1023}, {}, {6, 15}},
         // The FlashFX scheme's own block maps, logical 991 and 992 in its region, are
         // selected as 1001 and 1002: blocks 991 and 992 stay deselected.
         {{0, 4}, {5, 2}, {10, 7}, {kFirstMap, 2}},
         {{{0, 2, 0}, {2, 2, 3}, {5, 2, 5}, {10, 7, 10}, {kFirstMap, 2, 1022}},
          {{0, 4, 0}, {5, 2, 5}, {10, 2, 10}, {12, 1, 1020}, {13, 4, 13}, {kFirstMap, 2, 1021}},
          {{0, 4, 0}, {5, 2, 5}, {10, 7, 10}, {kFirstMap, 2, 1022}},
          {{0, 4, 0}, {5, 1, 5}, {6, 1, 7}, {10, 5, 10}, {15, 1, 1021}, {16, 1, 16}, {kFirstMap, 2, 1022}}},
         {Clean(),
          {1021, {{0, BAD}, {1, BMP}, {2, BMP}, {3, Replaces(2)}}},
          Clean(),
          {1022, {{0, BMP}, {1, BMP}, {2, Replaces(5)}}}},
         0,
         {RbaLine(1, 0)}},
        {"a data offset of one block: the FlashFX data one image block later, its block maps where they were",
         Parts21({{0, 4, 3}, {5, 9, 2}, {kFxStart, 1023, 6}}, 1),
         1024,
         {{11}, {10}, {}, {1}},
         {{1, 3}, {6, 2}, {11, 6}, {kFirstMap, 2}},
         {{{1, 3, 0}, {6, 2, 5}, {11, 1, 10}, {12, 1, 1021}, {13, 4, 12}, {kFirstMap, 2, 1022}},
          {{1, 3, 0}, {6, 2, 5}, {11, 1, 1021}, {12, 5, 11}, {kFirstMap, 2, 1022}},
          {{1, 3, 0}, {6, 2, 5}, {11, 6, 10}, {kFirstMap, 2, 1022}},
          {{1, 1, 0}, {2, 2, 2}, {6, 2, 5}, {11, 6, 10}, {kFirstMap, 2, 1022}}},
         {{1022, {{0, BMP}, {1, BMP}, {2, Replaces(1)}}},
          {1022, {{0, BMP}, {1, BMP}, {2, Replaces(0)}}},
          Clean(),
          Clean()},
         // The region's first block is the FlashFX scheme's block 0, which its own bad-block
         // check wants good.
         0x2,
         {"Block 0 is bad on Skt3"}},
        {"sockets dropped by the partitions and by the FlashFX map, each alone; a dropped map has no blocks",
         three,
         1024,
         {{1, 2}, {}, alternating, {6}},
         {{0, 4}, {5, 2}, {10, 7}, {kFirstMap, 2}},
         {{{0, 1, 0}, {1, 3, 3}, {5, 2, 5}, {10, 7, 10}, {kFirstMap, 2, 1022}},
          {{0, 4, 0}, {5, 2, 5}, {10, 7, 10}, {kFirstMap, 2, 1022}},
          {{0, 4, 0}, {5, 2, 5}, {10, 7, 10}},
          {{0, 4, 0}, {5, 1, 5}, {6, 1, 7}, {10, 7, 10}, {kFirstMap, 2, 1022}}},
         {Clean(), Clean(), {N, {}}, Clean()},
         0x5,
         alternatingLines},
        {"the last partition at 896, the smallest region: a bad block at 950 is the FlashFX scheme's block 54",
         Parts21({{0, 447, 400}, {448, 895, 400}, {896, 1023, 125}}, 0),
         1024,
         {{}, {}, {950}, {}},
         {{0, 400}, {448, 400}, {896, 127}},
         {{{0, 400, 0}, {448, 400, 448}, {896, 125, 896}, {1021, 2, 1022}},
          {{0, 400, 0}, {448, 400, 448}, {896, 125, 896}, {1021, 2, 1022}},
          {{0, 400, 0}, {448, 400, 448}, {896, 54, 896}, {950, 1, 1021}, {951, 70, 951}, {1021, 2, 1022}},
          {{0, 400, 0}, {448, 400, 448}, {896, 125, 896}, {1021, 2, 1022}}},
         {Clean(), Clean(), {1022, {{0, BMP}, {1, BMP}, {2, Replaces(54)}}}, Clean()},
         0,
         {}},
    };
}

// The first FlashFX region block and its reserved blocks of a row.
inline u32 FxStartOf(const CompositeCase& c)
{
    u32 n = 0, start = 0;
    for (const auto& s : c.settings)
        if (s.first == "QMP Max Partitions")
            n = s.second;
    for (const auto& s : c.settings)
        if (s.first == "QMP Partition " + std::to_string(n - 1) + " Start")
            start = s.second;
    return start;
}

// Each walked logical block's place on DUT d, "no block" where the row gives none.
inline std::vector<u32> CompositePlaces(const CompositeCase& c, int d)
{
    std::vector<u32> out(1024, NO_BLOCK);
    for (const Seg& s : c.places[d])
        for (u32 i = 0; i < s.count; i++)
            out[s.logical + i] = s.physical + i;
    return out;
}

// Page 0 of block-map copy `copy` on a socket whose map holds `entries`: the FlashFX 3.0 page
// of the region, the 4.1 status byte and block-map code, then the composite's signature over
// the first eight spare bytes.
inline std::vector<u8> MapPage(u32 fxStart, u32 copy, const Entries& entries)
{
    const u32 regionBlocks = 1024 - fxStart;
    const u32 reserved = regionBlocks * 24 / 1024;
    std::vector<u32> map(Bmp::MapEntries(2048), Bmp::MAP_FREE);
    for (const auto& e : entries)
        map[e.first] = e.second;
    std::vector<u8> p(2112);
    const Bmp::Header h = {regionBlocks - reserved, 0x20000, reserved};
    Bmp::PageBuild(p.data(), 2048, 64, 1, h, copy, map.data());
    u8* spare = p.data() + 2048;
    spare[7] = 0x0F;
    DclEccSectorBytes(p.data(), spare + 8);
    DclEccSectorBytes(p.data(), spare + 12);
    std::memcpy(spare, BBMgr_QualcommMPF_21_FX4::FX_SIGNATURE, 8);
    return p;
}

} // namespace mpf

#endif
