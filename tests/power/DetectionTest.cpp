// Factory bad-block detection in each style: the mark bytes and pages the device flags
// choose, the inverted mark, the scheme's special mark pattern, the table and page-check
// styles with their fall-backs, the zero fill of bad blocks, and the device's end.
#include "PowerRig.h"

#include "core/DebugLog.h"

#include <map>

namespace {

using powertest::Blocks;
using powertest::PowerRig;

// One byte put into one chip before power up. Column 2048 is the first spare byte of the 2112-byte
// page.
struct Poke {
    int dut;
    u32 block;
    u32 page;
    u32 column;
    u8 value;
};

struct MarkCase {
    const char* what;
    u32 flags3;
    std::vector<u16> pattern; // the scheme's special mark, empty: none
    // Host values set before initialisation, by the names the engine asks for.
    std::map<std::string, u32> settings;
    std::vector<Poke> pokes;
    std::map<u32, u8> bad; // block -> DUT mask; every other block good
};

// Each case mixes bytes that must count with near misses that must not. In the first, block 14 has
// its byte on page 2 and block 15 at column 2049, so both stay good, while DUT 2's byte in block
// 12 gives mask 1 << 2 = 0x4. In the {3, 0, 4} case block 5 collects DUT 0 from the first spare
// byte and DUT 1 from the third, 0x3 together; block 6 has only the third and stays good.
std::vector<MarkCase> MarkCases()
{
    return {
        {"a mark byte other than 0xFF on either default page",
         0,
         {},
         {},
         {{2, 12, 1, 2048, 0xFE}, {0, 13, 0, 2048, 0xF0}, {1, 14, 2, 2048, 0x00}, {3, 15, 0, 2049, 0x00}},
         {{12, 0x4}, {13, 0x1}}},
        {"flags 0x50: pages 0 and 63",
         0x50,
         {},
         {},
         {{1, 20, 63, 2048, 0x00}, {3, 21, 1, 2048, 0x00}, {3, 22, 0, 2048, 0x00}},
         {{20, 0x2}, {22, 0x8}}},
        {"flag 0x80: only a mark of 0x00 is bad",
         0x80,
         {},
         {},
         {{0, 8, 0, 2048, 0x00}, {1, 9, 0, 2048, 0x01}},
         {{8, 0x1}}},
        {"pattern {3, 0, 4}: the third word counts once a first word is bad",
         0,
         {3, 0, 4, 15},
         {},
         {{0, 5, 0, 2048, 0x00}, {1, 5, 0, 2050, 0x00}, {2, 6, 0, 2050, 0x00}, {3, 7, 0, 2049, 0x00}},
         {{5, 0x3}}},
        {"pattern {1}: a special flag marks the block when it matches",
         0,
         {1, 15},
         {{"Bad Block Flag Type", 1}, {"Special BB flag", 0x00}},
         {{1, 9, 0, 2048, 0x00}, {2, 9, 0, 2048, 0x01}},
         {{9, 0x2}}},
    };
}

TEST_F(PowerRig, MarksAreFoundWhereTheDeviceFlagsAndTheSchemesPatternSay)
{
    for (const MarkCase& c : MarkCases()) {
        SCOPED_TRACE(c.what);
        // A new rig for each case, made first because the flags, the script, the settings and the
        // pokes below all apply to the current one.
        Fresh(sim::RigOptions());
        parms.DevFlags3 = c.flags3;
        powertest::Script().specialMark = c.pattern;
        for (const auto& s : c.settings)
            Host().SetValue(s.first, s.second);
        for (const Poke& p : c.pokes)
            PokeByte(p.dut, p.block, p.page, p.column, p.value);
        InitializeOk();
        sim::CallResult up = PowerUp();
        ASSERT_FALSE(up.raised) << up.error.message;
        std::vector<u8> expected(1024, 0);
        for (const auto& b : c.bad)
            expected[b.first] = b.second;
        // Comparing the whole array catches a good block reported bad as well as a missed one.
        EXPECT_EQ(Primary(), expected);
        EXPECT_TRUE(Host().Failures().empty());
    }
}

TEST_F(PowerRig, TheMarkPagesFollowTheFlagsInTheirOrder)
{
    // In these cases 0x40 stands for page 0, 0x2000 for page 1, 0x20 for page 62 and 0x10 for page
    // 63, listed in rising page order. So 0x2010 gives {1, 63} and 0x2070 gives all four; with
    // none of them set the pages are 0 and 1.
    const std::vector<std::pair<u32, std::vector<int>>> cases = {
        {0, {0, 1}},          {0x50, {0, 63}},       {0x30, {62, 63}},         {0x2040, {0, 1}},
        {0x2070, {0, 1, 62, 63}}, {0x10, {63}},      {0x2000, {1}},            {0x2010, {1, 63}},
    };
    Create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // One object serves all the cases, so a call with first argument 0 has to follow the new
        // flags instead of a page kept from the case before.
        parms.DevFlags3 = c.first;
        for (size_t j = 0; j < c.second.size(); ++j)
            EXPECT_EQ(alg->GetRealBBMarkPage(0, static_cast<int>(j)), c.second[j]) << j;
        // Asked again, the page computed first stands.
        EXPECT_EQ(alg->GetRealBBMarkPage(7, 0), c.second[0]);
    }
    sim::DebugClear();
    parms.DevFlags3 = 0x50;
    // Flags 0x50 name two pages, so index 4 has none; the index itself comes back and the debug
    // log records it.
    EXPECT_EQ(alg->GetRealBBMarkPage(0, 4), 4);
    EXPECT_NE(sim::DebugText().find("GetRealBBMarkPage non right condition met!\n"), std::string::npos);
}

