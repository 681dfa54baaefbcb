// Initialisation against the job's settings: each case sets a few settings (everything else
// absent) and checks the members it decides, the event-log lines it must and must not post,
// and the error with its line when the settings are refused.
#include "CoreRig.h"

#include <algorithm>

#include <cstring>
#include <map>
#include <vector>

// Cases name only the fields they need; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using coretest::CoreRig;

struct SettingsCase {
    std::string what; // also the case's test name
    std::map<std::string, u32> settings;
    std::function<void(StdNand&)> check; // members, when the case passes
    std::vector<std::string> lines;      // event-log lines that must appear
    std::vector<std::string> absent;     // fragments that must not appear
    u32 code = 0;                        // 0: no error
    u16 line = 0;
    std::string message;
    u16 fpga = 0xF117;
    int jobType = 1;
};

const char kUnexpected[] = "Unexpected setting for ";

std::vector<SettingsCase> Cases()
{
    std::vector<SettingsCase> c;
    c.push_back({"no settings: the device's own values",
                 {},
                 [](StdNand& n) {
                     EXPECT_EQ(n.m_BlkBadMax, 20u);
                     EXPECT_EQ(n.m_BadBlkmarkOffset, 0u);
                     EXPECT_EQ(n.m_BBMarkCompMask, 0xFF00);
                     EXPECT_EQ(n.m_VerifyLevelDivisor, 1);
                     EXPECT_EQ(n.m_ErrorBitsAllowedPerChip, 0x0FFFFFFFu);
                     EXPECT_EQ(n.m_PageErrorBitsAllowed, 0u);
                     EXPECT_TRUE(n.m_CheckBBMarkInDataFile);
                     EXPECT_FALSE(n.m_VerifyAfterProgramming);
                     EXPECT_FALSE(n.m_ForceOTPBlankCheck);
                     EXPECT_FALSE(n.m_Fill00ToInitialBB);
                     EXPECT_FALSE(n.m_SkipFreePages);
                     EXPECT_EQ(n.m_pPageFreeStatus, nullptr);
                     EXPECT_EQ(n.m_BBDetection, 0u);
                     EXPECT_FALSE(n.m_HardwareECC);
                     EXPECT_FALSE(n.m_NoSafetyIDCheck);
                     EXPECT_EQ(n.m_ExtraIDCount, 0u);
                     EXPECT_EQ(n.m_ReadyBit, 0x40);
                     EXPECT_EQ(n.m_uSdelayBusyPoll, 0u);
                     EXPECT_TRUE(n.m_bInitialized);
                     EXPECT_FALSE(StdNand::bDisable_TL);
                     ASSERT_NE(n.m_DieInfo_p, nullptr);
                     EXPECT_EQ(n.m_DieInfo_p->device_id, 0xF1u);
                     EXPECT_EQ(n.m_DieInfo_p->first_block, 0u);
                     EXPECT_EQ(n.m_DieInfo_p->last_block, 1023u);
                     ASSERT_NE(n.m_BlankPage_p, nullptr);
                     for (u32 i = 0; i < n.m_PageBytes; ++i)
                         ASSERT_EQ(n.m_BlankPage_p[i], 0xFF) << i;
                 },
                 {"Bad blocking scheme = None", "While an addressed error report, The address is formatted as:\n",
                  "BITS[31~12] == block index, BITS[11 ~ 0] == page index with in the block\n",
                  "WARNNING: Translane can't fully support checking BB mark within data file\n",
                  "Translane can be disabled via speical feature [Disable Translane]\n"},
                 {"Error bits allowed", "Disable TL", "Verify"}});
    c.push_back({"BB: max allowed below the device is taken",
                 {{"BB: max allowed", 19}},
                 [](StdNand& n) { EXPECT_EQ(n.m_BlkBadMax, 19u); }});
    c.push_back({"BB: max allowed at the last block is taken",
                 {{"BB: max allowed", 1023}},
                 [](StdNand& n) { EXPECT_EQ(n.m_BlkBadMax, 1023u); }});
    c.push_back({"BB: max allowed equal to the block count is ignored",
                 {{"BB: max allowed", 1024}},
                 [](StdNand& n) { EXPECT_EQ(n.m_BlkBadMax, 20u); }});
    c.push_back({"BB: mark position on the last spare byte",
                 {{"BB: mark position", 63}},
                 [](StdNand& n) { EXPECT_EQ(n.m_BadBlkmarkOffset, 63u); }});
    c.push_back({"BB: mark position past the spare area is ignored",
                 {{"BB: mark position", 64}},
                 [](StdNand& n) { EXPECT_EQ(n.m_BadBlkmarkOffset, 0u); }});
    c.push_back({"BB: mark mask means nothing on an 8-bit bus",
                 {{"BB: mark mask", 0x00FF}},
                 [](StdNand& n) { EXPECT_EQ(n.m_BBMarkCompMask, 0xFF00); }});
    c.push_back({"Check BB Marker In DataFile 0 switches the check off",
                 {{"Check BB Marker In DataFile", 0}},
                 [](StdNand& n) { EXPECT_FALSE(n.m_CheckBBMarkInDataFile); }});
    c.push_back({"Check BB Marker In DataFile other than 0 leaves it on",
                 {{"Check BB Marker In DataFile", 5}},
                 [](StdNand& n) { EXPECT_TRUE(n.m_CheckBBMarkInDataFile); }});
    c.push_back({"page error bits at the engine's limit",
                 {{"Error bits allowed in one page", 14}},
                 [](StdNand& n) {
                     EXPECT_EQ(n.m_PageErrorBitsAllowed, 14u);
                     EXPECT_EQ(n.m_CurPageErrorBitsAllowed, 14u);
                 },
                 {"Error bits allowed in one page=#14"},
                 {},
                 0,
                 0,
                 "",
                 0xF110});
    c.push_back({"page error bits past 14 need the F116 or F117 engine",
                 {{"Error bits allowed in one page", 15}},
                 nullptr,
                 {"Error bits allowed in one page=#15"},
                 {},
                 553,
                 1703,
                 "Error bits allowed per page exceeds maximum of 14",
                 0xF110});
    c.push_back({"page error bits 15 on the F117 engine",
                 {{"Error bits allowed in one page", 15}},
                 [](StdNand& n) { EXPECT_EQ(n.m_CurPageErrorBitsAllowed, 15u); }});
    c.push_back({"page error bits at 254",
                 {{"Error bits allowed in one page", 254}},
                 [](StdNand& n) { EXPECT_EQ(n.m_CurPageErrorBitsAllowed, 254u); }});
    c.push_back({"page error bits past 254 without a sector allowance",
                 {{"Error bits allowed in one page", 255}},
                 nullptr,
                 {},
                 {},
                 553,
                 1708,
                 "Error bits allowed per page exceeds maximum of 254"});
    c.push_back({"page error bits past 254 with a sector allowance are left unchecked",
                 {{"Error bits allowed in one page", 255}, {"Error bits allowed per sector", 4}},
                 [](StdNand& n) { EXPECT_EQ(n.m_CurPageErrorBitsAllowed, 255u); },
                 {"We don't check SF <Error bits allowed in one page>"}});
    c.push_back({"chip error bits 0 keeps no limit",
                 {{"Error bits allowed per chip", 0}},
                 [](StdNand& n) { EXPECT_EQ(n.m_ErrorBitsAllowedPerChip, 0x0FFFFFFFu); },
                 {},
                 {"Error bits allowed per chip"}});
    c.push_back({"chip error bits",
                 {{"Error bits allowed per chip", 7}},
                 [](StdNand& n) { EXPECT_EQ(n.m_ErrorBitsAllowedPerChip, 7u); },
                 {"Error bits allowed per chip=#7"}});
    c.push_back({"Force OTP Blank Check", {{"Force OTP Blank Check", 1}}, [](StdNand& n) {
                     EXPECT_TRUE(n.m_ForceOTPBlankCheck);
                 }});
    c.push_back({"Bad block handling type 1 builds the skip scheme",
                 {{"Bad block handling type", 1}},
                 [](StdNand& n) { EXPECT_EQ(n.m_BBSchemeID, 1u); },
                 {"Bad blocking scheme = Skip Bad Blocks"}});
    c.push_back({"Fill00 to Initial BB in a program job",
                 {{"Fill00 to Initial BB", 1}},
                 [](StdNand& n) { EXPECT_TRUE(n.m_Fill00ToInitialBB); }});
    c.push_back({"Fill00 to Initial BB outside a program job",
                 {{"Fill00 to Initial BB", 1}},
                 nullptr,
                 {},
                 {},
                 553,
                 1739,
                 "\"Fill00 to Initial BB\" can only be used in Program Job",
                 0xF117,
                 2});
    c.push_back({"Verify After Programming 1",
                 {{"Verify After Programming", 1}},
                 [](StdNand& n) { EXPECT_TRUE(n.m_VerifyAfterProgramming); },
                 {"Verify After Programming=1"}});
    c.push_back({"Verify After Programming 0",
                 {{"Verify After Programming", 0}},
                 [](StdNand& n) { EXPECT_FALSE(n.m_VerifyAfterProgramming); },
                 {"Verify After Programming=0"}});
    c.push_back({"Verify After Programming 2",
                 {{"Verify After Programming", 2}},
                 nullptr,
                 {"Verify After Programming=2"},
                 {},
                 553,
                 1781,
                 std::string(kUnexpected) + "Verify After Programming"});
    for (auto lv : std::vector<std::pair<u32, int>>{{10, 10}, {25, 4}, {50, 2}, {100, 1}}) {
        c.push_back({"Verify Level " + std::to_string(lv.first),
                     {{"Verify Level", lv.first}},
                     [lv](StdNand& n) { EXPECT_EQ(n.m_VerifyLevelDivisor, lv.second) << lv.first; },
                     {"Verify Level=" + std::to_string(lv.first)}});
    }
    c.push_back({"Verify Level 30",
                 {{"Verify Level", 30}},
                 nullptr,
                 {"Verify Level=30"},
                 {},
                 553,
                 1798,
                 std::string(kUnexpected) + "Verify Level"});
    c.push_back({"Skip Free Pages: the page tables and no streaming",
                 {{"Skip Free Pages", 1}},
                 [](StdNand& n) {
                     EXPECT_TRUE(n.m_SkipFreePages);
                     EXPECT_FALSE(n.m_SkipLastFreeSpace);
                     ASSERT_NE(n.m_pPageFreeStatus, nullptr);
                     ASSERT_NE(n.m_pBlockLastFreeSpaceBgnPage, nullptr);
                     for (u32 i = 0; i < 1024 * 64 / 8; ++i)
                         ASSERT_EQ(n.m_pPageFreeStatus[i], 0) << i;
                     for (u32 b = 0; b < 1024; ++b)
                         ASSERT_EQ(n.m_pBlockLastFreeSpaceBgnPage[b], 0xFFFF) << b;
                     EXPECT_TRUE(StdNand::bDisable_TL);
                 },
                 {"Disable TL as Skip Free Pages enabled.\n"},
                 {"Translane can't fully support"}});
    c.push_back({"Skip Last Free Space alone",
                 {{"Skip Last Free Space", 1}},
                 [](StdNand& n) {
                     EXPECT_TRUE(n.m_SkipLastFreeSpace);
                     EXPECT_NE(n.m_pBlockLastFreeSpaceBgnPage, nullptr);
                 },
                 {"Disable TL as Skip Free Pages enabled.\n"}});
    c.push_back({"bad block detection with the scheme's default style",
                 {{"bad block detection", 1}},
                 [](StdNand& n) {
                     EXPECT_EQ(n.m_BBDetection, 1u);
                     EXPECT_EQ(n.m_BBMarkStyle, BadBlockMgr::BBMARK_DEFAULT);
                 },
                 {"WARNNING! Use BBM specified BB mark style, this should normally only be for RE-PROGRA",
                  "Please NOT insert programmed chips and blank chips together!\n",
                  "BBM Use BBMARK_DEFAULT BB mark style\n"},
                 {"value 0x00 of BB mark"}});
    c.push_back({"bad block detection 0 asks the scheme nothing",
                 {{"bad block detection", 0}},
                 [](StdNand& n) { EXPECT_EQ(n.m_BBDetection, 0u); },
                 {},
                 {"BB mark style"}});
    c.push_back({"forcely close safety ID check",
                 {{"forcely close safety ID check", 1}},
                 [](StdNand& n) { EXPECT_TRUE(n.m_NoSafetyIDCheck); },
                 {"safety ID check(what is designed to make sure the chip is properly working while dete"}});
    c.push_back({"Hardware ECC 1: every block uses the chips' ECC, no streaming",
                 {{"Hardware ECC", 1}},
                 [](StdNand& n) {
                     EXPECT_TRUE(n.m_HardwareECC);
                     EXPECT_EQ(n.QueryExpOnChipECCState(5), 0x0F);
                     EXPECT_TRUE(StdNand::bDisable_TL);
                 },
                 {"Disable TL as On-Chip ECC enabled.\n"}});
    c.push_back({"Hardware ECC other than 1 is off",
                 {{"Hardware ECC", 2}},
                 [](StdNand& n) {
                     EXPECT_FALSE(n.m_HardwareECC);
                     EXPECT_EQ(n.QueryExpOnChipECCState(5), 0);
                 },
                 {},
                 {"On-Chip ECC"}});
    c.push_back({"Disable Translane",
                 {{"Disable Translane", 1}},
                 [](StdNand& n) { EXPECT_FALSE(n.IsSupported(AlgorithmTypes::ALG_SUPPORT_TL)); },
                 {"Disable TL as special feature disabled it\n"},
                 {"Translane can't fully support"}});
    c.push_back({"extra IDs past 10 check none",
                 {{"extra ID: check extra IDs", 11}, {"extra ID: 1th ID value", 0x98}},
                 [](StdNand& n) { EXPECT_EQ(n.m_ExtraIDCount, 0u); },
                 {},
                 {"check #"}});
    c.push_back({"three extra IDs, the second given",
                 {{"extra ID: check extra IDs", 3}, {"extra ID: 2th ID value", 0x98}},
                 [](StdNand& n) {
                     EXPECT_EQ(n.m_ExtraIDCount, 3u);
                     EXPECT_EQ(n.m_ExtraID[0], 0xFFFF);
                     EXPECT_EQ(n.m_ExtraID[1], 0x98);
                     EXPECT_EQ(n.m_ExtraID[2], 0xFFFF);
                 },
                 {"check #3 extra IDs: _0xFFFF_0x98_0xFFFF"}});
    c.push_back({"ten extra IDs, the text in lines the log can hold",
                 {{"extra ID: check extra IDs", 10}},
                 [](StdNand& n) { EXPECT_EQ(n.m_ExtraIDCount, 10u); },
                 {"check #10 extra IDs: _0xFFFF_0xFFFF"}});
    return c;
}

