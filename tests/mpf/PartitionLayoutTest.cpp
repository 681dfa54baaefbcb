// Partition layouts and per-socket bad blocks: which blocks stay selected, where every selected
// logical block lands in each socket, and which sockets are dropped with which lines.
#include "LayoutTable.h"

#include <algorithm>
#include <set>

namespace mpf {
namespace {

struct Layouts : MpfRig {};

// Each row of the layout table on its own.
struct LayoutRow : MpfRig, ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutRow, SelectionPlacesAndRejectedSockets)
{
    const LayoutCase& c = GetParam();
    host.BeginJob();
    host.SelectRange(1, 0, 1024, true);
    for (const Span& r : c.hostDeselected)
        host.SelectRange(1, r.first, r.count, false);
    host.SetDutsInJob(c.dutsInJob);
    host.BeginCycle();
    host.ClearEventLog();
    // A block of image: the boot-loader layouts copy the first one.
    host.SetImage(std::vector<u8>(64 * 2112, 0x5A));
    ASSERT_NE(Start(c.id, c.settings), nullptr);
    EXPECT_EQ(Selected(), Blocks(c.selected));

    EXPECT_EQ(PowerUpReports(scheme, c.bad), c.refused);
    EXPECT_EQ(SchemeLines(), c.lines);
    EXPECT_EQ(FailedDuts(), c.rejected);

    const u32 walked = scheme->NumBlocksProgGet();
    const std::vector<u32> selected = SelectedBelow(c, walked);
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        const std::vector<u32> map = Map(d);
        const std::vector<u32> expected = ExpectedPlaces(c, d, selected);
        std::set<u32> used;
        for (u32 l = 0; l < 1024; l++) {
            // No block outside the device is ever handed out.
            EXPECT_TRUE(map[l] == NO_BLOCK || map[l] < 1024) << "logical " << l << " -> " << map[l];
            const bool isSelected = std::binary_search(selected.begin(), selected.end(), l);
            if (!isSelected) {
                EXPECT_EQ(expected[l], NO_BLOCK) << "a place is given for unselected logical " << l;
                continue;
            }
            EXPECT_EQ(map[l], expected[l]) << "logical " << l;
            // A socket that sits the block out, or is out of the job, holds nothing of it.
            if ((c.rejected & (1u << d)) || map[l] == NO_BLOCK)
                continue;
            // A socket that holds the image holds each block once, never on a bad block.
            EXPECT_TRUE(used.insert(map[l]).second) << "physical " << map[l] << " used twice";
            EXPECT_EQ(std::count(c.bad[d].begin(), c.bad[d].end(), map[l]), 0) << "on bad block " << map[l];
        }
    }
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutRow, ::testing::ValuesIn(LayoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) { return LayoutName(i.param); });

// Commits of the selection: one per partition for 26, a single one for 115 and 116, none for
// the EFS layout, whose padding the host takes as it is.
TEST_F(Layouts, SelectionCommits)
{
    const struct {
        u32 id;
        Settings settings;
        u32 commits;
    } cases[] = {
        {26, Parts16({{0, 9, 10}}), 16},
        {116, Parts16({{0, 9, 10}}), 1},
        {115, Parts21({{0, 9, 10}}, 0), 1},
        {9, {}, 0},
        {56, {}, 0},
        {43, {}, 0},
        {66, SmpBlocks({{0, 9, 10}, {20, 29, 5}}), 1},
        {215, SmpBlocks({{0, 9, 10}}), 1},
        {120, SmpBlocks({{0, 9, 5}, {20, 29, 5}}), 1},
        {149, SmpBlocks({{0, 9, 5}, {20, 29, 5}}), 1},
        {114, Parts16({{0, 9, 10}}), 1},
        {203, {}, 1},
    };
    host.SetImage(std::vector<u8>(64 * 2112, 0x5A));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const u32 before = host.Commits();
        ASSERT_NE(Start(c.id, c.settings), nullptr);
        EXPECT_EQ(host.Commits() - before, c.commits);
        scheme->DeleteObj();
        scheme = nullptr;
        for (const auto& s : c.settings)
            host.RemoveSetting(s.first);
    }
}

// Scheme 43 places its padding too: after the code region's last block, on the good blocks
// below the EFS device start. A padding block pushed as far has no place. The padding keeps
// out of the selection, as in scheme 9.
TEST_F(Layouts, Efs43PlacesThePaddingBelowTheDeviceStart)
{
    const u32 N = NO_BLOCK;
    const Settings s = {{"EFS: Boot/Code Partition Size", 4}, {"EFS: Device Start block", 8},
                        {"EFS: Image Start block", 8}};
    const BlockList bad[4] = {{9}, {1, 2}, {5}, {1, 2, 3, 4}};
    const std::vector<u32> padding[4] = {{4, 5, 6, 7}, {6, 7, N, N}, {4, 6, 7, N}, {N, N, N, N}};
    ASSERT_NE(Start(43, s), nullptr);
    const std::vector<u32> selected = Selected();
    for (u32 l = 4; l < 8; l++)
        EXPECT_FALSE(std::binary_search(selected.begin(), selected.end(), l)) << "padding block " << l;
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    EXPECT_EQ(FailedDuts(), 0);
    for (int d = 0; d < 4; d++) {
        const std::vector<u32> map = Map(d);
        EXPECT_EQ(std::vector<u32>(map.begin() + 4, map.begin() + 8), padding[d]) << "DUT " << d;
        EXPECT_EQ(map[9], d == 0 ? 10u : 9u) << "DUT " << d;
    }
}

// A new set of chips replaces the maps of the last one.
TEST_F(Layouts, MapsAreRebuiltAtEveryPowerUp)
{
    ASSERT_NE(Start(26, Parts16({{0, 99, 90}})), nullptr);
    const BlockList first[4] = {{10}, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, first));
    EXPECT_EQ(Map(0)[10], 11u);
    const BlockList second[4] = {{}, {10}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, second));
    EXPECT_EQ(Map(0)[10], 10u);
    EXPECT_EQ(Map(1)[10], 11u);
}

} // namespace
} // namespace mpf
