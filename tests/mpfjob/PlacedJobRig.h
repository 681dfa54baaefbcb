// Whole jobs of the schemes that place image blocks and write nothing of their own: each
// socket's bad blocks in, and out the image blocks its chip holds, every other page unwritten.
#ifndef TESTS_MPFJOB_PLACED_JOB_RIG_H
#define TESTS_MPFJOB_PLACED_JOB_RIG_H

#include "progver/ProgVerRig.h"

#include <map>
#include <set>

namespace mpfjob {

struct PlacedSocket {
    std::set<u32> bad;
    std::map<u32, u32> places; // logical image block -> physical block
};

struct PlacedJobRig : progver::ProgVerRig {
    // Job `j` on chips with the sockets' bad blocks: program, verify and power down pass, no
    // socket failed, and each chip holds its socket's image blocks and nothing else.
    void ExpectJobPlaces(progver::Job j, const PlacedSocket (&sockets)[4])
    {
        for (int d = 0; d < 4; ++d)
            j.bad[d] = sockets[d].bad;
        ASSERT_TRUE(Start(j));
        ProgramVerifyPowerDown();
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
        for (int d = 0; d < 4; ++d)
            ExpectOnlyPlaced(d, sockets[d].places);
        ExpectNoViolations();
    }
};

} // namespace mpfjob

#endif