void PrintTo(const SettingsCase& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

// Each case on its own, named after its text.
struct SettingsRow : CoreRig, ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsRow, GiveTheirMembersLinesAndErrors)
{
    const SettingsCase& c = GetParam();
    sim::RigOptions o = coretest::TracedRig();
    o.fpgaVersion = c.fpga;
    o.fpgaRevision = c.fpga == 0xF117 ? 1 : 6;
    Build(o);
    Host().SetJobType(c.jobType);
    for (const auto& s : c.settings)
        Host().SetValue(s.first, s.second);
    ASSERT_NE(Create(), nullptr);
    sim::CallResult r = Initialize();

    if (c.code) {
        ASSERT_TRUE(r.raised);
        EXPECT_EQ(r.error.code, c.code);
        EXPECT_EQ(r.error.line, c.line);
        EXPECT_EQ(r.error.file, "StdNandInit.cpp");
        EXPECT_EQ(r.error.message, c.message);
    } else {
        ASSERT_FALSE(r.raised) << r.error.text;
        if (c.check)
            c.check(*alg);
    }
    const std::string log = Host().EventText();
    for (const std::string& l : c.lines)
        EXPECT_NE(log.find(l), std::string::npos) << "missing: " << l << "\nin:\n" << log;
    for (const std::string& l : c.absent)
        EXPECT_EQ(log.find(l), std::string::npos) << "unexpected: " << l << "\nin:\n" << log;
    for (const sim::EventLine& e : Host().EventLog())
        EXPECT_FALSE(e.overLength) << e.text;
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsRow, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SettingsCase>& i) {
                             return testcommon::TestName(i.param.what);
                         });

