// Scheme 93 on this device: for each layout and set of per-socket bad blocks, the reserve
// areas left out of the selection, where the logical blocks of each partition go on every
// socket, how many blocks the scheme programs and which sockets are failed with which line;
// then the settings it refuses.
#include "MpfRig.h"

#include "core/DebugLog.h"
#include "mpf/BBMgr_Palm_MultiPartition.h"

#include <map>

namespace mpf {
namespace {

const u32 ID = 93;

// The names keep the spelling "Parition", since a setting is looked up by its exact name and the
// refusal messages repeat it. Each maximum also gives the size of the reserve that ends its
// partition, so the boot reserve lies just below tokensStart and the tokens reserve just below
// osStart.
Settings Palm(u32 bootMax, u32 tokensMax, u32 tokensStart, u32 osStart)
{
    return {{"PMP: BootCode Parition MaxBB", bootMax},
            {"PMP: Tokens Parition MaxBB", tokensMax},
            {"PMP: Tokens Parition Physical Block starts", tokensStart},
            {"PMP: OS Image Parition Physical Block starts", osStart}};
}

// One row holds the settings and bad blocks given, then what the scheme must make of them. bad[d],
// bit d of `rejected` and entry d of a place list all belong to DUT d, so a mask of 0x0A means
// DUTs 1 and 3.
struct PalmCase {
    const char* name;
    Settings settings;
    // In these rows progBlocks is 1024 less this figure plus the two reserves: 1024 - 20 + 8 =
    // 1012, and 1024 - 20 + 2 = 1006 where each reserve is one block.
    u32 badMax;
    BlockList bad[4];
    std::vector<Span> deselected;
    std::map<u32, std::vector<u32>> places; // logical block -> its block on DUT 0..3
    u32 progBlocks;
    u8 rejected;
    // Compared as whole strings, so the space and newline that end a message count.
    std::vector<std::string> lines;
};

class PalmTable : public MpfRig, public ::testing::WithParamInterface<PalmCase> {};

// The checks follow a job: selection and block counts after Start, sockets and lines after
// power-up, translations last because they depend on the bad blocks handed over at power-up.
TEST_P(PalmTable, PlacesSelectsAndRejects)
{
    const PalmCase& c = GetParam();
    ASSERT_NE(Start(ID, c.settings, Params(1024, c.badMax)), nullptr);
    std::vector<u32> want;
    const std::vector<u32> out = Blocks(c.deselected);
    // Builds the wanted selection in ascending order. With kReserves it has 1024 - 8 = 1016
    // blocks, four more than the 1012 the scheme programs.
    for (u32 b = 0; b < 1024; b++)
        if (std::find(out.begin(), out.end(), b) == out.end())
            want.push_back(b);
    EXPECT_EQ(Selected(), want);
    EXPECT_EQ(scheme->NumBlocksProgGet(), c.progBlocks);
    EXPECT_EQ(scheme->NumBlocksReadGet(), c.progBlocks);

    // Drops what Start logged, so the lines compared below begin with power-up.
    host.ClearEventLog();
    // Rows with failed sockets expect false as well; those sockets show in the mask and in the
    // lines.
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    EXPECT_EQ(FailedDuts(), c.rejected);
    EXPECT_EQ(SchemeLines(), c.lines);
    for (const auto& p : c.places) {
        // No row expects block 9, so an entry that the call leaves unwritten shows up as a
        // mismatch.
        u32 phys[4] = {9, 9, 9, 9};
        scheme->BlockNumTranslate(p.first, phys);
        // The places of a failed socket are compared too: with blocks 1 to 5 bad, DUT 0 is
        // rejected, yet its logical block 1 is expected at 6.
        EXPECT_EQ(std::vector<u32>(phys, phys + 4), p.second) << "logical block " << p.first;
    }
}

const BlockList none;
// Each span is a first block and a count, worked out for Palm(4, 4, 20, 40): 20 - 4 = 16 and 40 -
// 4 = 36. A row with other settings needs its own spans.
const std::vector<Span> kReserves = {{16, 4}, {36, 4}};

// In the row where each partition skips from its start, DUT 3 has 5, 25 and 45 bad. Logical 25
// goes to 26, not 27, because block 5 belongs to the boot code and does not count for the tokens.
// In the tokens-start row DUT 0 has four bad blocks against a maximum of 4 and stays, while DUT 1
// has five and fails.
INSTANTIATE_TEST_SUITE_P(
    Rows, PalmTable,
    ::testing::Values(
        PalmCase{"NoBadBlocks",
                 Palm(4, 4, 20, 40),
                 20,
                 {none, none, none, none},
                 kReserves,
                 {{0, {0, 0, 0, 0}}, {15, {15, 15, 15, 15}}, {20, {20, 20, 20, 20}}, {40, {40, 40, 40, 40}},
                  {1011, {1011, 1011, 1011, 1011}}},
                 1012,
                 0,
                 {}},
        // The boot code's blocks after a bad one move up into its reserve; tokens and OS
        // blocks do not move.
        PalmCase{"BootBadBlockMovesOnlyTheBootCode",
                 Palm(4, 4, 20, 40),
                 20,
                 {none, {2}, none, none},
                 kReserves,
                 {{1, {1, 1, 1, 1}}, {2, {2, 3, 2, 2}}, {15, {15, 16, 15, 15}}, {20, {20, 20, 20, 20}},
                  {40, {40, 40, 40, 40}}},
                 1012,
                 0,
                 {}},
        // Each partition counts its bad blocks from its own start.
        PalmCase{"EachPartitionSkipsFromItsStart",
                 Palm(4, 4, 20, 40),
                 20,
                 {{22, 23}, none, {41}, {5, 25, 45}},
                 kReserves,
                 {{4, {4, 4, 4, 4}}, {5, {5, 5, 5, 6}}, {21, {21, 21, 21, 21}}, {22, {24, 22, 22, 22}},
                  {25, {27, 25, 25, 26}}, {41, {41, 41, 42, 41}}, {45, {45, 45, 46, 46}}},
                 1012,
                 0,
                 {}},
        // A reserve block goes to the last block no socket lists as bad, on every socket.
        PalmCase{"ReserveBlockGoesToTheLastCommonGoodBlock",
                 Palm(4, 4, 20, 40),
                 20,
                 {{1023}, {1022}, none, none},
                 kReserves,
                 {{16, {1021, 1021, 1021, 1021}}, {39, {1021, 1021, 1021, 1021}}},
                 1012,
                 0,
                 {}},
        // A bad block at the tokens' first block counts for the boot code: five there fail.
        PalmCase{"BadTokensStartCountsForTheBootCode",
                 Palm(4, 4, 20, 40),
                 20,
                 {{1, 2, 3, 20}, {1, 2, 3, 4, 20}, {21, 22, 23, 24}, {21, 22, 23, 24, 25}},
                 kReserves,
                 {{0, {0, 0, 0, 0}}},
                 1012,
                 0x0A,
                 {"There are too many bad blocks#5 in bootcode partition on DUT1 \n",
                  "There are too many bad blocks#5 in tokens partition on DUT3 \n"}},
        PalmCase{"FiveInTheBootCodeFailTheSocket",
                 Palm(4, 4, 20, 40),
                 20,
                 {{1, 2, 3, 4, 5}, none, none, none},
                 kReserves,
                 {{1, {6, 1, 1, 1}}},
                 1012,
                 0x01,
                 {"There are too many bad blocks#5 in bootcode partition on DUT0 \n"}},
        // The boot code fails first; the OS start block counts for the tokens.
        PalmCase{"BootCodeReportedBeforeTokens",
                 Palm(1, 1, 10, 30),
                 20,
                 {{3, 4, 12, 30}, none, none, none},
                 {{9, 1}, {29, 1}},
                 {},
                 1006,
                 0x01,
                 {"There are too many bad blocks#2 in bootcode partition on DUT0 \n"}},
        PalmCase{"OsStartCountsForTheTokens",
                 Palm(1, 1, 10, 30),
                 20,
                 {none, none, {12, 30}, none},
                 {{9, 1}, {29, 1}},
                 {},
                 1006,
                 0x04,
                 {"There are too many bad blocks#2 in tokens partition on DUT2 \n"}},
        // Without reserves nothing is deselected; a small image is all programmed.
        PalmCase{"NoReserves",
                 Palm(0, 0, 1, 2),
                 0,
                 {none, none, none, none},
                 {},
                 {{0, {0, 0, 0, 0}}, {1, {1, 1, 1, 1}}, {2, {2, 2, 2, 2}}},
                 1024,
                 0,
                 {}}),
    [](const ::testing::TestParamInfo<PalmCase>& i) { return std::string(i.param.name); });

// An OS block that a socket's bad blocks push past the device fails that socket alone.
TEST_F(MpfRig, PalmBlockPastTheDeviceFailsItsSocketAlone)
{
    ASSERT_NE(Start(ID, Palm(4, 4, 20, 40), Params(1024, 20)), nullptr);
    // The 19 blocks from 1005 run up to 1023, the last of the device. That is below the maximum of
    // 20, and all of them lie in the OS partition, so power-up fails no socket.
    const BlockList bad[4] = {{}, Range(1005, 19), {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    EXPECT_EQ(FailedDuts(), 0);
    u32 phys[4];
    scheme->BlockNumTranslate(1004, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{1004, 1004, 1004, 1004}));
    host.ClearEventLog();
    // Logical 1005 is the first with no good block left on DUT 1. The socket is failed here,
    // during translation, while the other three still get their block.
    scheme->BlockNumTranslate(1005, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{1005, NO_BLOCK, 1005, 1005}));
    ASSERT_EQ(host.Failures().size(), 1u);
    EXPECT_EQ(host.Failures()[0].dutMask, 0x02);
    // The line says Skt3 where the mask says DUT 1: the two count sockets differently.
    EXPECT_EQ(SchemeLines(), std::vector<std::string>{"Skt3: too many bad blocks, no block left for logical block 1005"});
    // With no socket left the job ends with error 40.
    SetDutsInJob(0x02);
    // The power-up is repeated because the job now holds DUT 1 alone.
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    EXPECT_EQ(bbm::RaisedBy([&] { scheme->BlockNumTranslate(1005, phys); }).code, 40u);
}

TEST_F(MpfRig, PalmReserveWithoutAGoodBlockAboveTheImageIsRefused)
{
    // A bad-block maximum of 8 equals the two reserves together, which leaves nothing above the
    // programmed blocks to park a reserve block on.
    ASSERT_NE(Start(ID, Palm(4, 4, 20, 40), Params(1024, 8)), nullptr);
    // 1024 + 8 - 8 blocks programmed: no good block lies above them.
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1024u);
    const BlockList bad[4] = {{}, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    u32 phys[4];
    // Logical 17 lies in the boot reserve, 16 to 19. The refusal comes although no socket has a
    // bad block.
    const sim::HostError e = bbm::RaisedBy([&] { scheme->BlockNumTranslate(17, phys); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.message, "Too many BadBlocks ERROR: Please use another chip to load!");
}

TEST_F(MpfRig, PalmRefusesMissingAndInconsistentSettings)
{
    // The limits differ by partition: a boot maximum of 21 is refused because it is above the
    // tokens start of 20, while a tokens maximum of 20 is refused for merely equalling 40 - 20.
    const struct {
        const char* what;
        Settings settings;
        const char* missing; // a setting left out
        const char* message;
    } cases[] = {
        {"no boot maximum", Palm(4, 4, 20, 40), "PMP: BootCode Parition MaxBB",
         "Missed Special Feature 'PMP: BootCode Parition MaxBB'"},
        {"no tokens maximum", Palm(4, 4, 20, 40), "PMP: Tokens Parition MaxBB",
         "Missed Special Feature 'PMP: Tokens Parition MaxBB'"},
        {"no tokens start", Palm(4, 4, 20, 40), "PMP: Tokens Parition Physical Block starts",
         "Missed PMP: Tokens Parition Physical Block starts'"},
        {"no OS start", Palm(4, 4, 20, 40), "PMP: OS Image Parition Physical Block starts",
         "Missed PMP: OS Image Parition Physical Block starts'"},
        {"boot reserve above the tokens start", Palm(21, 4, 20, 40), nullptr,
         "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock"},
        {"tokens reserve filling the tokens", Palm(4, 20, 20, 40), nullptr,
         "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock"},
        {"OS start below the tokens start", Palm(4, 4, 40, 20), nullptr,
         "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock"},
        {"OS start past the device", Palm(4, 4, 20, 1024), nullptr,
         "Unexpected setting for PMP: OS Image Parition Physical Block starts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case applies all four settings first, which puts back the one that an earlier case
        // removed.
        Apply(c.settings);
        if (c.missing)
            host.RemoveSetting(c.missing);
        // Build leaves Initialize to the test, so its error can be caught.
        scheme = Build(ID, Params());
        ASSERT_NE(scheme, nullptr);
        const sim::HostError e = bbm::RaisedBy([&] { scheme->Initialize(); });
        EXPECT_EQ(e.code, 553u) << e.text;
        EXPECT_EQ(e.file, "BBMgr_Palm_MultiPartition.cpp");
        EXPECT_EQ(e.message, c.message);
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

TEST_F(MpfRig, PalmDebugLines)
{
    // Cleared before Start because the constructor's line is written while the scheme is being
    // built.
    sim::DebugClear();
    ASSERT_NE(Start(ID, Palm(4, 4, 20, 40)), nullptr);
    for (const char* line : {"BBMgr_PalmMP: contruct\n", "BBMgr_PalmMP::Initialize ()\n",
                             "BCPMAXBB=#4, TPMAXBB=#4,TPBS=#20,OPBS=#40\n"})
        EXPECT_NE(sim::DebugText().find(line), std::string::npos) << sim::DebugText();
    // The destructor's line can be looked for only once the object is gone.
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_NE(sim::DebugText().find("BBMgr_PalmMP: dtor\n"), std::string::npos);
}

} // namespace
} // namespace mpf
