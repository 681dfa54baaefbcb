// The rows of the layout table for the controller-ECC table schemes on the relocating frame:
// 291, 289 and 304 (and 318) with their table partition at the device's end or none. Included
// by LayoutTable.h, which defines the row and its helpers.
#ifndef TESTS_MPF_GMPF_LAYOUT_ROWS_H
#define TESTS_MPF_GMPF_LAYOUT_ROWS_H

namespace mpf {

inline std::vector<LayoutCase> GmpfLayoutCases()
{
    return {
        {"291: a data partition skips its bad blocks, a bad block of the table partition holds no image block",
         291,
         Parts16({{100, 199, 90}, {1020, 1023, 2}}),
         {{100, 150}, {}, {1021}, {}},
         {{100, 90}, {1022, 2}},
         {{{100, 49, 101}, {149, 41, 151}, {1022, 2, 1022}}, {}, {}, {}},
         0,
         0,
         {},
         false,
         {}},
        {"289: BBT Enabled 1 keeps no table partition, the last partition skips like the others",
         289,
         Parts16({{0, 99, 50}, {1000, 1023, 10}}) + Settings{{"BBT Enabled", 1}},
         {{}, {}, {1000, 1005}, {}},
         {{0, 50}, {1000, 10}},
         {{}, {}, {{0, 50, 0}, {1000, 4, 1001}, {1004, 6, 1006}}, {}},
         0,
         0,
         {},
         false,
         {}},
        {"304: the main table moves down past a bad last block",
         304,
         Parts16({{0, 99, 50}, {1020, 1023, 1}}),
         {{}, {1023}, {}, {}},
         {{0, 50}, {1023, 1}},
         {{}, {{0, 50, 0}, {1023, 1, 1022}}, {}, {}},
         0,
         0,
         {"Mapped socket: 3  BB/PP-table blocks to: 1022 "},
         false,
         {}},
        {"291: the main table moved onto an image block's place fails its socket",
         291,
         Parts16({{0, 99, 50}, {1019, 1023, 3}}),
         {{}, {1023}, {}, {}},
         {{0, 50}, {1021, 3}},
         {{}, {{0, 50, 0}, {1021, 2, 1021}, {1023, 1, 1022}}, {}, {}},
         0,
         0x2,
         {"Mapped socket: 3  BB/PP-table blocks to: 1022 ", "Skt3: BB table block 1022 also holds image block 1022"},
         false,
         {}},
        {"289: a partition short of good blocks drops its socket, its map still built",
         289,
         Parts16({{0, 9, 9}, {1020, 1023, 4}}),
         {{}, {}, {}, {3, 4}},
         {{0, 9}, {1020, 4}},
         {{}, {}, {}, {{0, 3, 0}, {3, 6, 5}, {1020, 4, 1020}}},
         0,
         0x8,
         Short(kShortDut, {{0, 1}}),
         false,
         {}},
        {"318: a data partition skips its bad blocks, the main table moved past a bad last block",
         318,
         Parts16({{0, 99, 50}, {1000, 1023, 1}}),
         {{}, {10, 1023}, {}, {1001}},
         {{0, 50}, {1023, 1}},
         {{}, {{0, 10, 0}, {10, 40, 11}, {1023, 1, 1022}}, {}, {}},
         0,
         0,
         {"Mapped socket: 3  BB/PP-table blocks to: 1022 "},
         false,
         {}},
    };
}

} // namespace mpf

#endif