TEST_F(CoreRig, SettingsAreReadInOrder)
{
    Host().SetValue("Verify Level", 100);
    ASSERT_FALSE(Initialize().raised);
    std::vector<std::string> order;
    for (const sim::SettingQuery& q : Host().SettingQueries())
        order.push_back(q.name);
    const char* expected[] = {"BB: max allowed", "BB: mark position", "BB: mark mask", "Check BB Marker In DataFile",
                              "Error bits allowed in one page", "Error bits allowed per chip", "Force OTP Blank Check",
                              "Fill00 to Initial BB", "Verify After Programming", "Verify Level", "Skip Free Pages",
                              "Skip Last Free Space", "bad block detection", "forcely close safety ID check",
                              "Hardware ECC", "Disable Translane", "extra ID: check extra IDs"};
    size_t at = 0;
    for (const char* name : expected) {
        auto it = std::find(order.begin() + at, order.end(), name);
        ASSERT_NE(it, order.end()) << name << " not read, or read out of order";
        at = static_cast<size_t>(it - order.begin()) + 1;
    }
}

// The scheme's own mark offset replaces the device's, by its low byte.
TEST_F(CoreRig, SchemeMarkOffsetTakesItsLowByte)
{
    Host().SetValue("Bad Block Marker Offset", 1); // the None scheme's offset 48
    ASSERT_FALSE(Initialize().raised);
    EXPECT_EQ(alg->m_BadBlkmarkOffset, 48u);
}

