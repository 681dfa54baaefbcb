// Scheme 213 on this device: for each set of partitions (in bytes) and per-socket bad blocks,
// the blocks left selected, where each logical block goes on every socket and which sockets a
// block pushed past the device fails; then the layouts it refuses.
#include "MpfRig.h"

#include "core/DebugLog.h"
#include "mpf/BBMgr_MTK_MTD_MP.h"

#include <map>

namespace mpf {
namespace {

const u32 ID = 213;
const u32 BLOCK = 64 * 2048; // main-area bytes of a block
const u32 MIB = 1024 * 1024;

struct MtkPart {
    u32 index;
    bool used;
    u32 startBytes, sizeBytes;
};

Settings Mtk(const std::vector<MtkPart>& parts)
{
    Settings s;
    for (const MtkPart& p : parts) {
        const std::string n = "Partition " + std::to_string(p.index);
        if (p.used)
            s.push_back({n + " Physical Start", p.startBytes});
        s.push_back({n + " Data Size", p.sizeBytes});
    }
    return s;
}

struct MtkCase {
    const char* name;
    std::vector<MtkPart> parts;
    BlockList bad[4];
    std::vector<Span> selected;
    std::map<u32, std::vector<u32>> places; // logical block -> its block on DUT 0..3
    u8 failed;                              // sockets a translation failed
    std::vector<std::string> lines;         // the lines of Initialize's partitions
};

class MtkTable : public MpfRig, public ::testing::WithParamInterface<MtkCase> {};

TEST_P(MtkTable, PlacesSelectsAndRejects)
{
    const MtkCase& c = GetParam();
    ASSERT_NE(Start(ID, Mtk(c.parts)), nullptr);
    EXPECT_EQ(Selected(), Blocks(c.selected));
    std::vector<std::string> lines = c.lines;
    lines.push_back("Please note data blocks should be continuously allocated, NO padding data!!!!\n");
    lines.push_back("Please note FW >= 5.35.00 required!!!!\n");
    EXPECT_EQ(SchemeLines(), lines);

    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    EXPECT_TRUE(host.Failures().empty());
    for (const auto& p : c.places) {
        u32 phys[4] = {9, 9, 9, 9};
        scheme->BlockNumTranslate(p.first, phys);
        EXPECT_EQ(std::vector<u32>(phys, phys + 4), p.second) << "logical block " << p.first;
    }
    u8 failed = 0;
    for (const sim::FailureReport& r : host.Failures())
        failed = static_cast<u8>(failed | r.dutMask);
    EXPECT_EQ(failed, c.failed);
}

const BlockList none;
const std::vector<MtkPart> kTwo = {{0, true, 0, MIB}, {1, true, 0x400000, 2 * MIB}};
const std::vector<std::string> kTwoLines = {"Partition #0: PhyStartBlock#0, DataStartBlock#0, DataBlocks#8\n",
                                            "Partition #1: PhyStartBlock#32, DataStartBlock#8, DataBlocks#16\n"};

INSTANTIATE_TEST_SUITE_P(
    Rows, MtkTable,
    ::testing::Values(
        MtkCase{"TwoPartitions",
                kTwo,
                {none, none, none, none},
                {{0, 24}},
                {{0, {0, 0, 0, 0}}, {7, {7, 7, 7, 7}}, {8, {32, 32, 32, 32}}, {23, {47, 47, 47, 47}}},
                0,
                kTwoLines},
        // The skip counts from block 0 of the device: a bad block of partition 0 shifts
        // partition 1 too; one of partition 1 shifts only its own blocks after it.
        MtkCase{"BadBlocksShiftFromTheDeviceStart",
                kTwo,
                {none, {3}, {40}, {3, 33}},
                {{0, 24}},
                {{2, {2, 2, 2, 2}},
                 {3, {3, 4, 3, 4}},
                 {7, {7, 8, 7, 8}},
                 {8, {32, 33, 32, 34}},
                 {9, {33, 34, 33, 35}},
                 {15, {39, 40, 39, 41}},
                 {16, {40, 41, 41, 42}},
                 {23, {47, 48, 48, 49}}},
                0,
                kTwoLines},
        // A last partial block is programmed, and the next partition's data starts after it.
        MtkCase{"PartialLastBlockCounts",
                {{0, true, 0, MIB + 1}, {1, true, 0x400000, BLOCK - 1}},
                {none, none, none, none},
                {{0, 10}},
                {{8, {8, 8, 8, 8}}, {9, {32, 32, 32, 32}}},
                0,
                {"Partition #0: PhyStartBlock#0, DataStartBlock#0, DataBlocks#9\n",
                 "Partition #1: PhyStartBlock#32, DataStartBlock#9, DataBlocks#1\n"}},
        // An unused entry's Data Size still moves the data of the entries after it.
        MtkCase{"UnusedEntryMovesTheDataAfterIt",
                {{0, true, 0, BLOCK}, {1, false, 0, 2 * BLOCK}, {2, true, 10 * BLOCK, BLOCK}},
                {none, none, none, none},
                {{0, 1}, {3, 1}},
                {{0, {0, 0, 0, 0}}, {3, {10, 10, 10, 10}}},
                0,
                {"Partition #0: PhyStartBlock#0, DataStartBlock#0, DataBlocks#1\n",
                 "Partition #2: PhyStartBlock#10, DataStartBlock#3, DataBlocks#1\n"}},
        // Partitions numbered from 0 to 31; one without a Data Size holds nothing.
        MtkCase{"LastEntryAndAnEmptyOne",
                {{5, true, 2 * BLOCK, 0}, {31, true, 100 * BLOCK, 2 * BLOCK}},
                {none, none, none, none},
                {{0, 2}},
                {{0, {100, 100, 100, 100}}, {1, {101, 101, 101, 101}}},
                0,
                {"Partition #5: PhyStartBlock#2, DataStartBlock#0, DataBlocks#0\n",
                 "Partition #31: PhyStartBlock#100, DataStartBlock#0, DataBlocks#2\n"}},
        // A block that a socket's bad blocks push past the device fails that socket alone.
        MtkCase{"PastTheDeviceFailsTheSocketAlone",
                {{0, true, 1000 * BLOCK, 20 * BLOCK}},
                {none, none, none, {1000, 1001, 1002, 1003, 1004}},
                {{0, 20}},
                {{14, {1014, 1014, 1014, 1019}}, {19, {1019, 1019, 1019, NO_BLOCK}}},
                0x08,
                {"Partition #0: PhyStartBlock#1000, DataStartBlock#0, DataBlocks#20\n"}}),
    [](const ::testing::TestParamInfo<MtkCase>& i) { return std::string(i.param.name); });

TEST_F(MpfRig, MtkBlockOutsideEveryPartitionIsError40)
{
    ASSERT_NE(Start(ID, Mtk(kTwo)), nullptr);
    const BlockList bad[4] = {{}, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    sim::DebugClear();
    u32 phys[4];
    const sim::HostError e = bbm::RaisedBy([&] { scheme->BlockNumTranslate(24, phys); });
    EXPECT_EQ(e.code, 40u);
    EXPECT_FALSE(e.hasMessage);
    EXPECT_NE(sim::DebugText().find("blk = #24, doesn't belongs to any partition!\n"), std::string::npos);
    // With no socket left, a block past the device is error 40 too.
    scheme->DeleteObj();
    scheme = nullptr;
    host.ClearEventLog();
    ASSERT_NE(Start(ID, Mtk({{0, true, 1020 * BLOCK, 4 * BLOCK}})), nullptr);
    SetDutsInJob(0x01);
    const BlockList one[4] = {{1020}, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, one));
    sim::DebugClear();
    EXPECT_EQ(bbm::RaisedBy([&] { scheme->BlockNumTranslate(3, phys); }).code, 40u);
    EXPECT_NE(sim::DebugText().find("blk = #3, dut = #0, translated_block_nums#1024 OVER RANGE as >= #1024 blcks\n"),
              std::string::npos)
        << sim::DebugText();
}

TEST_F(MpfRig, MtkRefusesLayoutsThatCannotBeProgrammed)
{
    const struct {
        const char* what;
        std::vector<MtkPart> parts;
        const char* message;
    } cases[] = {
        {"no partition", {}, "Missing parameter: Partition 0 Physical Start"},
        {"only data sizes", {{0, false, 0, BLOCK}}, "Missing parameter: Partition 0 Physical Start"},
        {"partitions that overlap", {{0, true, 0, 4 * BLOCK}, {1, true, 3 * BLOCK, BLOCK}},
         "Unexpected setting for Partition 1 Physical Start"},
        {"a later partition below an earlier one", {{0, true, 10 * BLOCK, 4 * BLOCK}, {3, true, 8 * BLOCK, 3 * BLOCK}},
         "Unexpected setting for Partition 3 Physical Start"},
        {"a partition past the device", {{0, true, 1020 * BLOCK, 5 * BLOCK}},
         "Unexpected setting for Partition 0 Physical Start"},
        {"a start past the device", {{2, true, 1024 * BLOCK, 0}}, "Unexpected setting for Partition 2 Physical Start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Settings s = Mtk(c.parts);
        Apply(s);
        scheme = Build(ID, Params());
        ASSERT_NE(scheme, nullptr);
        const sim::HostError e = bbm::RaisedBy([&] { scheme->Initialize(); });
        EXPECT_EQ(e.code, 553u) << e.text;
        EXPECT_EQ(e.file, "BBMgr_MTK_MTD_MP.cpp");
        EXPECT_EQ(e.message, c.message);
        scheme->DeleteObj();
        scheme = nullptr;
        for (const auto& v : s)
            host.RemoveSetting(v.first);
    }
}

TEST_F(MpfRig, MtkDebugLines)
{
    sim::DebugClear();
    ASSERT_NE(Start(ID, Mtk(kTwo)), nullptr);
    for (const char* line : {"BBMgr_MTK_MTD_MP: ctor\n", "BBMgr_MTK_MTD_MP::Initialize()\n"})
        EXPECT_NE(sim::DebugText().find(line), std::string::npos) << sim::DebugText();
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_NE(sim::DebugText().find("BBMgr_MTK_MTD_MP: dtor\n"), std::string::npos);
}

} // namespace
} // namespace mpf
