// The rows of the layout table for the SMP partitions (settings in pages), the X-Loader's
// generic layout and the two-partition mixed style. Included by LayoutTable.h, which defines
// the row and its helpers.
#ifndef TESTS_MPF_SMP_LAYOUT_ROWS_H
#define TESTS_MPF_SMP_LAYOUT_ROWS_H

namespace mpf {

const u32 kPagesPerBlock = 64;

// The SMP settings: the count, then Start, End and Length of each partition in pages,
// numbered from 1.
inline Settings SmpPages(const std::vector<Part>& pages, u32 count)
{
    Settings s;
    s.push_back({"SMP Partition Number", count});
    for (u32 i = 0; i < pages.size(); i++) {
        const std::string n = "SMP Partition " + std::to_string(i + 1);
        s.push_back({n + " Start", pages[i].start});
        s.push_back({n + " End", pages[i].end});
        s.push_back({n + " Length", pages[i].length});
    }
    return s;
}
inline Settings SmpPages(const std::vector<Part>& pages)
{
    return SmpPages(pages, static_cast<u32>(pages.size()));
}

// Partitions given in blocks, written as an operator gives them in pages: Start at the first
// page of its block, End at the last page of its block, Length in whole blocks.
inline Settings SmpBlocks(const std::vector<Part>& blocks)
{
    std::vector<Part> pages;
    for (const Part& p : blocks)
        pages.push_back({p.start * kPagesPerBlock, p.end * kPagesPerBlock + kPagesPerBlock - 1,
                         p.length * kPagesPerBlock});
    return SmpPages(pages);
}

inline Settings SpecialRange(u32 first, u32 last)
{
    return {{"SWP: Special Range Start Block", first}, {"SWP: Special Range End Block", last}};
}

const char kShortPhoenix[] = "Not enough blocks in partition %d on skt %d \n";

inline std::vector<LayoutCase> SmpLayoutCases()
{
    return {
        // --- 66: SMP partitions in pages, tails and the outside deselected ---------------------
        {"66: a partition in pages, Start and End rounded down and Length up",
         66,
         SmpPages({{64, 1279, 100}}),
         {{2}, {19}, {}, {1}},
         {{1, 2}},
         {{{1, 1, 1}, {2, 1, 3}}, {}, {}, {{1, 2, 2}}},
         0,
         0,
         {},
         false,
         {}},
        {"66: a gap between two partitions, exactly the spare blocks bad, one more drops the socket",
         66,
         SmpBlocks({{2, 11, 6}, {20, 39, 15}}),
         {{3, 21, 22}, {5, 6, 7, 8, 9}, {2, 3, 4, 5}, {12, 13, 14, 15, 16, 17, 18, 19}},
         {{2, 6}, {20, 15}},
         {{{2, 1, 2}, {3, 5, 4}, {20, 1, 20}, {21, 14, 23}},
          {{2, 3, 2}, {5, 3, 10}, {20, 15, 20}},
          {{2, 6, 6}, {20, 15, 20}},
          {}},
         0,
         0x2,
         Short(kShortDut, {{0, 3}}),
         false,
         {}},
        {"66: all 28 partitions, the last one's spare blocks at the device end",
         66,
         SmpBlocks(EvenParts(28, 36, 30)),
         {{}, {}, {975, 1007}, {}},
         EvenSelected(28, 36, 30),
         {{}, {}, EvenPlaces(28, 36, 30, {{972, 3, 972}, {975, 27, 976}}), {}},
         0,
         0,
         {},
         false,
         {}},
        // --- 215: the special range walked in pairs ------------------------------------------
        {"215: a bad pair, a bad half of a pair and a bad block after the range",
         215,
         SmpBlocks({{0, 39, 30}}) + SpecialRange(10, 19),
         {{12, 13, 25}, {13}, {19}, {11, 20}},
         {{0, 30}},
         {{{0, 12, 0}, {12, 11, 14}, {23, 7, 26}},
          {{0, 12, 0}, {12, 18, 14}},
          {{0, 18, 0}, {18, 12, 20}},
          // The last pair of the range meets bad block 20 past it and is left out whole.
          {{0, 10, 0}, {10, 8, 12}, {18, 12, 22}}},
         0,
         0,
         {},
         false,
         {}},
        {"215: the blocks the pairs lose count against the spare blocks",
         215,
         SmpBlocks({{0, 29, 26}, {30, 39, 10}}) + SpecialRange(10, 19),
         {{11, 13, 15}, {10, 11, 12, 13}, {21, 22, 23, 24}, {10, 25}},
         {{0, 26}, {30, 10}},
         // Three bad blocks in three pairs lose six blocks, two more than the spare room.
         {{{0, 10, 0}, {10, 16, 16}, {30, 10, 30}},
          {{0, 10, 0}, {10, 16, 14}, {30, 10, 30}},
          {{0, 21, 0}, {21, 5, 25}, {30, 10, 30}},
          {{0, 10, 0}, {10, 13, 12}, {23, 3, 26}, {30, 10, 30}}},
         0,
         0x1,
         Short(kShortDut, {{0, 4}}),
         false,
         {}},
        {"215: the default range lies past this device and the layout is scheme 66's",
         215,
         SmpBlocks({{0, 99, 90}}),
         {{10, 11}, {}, {}, {}},
         {{0, 90}},
         {{{0, 10, 0}, {10, 80, 12}}, {}, {}, {}},
         0,
         0,
         {},
         false,
         {}},
        {"215: partitions that hold part of the range are walked one block at a time",
         215,
         SmpBlocks({{0, 14, 14}, {15, 39, 20}}) + SpecialRange(10, 19),
         {{11}, {16}, {}, {}},
         {{0, 14}, {15, 20}},
         {{{0, 11, 0}, {11, 3, 12}, {15, 20, 15}}, {{0, 14, 0}, {15, 1, 15}, {16, 19, 17}}, {}, {}},
         0,
         0,
         {},
         false,
         {}},
        // --- 120: copies of the boot loader in the boot partition ------------------------------
        {"120: the boot partition's last block deselected, one bad block tolerated, two drop the socket",
         120,
         SmpBlocks({{0, 9, 5}, {10, 29, 10}}),
         {{}, {4}, {4, 7}, {12}},
         // Blocks after the partitions keep the host's selection and have no place.
         {{0, 9}, {10, 10}, {30, 994}},
         {{{0, 9, 0}, {10, 10, 10}},
          {{0, 4, 0}, {4, 5, 5}, {10, 10, 10}},
          // A copy never lands past the boot partition.
          {{0, 4, 0}, {4, 2, 5}, {6, 2, 8}, {10, 10, 10}},
          {{0, 9, 0}, {10, 2, 10}, {12, 8, 13}}},
         0,
         0x4,
         Short(kShortDut, {{0, 2}}),
         false,
         {}},
        {"120: a single partition changes only its own selection",
         120,
         SmpBlocks({{2, 9, 5}}),
         {{}, {}, {}, {}},
         {{2, 7}, {10, 490}, {510, 514}},
         {{{2, 7, 2}}, {{2, 7, 2}}, {{2, 7, 2}}, {{2, 7, 2}}},
         0,
         0,
         {},
         false,
         {{0, 2}, {500, 10}}},
        // --- 149: the boot partition programmed from the image --------------------------------
        {"149: the boot partition keeps its selection, a block past its good ones has no place",
         149,
         SmpBlocks({{0, 9, 5}, {10, 29, 10}}),
         {{}, {3}, {5, 6, 7, 8, 9}, {6, 7, 8, 9, 10, 11}},
         {{0, 20}, {30, 994}},
         {{{0, 10, 0}, {10, 10, 10}},
          // Logical 9 would land in block 10, which holds logical 10.
          {{0, 3, 0}, {3, 6, 4}, {10, 10, 10}},
          {{0, 5, 0}, {10, 10, 10}},
          {{0, 6, 0}, {10, 10, 12}}},
         0,
         0,
         {},
         false,
         {}},
        // --- 114: the generic layout under the X-Loader's ID -------------------------------------
        {"114: partitions in any order, one bad block more than the spare room",
         114,
         Parts16({{500, 599, 50}, {0, 49, 45}}),
         {{}, {505}, {}, {1, 2, 3, 4, 5, 6}},
         {{0, 45}, {500, 50}},
         {{}, {{0, 45, 0}, {500, 5, 500}, {505, 45, 506}}, {}, {{0, 1, 0}, {1, 44, 7}, {500, 50, 500}}},
         0,
         0x8,
         Short(kShortDut, {{1, 1}}),
         false,
         {}},
        // --- 203: a boot partition of 8 blocks and a file system after it -------------------------
        {"203: the defaults, 996 file-system blocks, the rest of the image left out",
         203,
         {},
         {{2, 3}, {8}, {8, 10}, {1, 2, 3, 4, 5}},
         {{0, 1000}},
         {{{0, 2, 0}, {2, 2, 4}, {4, 996, 8}},
          {{0, 4, 0}, {4, 996, 9}},
          {{0, 4, 0}, {4, 1, 9}, {5, 995, 11}},
          {{0, 1, 0}, {1, 2, 6}, {3, 1, 8}, {4, 996, 8}}},
         0,
         0x8,
         Short(kShortPhoenix, {{0, 1}}),
         false,
         {}},
        {"203: a file-system length of 1000 tolerates its 16 spare blocks bad",
         203,
         {{"Phoenix FileSystem Partition Length", 1000}},
         {{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116},
          {1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023},
          {},
          {7}},
         {{0, 1004}},
         {{{0, 4, 0}, {4, 92, 8}, {96, 907, 117}},
          {{0, 4, 0}, {4, 1000, 8}},
          {{0, 4, 0}, {4, 1000, 8}},
          {{0, 4, 0}, {4, 1000, 8}}},
         0,
         0x1,
         Short(kShortPhoenix, {{1, 4}}),
         false,
         {}},
        {"203: a small file system, bad blocks in both partitions",
         203,
         {{"Phoenix FileSystem Partition Length", 10}},
         {{2, 3}, {8, 10}, {}, {1, 2, 3, 4, 5}},
         {{0, 14}},
         {{{0, 2, 0}, {2, 2, 4}, {4, 10, 8}},
          {{0, 4, 0}, {4, 1, 9}, {5, 9, 11}},
          {{0, 4, 0}, {4, 10, 8}},
          {{0, 1, 0}, {1, 2, 6}, {3, 1, 8}, {4, 10, 8}}},
         0,
         0x8,
         Short(kShortPhoenix, {{0, 1}}),
         false,
         {}},
    };
}

} // namespace mpf

#endif