TEST_F(CoreRig, MoreDiesThanDescriptionsIsRefused)
{
    parms.DevFlags3 = 0x100; // two dies, no die records
    sim::CallResult r = Initialize();
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 553u);
    EXPECT_EQ(r.error.line, 1922);
    EXPECT_EQ(r.error.message, "Error: No die info while die numbers > 1");
}

TEST_F(CoreRig, UnknownSchemeIsTheRegistrysError)
{
    Host().SetValue("Bad block handling type", 0xFFFF);
    sim::CallResult r = Initialize();
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 553u);
    EXPECT_FALSE(alg->m_bInitialized);
}

// Running again reads the settings again and builds nothing twice; the blank page of the
// earlier run goes back to the host.
TEST_F(CoreRig, InitializeAgainRereadsSettingsAndLeaksNothing)
{
    Host().SetValue("Skip Free Pages", 1);
    ASSERT_FALSE(Initialize().raised);
    BadBlockMgr* scheme = alg->m_bb_mgr_p;
    NANDHardwareAPI* engine = alg->m_nand_api_p;
    u8* primary = alg->m_PrimaryBadBlockInfo_p;
    u8* freeStatus = alg->m_pPageFreeStatus;
    const size_t live = Host().Memory().LiveCount();
    const u64 bytes = Host().Memory().LiveBytes();

    Host().SetValue("Verify Level", 50);
    ASSERT_FALSE(Initialize().raised);
    EXPECT_EQ(alg->m_VerifyLevelDivisor, 2);
    EXPECT_EQ(alg->m_bb_mgr_p, scheme);
    EXPECT_EQ(alg->m_nand_api_p, engine);
    EXPECT_EQ(alg->m_PrimaryBadBlockInfo_p, primary);
    EXPECT_EQ(alg->m_pPageFreeStatus, freeStatus);
    EXPECT_EQ(Host().Memory().LiveCount(), live);
    EXPECT_EQ(Host().Memory().LiveBytes(), bytes);
}