TEST_F(PowerRig, APatternWalkReadsNoFurtherThanTheSpareArea)
{
    Fresh(coretest::TracedRig());
    Ready();
    // The patterns elsewhere end with 15. This one has no such end within its 100 words, so only
    // the size of the spare area can stop the walk.
    std::vector<u16> endless(100, 0);
    // Ready leaves cycles of its own in the trace, so counting starts from here.
    const size_t from = rig->Trace().cycles.size();
    ASSERT_FALSE(Run("SpecialBBmarkCompare", [&] { return alg->SpecialBBmarkCompare(endless.data()); }).raised);
    size_t reads = 0;
    for (size_t i = from; i < rig->Trace().cycles.size(); ++i)
        if (rig->Trace().cycles[i].kind == sim::CycleKind_E::DATA_OUT)
            ++reads;
    // The spare area has 2112 - 2048 = 64 bytes, fewer than the 100 words offered.
    EXPECT_EQ(reads, 64u);
}

TEST_F(PowerRig, AFlagTypeWithoutItsFlagIsAnError)
{
    powertest::Script().specialMark = {1, 15};
    // "Special BB flag" is left unset on purpose: with the type at 1 and no flag value to compare
    // with, power up must fail instead of picking a value.
    Host().SetValue("Bad Block Flag Type", 1);
    InitializeOk();
    sim::CallResult up = PowerUp();
    ASSERT_TRUE(up.raised);
    EXPECT_EQ(up.error.code, 552u);
    EXPECT_EQ(up.error.message, "Cannot find Special BB mark");
}

TEST_F(PowerRig, ASchemeThatHasAPatternButGivesNoneGetsTheDefaultRead)
{
    powertest::Script().specialMarkNull = true;
    // With no pattern delivered, DUT 1's ordinary factory mark must still be found, as 1 << 1 =
    // 0x2.
    FactoryBad(1, {44});
    InitializeOk();
    ASSERT_FALSE(PowerUp().raised);
    std::vector<u8> expected(1024, 0);
    expected[44] = 0x2;
    EXPECT_EQ(Primary(), expected);
}

// Table style: the scheme's pages are read whole from every socket and handed over; its table
// replaces the factory marks. Without one, "bad block detection" 1 fails every socket and 2
// falls back to the marks.
struct TableCase {
    const char* what;
    u32 detection;
    // Whether the scheme fills the info array; without that, the detection setting decides what
    // happens.
    bool supplies;
    bool raised;
    // Event log line that the case must produce; empty means none is checked.
    std::string line;
};

