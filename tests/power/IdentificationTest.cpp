// Identification at power up, by the host's IDCheck and before every block of the detection:
// a socket whose chip is missing or answers another maker or device fails with operation 0,
// the address of the read that differed and the value expected, under one event-log line
// naming the sockets; the other sockets go on with their bad blocks reported.
#include "PowerRig.h"

#include <map>

namespace {

using powertest::Blocks;
using powertest::PowerRig;

const char kLoopLine[] = "StdNand::IDCheckLoop(): failed on socket(s): ";

struct IdFailure {
    u8 dut;
    u32 address;
    u16 data;
};

struct IdCase {
    const char* what;
    u8 missing;     // DUTs whose chip is not there
    u8 wrongMaker;  // DUTs answering maker 0x98
    u8 wrongDevice; // DUTs answering device 0xDA
    std::vector<IdFailure> failures;
    std::string line; // the loop's line, empty: none
};

std::vector<IdCase> Cases()
{
    return {
        {"every chip answers", 0, 0, 0, {}, ""},
        {"a missing chip in DUT 3 is socket 1", 0x8, 0, 0, {{0x8, 0, 0xEC}}, std::string(kLoopLine) + "1, "},
        {"a wrong maker in DUT 0", 0, 0x1, 0, {{0x1, 0, 0xEC}}, std::string(kLoopLine) + "4, "},
        {"a wrong device in DUT 1", 0, 0, 0x2, {{0x2, 1, 0xF1}}, std::string(kLoopLine) + "3, "},
        {"a missing chip and a wrong device in one line",
         0x8,
         0,
         0x2,
         {{0x8, 0, 0xEC}, {0x2, 1, 0xF1}},
         std::string(kLoopLine) + "1, 3, "},
    };
}

TEST_F(PowerRig, MissingChipsAndWrongIdsFailTheirSocketAtIdentificationAndTheOthersGoOn)
{
    const Blocks bad[4] = {{7}, {7, 8}, {9}, {10}};
    for (const IdCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        Fresh(sim::RigOptions());
        for (int d = 0; d < 4; ++d) {
            FactoryBad(d, bad[d]);
            if (c.missing & (1u << d))
                rig->RemoveChip(d);
            const u8 maker = (c.wrongMaker & (1u << d)) ? 0x98 : 0xEC;
            const u8 device = (c.wrongDevice & (1u << d)) ? 0xDA : 0xF1;
            const u8 id[] = {maker, device, 0x00, 0x95, 0x40};
            rig->Chip(d).SetId(id, sizeof id);
        }
        InitializeOk();
        sim::CallResult up = PowerUp();
        ASSERT_FALSE(up.raised) << up.error.message;

        const u8 failed = static_cast<u8>(c.missing | c.wrongMaker | c.wrongDevice);
        ASSERT_EQ(Host().Failures().size(), c.failures.size());
        for (size_t i = 0; i < c.failures.size(); ++i) {
            const sim::FailureReport& f = Host().Failures()[i];
            EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_IDCHECK);
            EXPECT_EQ(f.dutMask, c.failures[i].dut);
            EXPECT_EQ(f.address, c.failures[i].address);
            EXPECT_EQ(f.data, c.failures[i].data);
        }
        EXPECT_EQ(LinesWith(kLoopLine), c.line.empty() ? 0u : 1u);
        if (!c.line.empty()) {
            EXPECT_TRUE(Host().EventLogHas(c.line));
        }
        EXPECT_EQ(Host().ActiveDutMask(), static_cast<u8>(0x0F & ~failed));

        // The others' bad blocks are found and reported; the failed sockets have none.
        Blocks expected[4];
        for (int d = 0; d < 4; ++d)
            if (!(failed & (1u << d)))
                expected[d] = bad[d];
        EXPECT_EQ(Primary(), InfoOf(expected));
        EXPECT_NE(powertest::CallText().find("BadBlocksReadNotify"), std::string::npos);

        sim::CallResult check = IDCheck();
        EXPECT_FALSE(check.raised);
        EXPECT_EQ(check.result, 1);
        EXPECT_EQ(Host().Failures().size(), c.failures.size());
    }
}

TEST_F(PowerRig, AllSocketsWithAWrongIdFailInOneReport)
{
    for (int d = 0; d < 4; ++d) {
        const u8 id[] = {0xEC, 0xDA};
        rig->Chip(d).SetId(id, sizeof id);
    }
    InitializeOk();
    EXPECT_FALSE(PowerUp().raised);
    EXPECT_EQ(FailedWith(AlgorithmTypes::DEV_OP_IDCHECK), 0x0F);
    EXPECT_EQ(Host().ActiveDutMask(), 0);
    EXPECT_EQ(Host().Failures().size(), 1u);
}

