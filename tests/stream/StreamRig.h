// Program and verify with the image streamed from the programmer's storage: the whole
// simulated programmer, the image handed to the module as a streamed window whose memory is
// poisoned, so that every byte that lands in a chip must have come through the stream.
#ifndef TESTS_STREAM_STREAM_RIG_H
#define TESTS_STREAM_STREAM_RIG_H

#include "progver/ProgVerRig.h"

#include "core/DebugLog.h"

#include <vector>

namespace streamtest {

using progver::BLOCK_BYTES;
using progver::Job;
using progver::PAGE_BYTES;
using progver::PAGES;
using progver::SCHEME_NONE;
using progver::SCHEME_SKIP;

const u32 PRIMED_BYTES = 0x2000;

struct StreamRig : progver::ProgVerRig {
    ImagePageInfo window{};

    // Started as a job: the stream at the image's start, its accounting cleared.
    bool StartJob(const Job& j)
    {
        if (!Start(j))
            return false;
        Host().BeginJob();
        sim::DebugClear();
        return true;
    }

    sim::CallResult ProgramStreamed(u32 start, u32 count, bool poison = true)
    {
        Host().SetOperation(3);
        window = Host().Window(sim::WINDOW_STREAM, start, count, poison);
        return Run("Program", [this]() { return alg->Program(window); });
    }

    sim::CallResult VerifyStreamed(u32 start, u32 count, bool poison = true)
    {
        Host().SetOperation(5);
        window = Host().Window(sim::WINDOW_STREAM, start, count, poison);
        return Run("Verify", [this]() { return alg->Verify(window); });
    }

    const sim::EngineCounters& Engine() { return rig->Board().Counters(); }

    // Every page of the first blocks of each chip, for comparing two rigs.
    std::vector<std::vector<u8>> Snapshot(u32 blocks)
    {
        std::vector<std::vector<u8>> out;
        for (int d = 0; d < 4; ++d)
            for (u32 p = 0; p < blocks * PAGES; ++p)
                out.push_back(ChipPage(d, p / PAGES, p % PAGES));
        return out;
    }

    // The stream read the image's first bytes up to end once, in one run, before the host
    // primed again from the position reported.
    void ExpectStreamedOnce(u64 end)
    {
        ASSERT_FALSE(Host().StreamedRanges().empty());
        EXPECT_EQ(Host().StreamedRanges()[0], (std::pair<u64, u64>(0, end)));
        EXPECT_EQ(PRIMED_BYTES + Engine().streamBytes, end);
    }

    // The streamed window of the first blocks programmed and verified on the engine path, as
    // a window from memory would be: every page landed, nothing loaded from the stream and no
    // position reported. False (with a test failure) when either call raised: the test ends.
    bool ExpectEnginePathJob(u32 blocks)
    {
        sim::CallResult r = ProgramStreamed(0, blocks, false);
        EXPECT_FALSE(r.raised) << r.error.text;
        if (r.raised)
            return false;
        EXPECT_EQ(0, r.result);
        r = VerifyStreamed(0, blocks, false);
        EXPECT_FALSE(r.raised) << r.error.text;
        if (r.raised)
            return false;
        EXPECT_EQ(0, r.result);
        ExpectLanded();
        EXPECT_EQ(Engine().streamLoads, 0u);
        EXPECT_TRUE(Host().StreamReports().empty());
        return true;
    }

    bool DebugHas(const std::string& s) const { return sim::DebugText().find(s) != std::string::npos; }

    void ExpectClean()
    {
        EXPECT_TRUE(Host().Violations().empty()) << Host().Violations()[0];
        EXPECT_TRUE(rig->Board().Violations().empty()) << rig->Board().Violations()[0];
    }
};

} // namespace streamtest

#endif