TEST_F(PowerRig, TheTableStyleReadsTheSchemesPagesAndTakesItsTable)
{
    const std::vector<TableCase> cases = {
        {"the scheme's table", 1, true, false, ""},
        {"no table, detection 1", 1, false, true, "BB mark style As error met\n"},
        {"no table, detection 2", 2, false, false, "Use BBMARK_DEFAULT BB mark style As error met\n"},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(sim::RigOptions());
        Host().SetValue("bad block detection", c.detection);
        // This mark shows which source was used: block 50 appears in the result after the
        // fall-back to the marks, but not when the scheme's table, which leaves it out, is taken.
        FactoryBad(1, {50});
        PokeByte(0, 3, 0, 0, 'B');
        PokeByte(0, 3, 0, 1, 'b');
        PokeByte(2, 3, 1, 2111, 0x12);
        powertest::SchemeScript& s = powertest::Script();
        s.style = BadBlockMgr::BBMARK_TABLE;
        // Block 2000 lies past the device's 1024 blocks. The valid page {4, 0} behind it shows
        // that the scan ends there and does not merely skip the entry.
        s.tablePages = {{3, 0}, {3, 1}, {2000, 0}, {4, 0}};
        std::vector<int> analysed;
        std::vector<std::vector<u16>> seen[4];
        // Copies the pages during the call, because the checks run after power up, when the
        // buffers passed in need no longer exist.
        s.tableAnalyze = [&](int index, u16** pages) {
            analysed.push_back(index);
            for (int n = 0; n < 4; ++n)
                seen[n].push_back(std::vector<u16>(pages[n], pages[n] + 2112));
            return true;
        };
        // The later cases leave this unset and depend on the first case's callback being gone
        // after Fresh.
        if (c.supplies) {
            s.badBlockInfo = [](u8* info) {
                info[100] = 0xF1; // the upper bits name no DUT
                info[200] = 0x04;
                return true;
            };
        }
        InitializeOk();
        // The style is chosen and logged during initialisation, so the script must be filled
        // before that call.
        EXPECT_TRUE(Host().EventLogHas("BBM Use BBMARK_TABLE BB mark style\n"));
        sim::CallResult up = PowerUp();
        ASSERT_EQ(up.raised, c.raised) << up.error.message;

        // The page past the device is never read; the scan ends there.
        EXPECT_EQ(analysed, std::vector<int>({0, 1}));
        // Guards the indexing below: one entry for each page analysed.
        ASSERT_EQ(seen[0].size(), 2u);
        EXPECT_EQ(seen[0][0][0], 'B');
        EXPECT_EQ(seen[0][0][1], 'b');
        EXPECT_EQ(seen[1][0][0], 0xFF);
        EXPECT_EQ(seen[2][1][2111], 0x12);
        // Each word carries a single byte of one socket's page, so nothing may appear above 0xFF.
        for (int n = 0; n < 4; ++n)
            for (const std::vector<u16>& page : seen[n])
                for (u16 w : page)
                    ASSERT_LE(w, 0xFF);

        if (c.raised) {
            EXPECT_EQ(up.error.code, 553u);
            EXPECT_EQ(up.error.message, "Unknown error calling BadBlockMemUpdate");
            // No socket has a usable result, so all four are failed, not only the one with a
            // factory mark.
            EXPECT_EQ(FailedWith(AlgorithmTypes::DEV_OP_BBDETECT), 0x0F);
        } else {
            EXPECT_TRUE(Host().Failures().empty());
            std::vector<u8> expected(1024, 0);
            if (c.supplies) {
                // 0xF1 & 0x0F = 0x1: only the low four bits name DUTs.
                expected[100] = 0x1;
                expected[200] = 0x4;
                EXPECT_NE(powertest::CallText().find("ReportBadBlock 0x1 100\nReportBadBlock 0x4 200\n"),
                          std::string::npos);
            } else {
                expected[50] = 0x2;
            }
            EXPECT_EQ(Primary(), expected);
        }
        if (!c.line.empty()) {
            EXPECT_TRUE(Host().EventLogHas(c.line));
        }
        // The host must see each start of detection matched by an end, also when power up raised
        // an error.
        EXPECT_EQ(Host().BBDetectUnpaired(), 0u);
    }
}

