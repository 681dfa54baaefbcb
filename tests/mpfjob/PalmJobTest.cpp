// Scheme 93 as a whole job on four sockets with different bad blocks: boot code, tokens and
// OS image each skip their own bad blocks from their partition's start, the reserve areas'
// image blocks are not programmed, and no other page of a chip is written.
#include "PlacedJobRig.h"

namespace mpfjob {
namespace {

class PalmJob : public PlacedJobRig, public ::testing::WithParamInterface<u16> {};

// Boot code 0-3 with reserve 4-5, tokens 6-9 with reserve 10-11, OS image from 12.
const PlacedSocket kSockets[4] = {
    {{}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {12, 12}, {13, 13}, {14, 14}, {15, 15}}},
    {{1}, {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {12, 12}, {13, 13}, {14, 14}, {15, 15}}},
    {{7, 13}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {6, 6}, {7, 8}, {8, 9}, {9, 10}, {12, 12}, {13, 14}, {14, 15}, {15, 16}}},
    // A bad tokens start counts for the boot code, a bad OS start for the tokens.
    {{6, 12}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {12, 13}, {13, 14}, {14, 15}, {15, 16}}},
};

TEST_P(PalmJob, ChipsHoldEachPartitionPastItsBadBlocks)
{
    progver::Job j;
    j.fpga = GetParam();
    j.scheme = 93;
    j.blocks = 16;
    j.settings = {{"PMP: BootCode Parition MaxBB", 2},
                  {"PMP: Tokens Parition MaxBB", 2},
                  {"PMP: Tokens Parition Physical Block starts", 6},
                  {"PMP: OS Image Parition Physical Block starts", 12}};
    ExpectJobPlaces(j, kSockets);
}

INSTANTIATE_TEST_SUITE_P(Jobs, PalmJob, ::testing::Values(u16{0xF117}, u16{progver::FPGA_STANDARD}), progver::PathName);

} // namespace
} // namespace mpfjob