// Allocations nothing else checks are refused with the memory error, not dereferenced.
TEST_F(CoreRig, FailedAllocationsAreErrors)
{
    struct AllocCase {
        u64 failAt; // the n-th host allocation of the run fails (1: the first)
        u16 line;
        const char* message;
    };
    const AllocCase cases[] = {
        {1, 1491, "No enough memory m_PrimaryBadBlockInfo_p"},
        {2, 1500, "No enough memory m_SecondaryBadBlockInfo_p"},
    };
    for (const AllocCase& c : cases) {
        SCOPED_TRACE(c.message);
        Build(coretest::TracedRig());
        Create();
        Host().Memory().FailAtCall(c.failAt);
        sim::CallResult r = Initialize();
        ASSERT_TRUE(r.raised);
        EXPECT_EQ(r.error.code, 553u);
        EXPECT_EQ(r.error.line, c.line);
        EXPECT_EQ(r.error.message, c.message);
    }

    // The blank page is the last request a run without free-page skipping makes.
    Build(coretest::TracedRig());
    Create();
    ASSERT_FALSE(Initialize().raised);
    const u64 before = Host().Memory().Calls();
    ASSERT_FALSE(Initialize().raised);
    const u64 perRun = Host().Memory().Calls() - before;
    Host().Memory().FailAtCall(perRun);
    sim::CallResult r = Initialize();
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 553u);
    EXPECT_EQ(r.error.message, "No enough memory for m_BlankPage_p");
    EXPECT_EQ(alg->m_BlankPage_p, nullptr);
}