// Page-check style: for each block the scheme names a page with one expected value and mask
// per word; the words it leaves alone are not compared, and its answer ends the scan.
TEST_F(PowerRig, ThePageCheckStyleComparesTheSchemesWordsAndStopsWhenItSays)
{
    Host().SetValue("bad block detection", 1);
    // The expected value 0x5A is placed on DUT 2 in block 1 and on DUT 1 in block 2, there on page
    // 5, so a scan that ignored the page named by the scheme would miss the second.
    PokeByte(2, 1, 0, 0, 0x5A);
    PokeByte(1, 2, 5, 0, 0x5A);
    powertest::SchemeScript& s = powertest::Script();
    s.style = BadBlockMgr::BBMARK_PAGECHECK;
    s.checkPages = 1;
    // Only word 0 is filled in. The low byte is compared under mask 0xFF00, as the results below
    // show; the other words keep what the caller put there.
    s.checkQuery = [](int, int block, int& page, u16* data, u16* mask) {
        page = block == 2 ? 5 : 0;
        data[0] = 0x5A;
        mask[0] = 0xFF00;
    };
    std::map<int, std::vector<u16>> results;
    s.checkAnalyze = [&](int, int block, u16* result) {
        results[block] = std::vector<u16>(result, result + 2112);
        // A result word has a bit set for each DUT that differs, so inverting it gives those that
        // match. In block 1 the word is 0x0B and DUT 2 matches: ~0x0B & 0x0F = 0x4.
        const u16 matched = static_cast<u16>(~result[0] & 0x0F);
        // The low four bits return the matching DUTs; adding 0x0F00 at block 3 asks for the end of
        // the scan.
        return static_cast<u16>(matched | (block == 3 ? 0x0F00 : 0));
    };
    // In this scheme a match means bad, so blocks 0 and 3, where all four DUTs differ, get 0 and
    // stay good.
    s.badBlockInfo = [&](u8* info) {
        for (const auto& r : results)
            info[r.first] = static_cast<u8>(~r.second[0] & 0x0F);
        return true;
    };
    InitializeOk();
    ASSERT_FALSE(PowerUp().raised);

    ASSERT_EQ(results.size(), 4u); // blocks 0 to 3, then the scheme stopped the scan
    EXPECT_EQ(results[0][0], 0x0F);
    EXPECT_EQ(results[1][0], 0x0B);
    EXPECT_EQ(results[2][0], 0x0D);
    // Words that were not compared must be reported as 0, that is, without a difference on any
    // DUT.
    for (const auto& r : results)
        for (size_t k = 1; k < r.second.size(); ++k)
            ASSERT_EQ(r.second[k], 0) << r.first << " " << k;
    std::vector<u8> expected(1024, 0);
    expected[1] = 0x4;
    expected[2] = 0x2;
    EXPECT_EQ(Primary(), expected);
}

TEST_F(PowerRig, FillingInitialBadBlocksZeroesTheirMarkPagesOnThatSocketAlone)
{
    Host().SetValue("Fill00 to Initial BB", 1);
    FactoryBad(2, {33});
    InitializeOk();
    ASSERT_FALSE(PowerUp().raised);
    EXPECT_EQ(Primary()[33], 0x4);
    u8 page[sim::nand::kPageBytes];
    for (int d = 0; d < 4; ++d) {
        for (u32 p = 0; p < 3; ++p) {
            rig->Chip(d).PeekPage(33 * 64 + p, page);
            // Block 33 starts at page 33 * 64. Its two default mark pages become zero on DUT 2,
            // while page 2 and the other three chips must still be erased.
            const bool zeroed = d == 2 && p < 2;
            for (u32 i = 0; i < sim::nand::kPageBytes; ++i)
                ASSERT_EQ(page[i], zeroed ? 0x00 : 0xFF) << d << " " << p << " " << i;
        }
    }
    EXPECT_TRUE(Host().Failures().empty());
    // All sockets must be active again once the fill on a single one is done.
    EXPECT_EQ(Host().ActiveDutMask(), 0x0F);
}

TEST_F(PowerRig, ADieDescribedPastTheDeviceIsReadOnlyToTheDevicesEnd)
{
    InitializeOk();
    // The counter keeps running, so the reads of one power up are the difference between two
    // samples.
    const u64 before = rig->Chip(0).Counters().reads;
    ASSERT_FALSE(PowerUp().raised);
    const u64 normal = rig->Chip(0).Counters().reads - before;
    ASSERT_FALSE(PowerDown().raised);

    // Describes a die of more blocks than the device's 1024; the scan must not follow it past the
    // end.
    alg->m_DieInfo_p[0].last_block = 1500;
    // Sampled after the power down, so its reads do not enter the second difference.
    const u64 again = rig->Chip(0).Counters().reads;
    ASSERT_FALSE(PowerUp().raised);
    EXPECT_EQ(rig->Chip(0).Counters().reads - again, normal);
    EXPECT_TRUE(Host().Failures().empty());
}

} // namespace