// The extra ID bytes are compared by the host's IDCheck only; an extra ID without a value
// setting expects all ones.
struct ExtraIdCase {
    const char* what;
    std::map<std::string, u32> settings;
    u8 thirdByteFF; // DUTs whose third ID byte is 0xFF
    u8 fourth96;    // DUTs whose fourth ID byte is 0x96
    u8 failed;
    u32 address;
    u16 data;
    int result;
};

TEST_F(PowerRig, ExtraIdsAreComparedByTheCheckAndNotAtPowerUp)
{
    const std::vector<ExtraIdCase> cases = {
        {"one extra ID without a value expects 0xFF", {{"extra ID: check extra IDs", 1}}, 0x4, 0, 0x0B, 0xED00, 0xFFFF, 1},
        {"every socket differing leaves none", {{"extra ID: check extra IDs", 1}}, 0, 0, 0x0F, 0xED00, 0xFFFF, 0},
        {"three values as the chips answer",
         {{"extra ID: check extra IDs", 3},
          {"extra ID: 1th ID value", 0x00},
          {"extra ID: 2th ID value", 0x95},
          {"extra ID: 3th ID value", 0x40}},
         0,
         0,
         0,
         0,
         0,
         1},
        {"the second of three differs",
         {{"extra ID: check extra IDs", 3},
          {"extra ID: 1th ID value", 0x00},
          {"extra ID: 2th ID value", 0x96},
          {"extra ID: 3th ID value", 0x40}},
         0,
         0x1,
         0x0E,
         0xED01,
         0x96,
         1},
    };
    for (const ExtraIdCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(sim::RigOptions());
        for (const auto& s : c.settings)
            Host().SetValue(s.first, s.second);
        for (int d = 0; d < 4; ++d) {
            const u8 third = (c.thirdByteFF & (1u << d)) ? 0xFF : 0x00;
            const u8 fourth = (c.fourth96 & (1u << d)) ? 0x96 : 0x95;
            const u8 id[] = {0xEC, 0xF1, third, fourth, 0x40};
            rig->Chip(d).SetId(id, sizeof id);
        }
        InitializeOk();
        ASSERT_FALSE(PowerUp().raised);
        EXPECT_TRUE(Host().Failures().empty());

        sim::CallResult check = IDCheck();
        ASSERT_FALSE(check.raised);
        EXPECT_EQ(check.result, c.result);
        EXPECT_EQ(FailedWith(AlgorithmTypes::DEV_OP_IDCHECK), c.failed);
        for (const sim::FailureReport& f : Host().Failures()) {
            EXPECT_EQ(f.address, c.address);
            EXPECT_EQ(f.data, c.data);
        }
        // The check ends with a reset: the chips answer reads again.
        EXPECT_EQ(LinesWith(kLoopLine), 0u);
    }
}

TEST_F(PowerRig, TheSafetyCheckBeforeEachBlockFailsASocketThatStopsAnswering)
{
    InitializeOk();
    ASSERT_FALSE(PowerUp().raised);
    const u8 id[] = {0xEC, 0x00};
    rig->Chip(2).SetId(id, sizeof id);
    sim::CallResult r = Run("BadBlockMemUpdate", [this] { return alg->BadBlockMemUpdate(alg->m_SecondaryBadBlockInfo_p); });
    ASSERT_FALSE(r.raised);
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(Host().Failures().size(), 1u);
    EXPECT_EQ(Host().Failures()[0].op, AlgorithmTypes::DEV_OP_IDCHECK);
    EXPECT_EQ(Host().Failures()[0].dutMask, 0x4);
    EXPECT_EQ(Host().Failures()[0].address, 1u);
    EXPECT_TRUE(Host().EventLogHas("StdNand::BadBlockMemUpdate(): ID read failed at blk=0 on socket(s): 2, "));
    EXPECT_TRUE(Host().BBDetectDone());
    EXPECT_EQ(Host().BBDetectUnpaired(), 0u);
}

TEST_F(PowerRig, WithTheSafetyCheckClosedAWrongIdIsNotLookedFor)
{
    Host().SetValue("forcely close safety ID check", 1);
    const u8 id[] = {0xEC, 0xDA};
    rig->Chip(1).SetId(id, sizeof id);
    InitializeOk();
    ASSERT_FALSE(PowerUp().raised);
    EXPECT_TRUE(Host().Failures().empty());
    EXPECT_EQ(LinesWith("failed"), 0u);
}

} // namespace