// A x16 small-page device: the mark position and mask rewrite the special mark pattern.
struct X16SmallPage : CoreRig {
    u16 saved[StdNand::BBMARK_16BIT_SMALLPAGE_LEN];
    void SetUp() override
    {
        CoreRig::SetUp();
        std::memcpy(saved, StdNand::default_BBmark_16bitsmallpage, sizeof saved);
        parms.bus_width = 16;
        params.main_words = 256;
        params.spare_words = 40;
    }
    void TearDown() override
    {
        std::memcpy(StdNand::default_BBmark_16bitsmallpage, saved, sizeof saved);
        CoreRig::TearDown();
    }
};

TEST_F(X16SmallPage, MarkPositionAndMaskRewriteThePattern)
{
    struct PatternCase {
        u32 position;
        u32 mask;       // 0xFFFF: setting absent
        u16 code;       // expected at the position
    };
    const PatternCase cases[] = {{3, 0xFFFF, 2}, {3, 0, 2}, {5, 0xFF00, 4}, {7, 0x00FF, 6}, {31, 0x1234, 2}};
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.position);
        std::memcpy(StdNand::default_BBmark_16bitsmallpage, saved, sizeof saved);
        Build(coretest::TracedRig());
        Host().SetValue("BB: mark position", c.position);
        if (c.mask != 0xFFFF)
            Host().SetValue("BB: mark mask", c.mask);
        sim::CallResult r = Initialize();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(alg->m_BadBlkmarkOffset, c.position);
        if (c.mask != 0xFFFF) {
            EXPECT_EQ(alg->m_BBMarkCompMask, c.mask);
        }
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(StdNand::default_BBmark_16bitsmallpage[i], i == static_cast<int>(c.position) ? c.code : 0) << i;
        EXPECT_EQ(StdNand::default_BBmark_16bitsmallpage[32], 15);
    }
}

// The pattern has 32 codes: a mark position past them would write past the table.
TEST_F(X16SmallPage, MarkPositionPastThePatternIsRefused)
{
    Host().SetValue("BB: mark position", 35);
    sim::CallResult r = Initialize();
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 553u);
    EXPECT_EQ(r.error.message, "Unexpected setting for BB: mark position");
    EXPECT_EQ(0, std::memcmp(StdNand::default_BBmark_16bitsmallpage, saved, sizeof saved));
}

} // namespace
