// Power up with the factory bad blocks of each socket: the info array, the reports to the
// scheme in their order with their arguments, and the sockets the scheme rejects; power down
// then finds the marks as they were.
#include "PowerRig.h"

#include <cstdio>

namespace {

using powertest::Blocks;
using powertest::PowerRig;

// Consecutive blocks: Range(100, 20) gives 100 to 119. A count of 0 gives an empty list.
Blocks Range(u32 first, u32 count)
{
    Blocks b;
    for (u32 i = 0; i < count; ++i)
        b.push_back(first + i);
    return b;
}

struct FactoryCase {
    const char* what;
    Blocks bad[4]; // per DUT
    u8 rejected;   // DUTs the scheme rejects
    std::vector<std::string> lines;
};

// The limit is tested from both sides: 20 bad blocks on a DUT pass and 21 reject it. A bad block 0
// rejects its DUT however few others there are.
std::vector<FactoryCase> Cases()
{
    return {
        {"no bad blocks", {{}, {}, {}, {}}, 0, {}},
        {"a few, one block bad in two sockets", {{3, 200, 1000}, {17}, {}, {17, 512}}, 0, {}},
        {"block 0 bad", {{}, {}, {0, 9}, {}}, 0x4, {"Block 0 is bad on Skt2"}},
        {"the last block bad", {{}, {}, {}, {1023}}, 0, {}},
        {"exactly the maximum", {Range(100, 20), {}, {}, {}}, 0, {}},
        {"more than the maximum", {{}, Range(10, 21), {}, {5}}, 0x2, {"To many bad blocks on Skt3"}},
    };
}

// Builds the call log in rising block order with one line per bad block, not per DUT: block 17 bad
// on DUTs 1 and 3 gives "ReportBadBlock 0xA 17".
std::string ExpectedCalls(const std::vector<u8>& info)
{
    std::string out = "BB_InitialHandleBBMark\nGetBlocksToMarkBad\nNewDevicesNotify\n";
    for (u32 b = 0; b < info.size(); ++b) {
        if (info[b]) {
            char line[48];
            std::snprintf(line, sizeof line, "ReportBadBlock 0x%X %u\n", info[b], b);
            out += line;
        }
    }
    return out + "ReportBackBadBlock\nPostBadBlockInfo\nBadBlocksReadNotify\n";
}

TEST_F(PowerRig, FactoryBadBlocksGiveTheInfoArrayTheReportsAndTheRejections)
{
    for (const FactoryCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        Fresh(sim::RigOptions());
        for (int d = 0; d < 4; ++d)
            FactoryBad(d, c.bad[d]);
        InitializeOk();
        // Initialisation may call the scheme too; only the calls of power up are compared.
        powertest::Calls().clear();

        sim::CallResult up = PowerUp();
        ASSERT_FALSE(up.raised) << up.error.message;
        const std::vector<u8> expected = InfoOf(c.bad);
        EXPECT_EQ(Primary(), expected);
        EXPECT_EQ(powertest::CallText(), ExpectedCalls(expected));
        for (const powertest::SchemeCall& call : powertest::Calls()) {
            if (call.name == "ReportBackBadBlock") {
                // The scheme must be handed the finished array, with the bad blocks of all sockets
                // merged.
                EXPECT_EQ(call.info, expected);
            }
        }

        // Only the scheme rejects, and with its own report.
        EXPECT_EQ(FailedWith(AlgorithmTypes::DEV_OP_READ), c.rejected);
        // Exactly one failure report for each rejected DUT, none for the others.
        EXPECT_EQ(Host().Failures().size(), static_cast<size_t>(__builtin_popcount(c.rejected)));
        for (const sim::FailureReport& f : Host().Failures()) {
            EXPECT_EQ(f.address, 0u);
            EXPECT_EQ(f.data, 1u);
        }
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Host().EventLogHas(line)) << line;
        // Rejected sockets drop out of the active mask: with DUT 2 rejected, 0x0F & ~0x4 = 0x0B.
        EXPECT_EQ(Host().ActiveDutMask(), static_cast<u8>(0x0F & ~c.rejected));
        EXPECT_TRUE(Host().BBDetectDone());
        EXPECT_EQ(Host().BBDetectUnpaired(), 0u);

        sim::CallResult down = PowerDown();
        ASSERT_FALSE(down.raised) << down.error.message;
        EXPECT_EQ(LinesWith("Inconsistent Bad Block Info"), 0u);
        // The same count as before power down, so the second look at the marks added no failure.
        EXPECT_EQ(Host().Failures().size(), static_cast<size_t>(__builtin_popcount(c.rejected)));
        EXPECT_EQ(powertest::Calls().back().name, "CleanUpGetBlocksToMarkBad");
    }
}

} // namespace