namespace {

// Each host buffer that a detection asks for: a refusal ends power up with error 553 and the
// buffer's text, the buffers already taken go back, and the host learns that detection ended.
struct AllocationCase {
    const char* what;
    int style;
    // Turns on the zero fill, which needs a buffer of its own.
    bool fill;
    u64 failAt; // the n-th host allocation of the power up
    std::string message;
};

// The table style takes one page buffer per DUT. Refusing the fourth shows that the three already
// taken are returned, while refusing the first covers the case with nothing to return.
TEST_F(PowerRig, EachDetectionBufferRefusedIsAnErrorWithNothingLeftBehind)
{
    const std::vector<AllocationCase> cases = {
        {"table page 1", BadBlockMgr::BBMARK_TABLE, false, 1, "No enough memory allocated\n"},
        {"table page 4", BadBlockMgr::BBMARK_TABLE, false, 4, "No enough memory allocated\n"},
        {"page check data", BadBlockMgr::BBMARK_PAGECHECK, false, 1, "NO enough memory for pcompdata\n"},
        {"page check mask", BadBlockMgr::BBMARK_PAGECHECK, false, 2, "NO enough memory for pcompmask\n"},
        {"page check result", BadBlockMgr::BBMARK_PAGECHECK, false, 3, "NO enough memory for pcompresult\n"},
        {"zero page", BadBlockMgr::BBMARK_DEFAULT, true, 1, "No enough memory for the zero page"},
    };
    for (const AllocationCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(sim::RigOptions());
        if (c.style != BadBlockMgr::BBMARK_DEFAULT)
            Host().SetValue("bad block detection", 1);
        if (c.fill)
            Host().SetValue("Fill00 to Initial BB", 1);
        powertest::Script().style = c.style;
        powertest::Script().tablePages = {{1, 0}};
        // Gives the zero-fill case a bad block to fill, without which its buffer would have no
        // use.
        FactoryBad(1, {8});
        InitializeOk();
        // Taken after initialisation, whose own buffers stay allocated and must not look like
        // leaks.
        const size_t live = Host().Memory().LiveCount();
        // Armed only now, so that the count starts with the allocations of the power up.
        Host().Memory().FailAtCall(c.failAt);
        sim::CallResult up = PowerUp();
        ASSERT_TRUE(up.raised);
        EXPECT_EQ(up.error.code, 553u);
        EXPECT_EQ(up.error.message, c.message);
        EXPECT_EQ(Host().Memory().LiveCount(), live);
        EXPECT_TRUE(Host().BBDetectDone());
        EXPECT_EQ(Host().BBDetectUnpaired(), 0u);
    }
}

// On devices that flag it, the block after one with a mark is read without a safety check.
TEST_F(PowerRig, AMarkFoundSparesTheNextSafetyCheckWhereTheDeviceSaysSo)
{
    for (u32 flags3 : {0u, 0x2u}) {
        SCOPED_TRACE(flags3);
        Fresh(coretest::TracedRig());
        parms.DevFlags3 = flags3;
        FactoryBad(0, {10, 11});
        InitializeOk();
        ASSERT_FALSE(PowerUp().raised);
        // Drops the cycles of power up, leaving only those of the scan called directly below.
        rig->Trace().Clear();
        // Scans a second time into the secondary array, which must end up with the same marks as
        // power up found.
        ASSERT_EQ(Run("BadBlockMemUpdate", [this] { return alg->BadBlockMemUpdate(alg->m_SecondaryBadBlockInfo_p); })
                      .result,
                  0);
        // Without the flag each of the 1024 blocks costs one command. With 0x2, two blocks are
        // spared and each remaining check sends two: 2 * (1024 - 2) = 2044.
        size_t idCommands = 0;
        for (const sim::NandCycle& cycle : rig->Trace().cycles)
            if (cycle.kind == sim::CycleKind_E::COMMAND && cycle.value[0] == 0x90)
                ++idCommands;
        // Each check is one 0x90, or two where the device wants a first one unread; blocks 11
        // and 12 follow a block with a mark.
        EXPECT_EQ(idCommands, flags3 ? 2u * 1022 : 1024u);
        EXPECT_EQ(alg->m_SecondaryBadBlockInfo_p[10], 0x1);
        EXPECT_EQ(alg->m_SecondaryBadBlockInfo_p[11], 0x1);
    }
}

} // namespace
