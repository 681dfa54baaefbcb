// Scheme 213 as a whole job on four sockets with different bad blocks: each partition's data
// stands from its start on, past every bad block counted from block 0 of the device, the
// image blocks after the partitions' data are not programmed, and no other page is written.
#include "PlacedJobRig.h"

namespace mpfjob {
namespace {

const u32 BLOCK = 64 * 2048; // main-area bytes of a block

// Partition 0: blocks 0-2 with 2.5 blocks of data (its last partial block is programmed);
// partition 1 (unused) adds a block to the data start after it; partition 2: 2 blocks at
// block 8. The image's last block lies past the data and is not programmed.
const PlacedSocket kSockets[4] = {
    {{}, {{0, 0}, {1, 1}, {2, 2}, {4, 8}, {5, 9}}},
    {{1}, {{0, 0}, {1, 2}, {2, 3}, {4, 9}, {5, 10}}},
    {{9}, {{0, 0}, {1, 1}, {2, 2}, {4, 8}, {5, 10}}},
    {{2, 8}, {{0, 0}, {1, 1}, {2, 3}, {4, 10}, {5, 11}}},
};

class MtkMtdJob : public PlacedJobRig, public ::testing::WithParamInterface<u16> {};

TEST_P(MtkMtdJob, ChipsHoldEachPartitionPastTheDevicesBadBlocks)
{
    progver::Job j;
    j.fpga = GetParam();
    j.scheme = 213;
    j.blocks = 7;
    j.settings = {{"Partition 0 Physical Start", 0},
                  {"Partition 0 Data Size", 2 * BLOCK + BLOCK / 2},
                  {"Partition 1 Data Size", BLOCK},
                  {"Partition 2 Physical Start", 8 * BLOCK},
                  {"Partition 2 Data Size", 2 * BLOCK}};
    ExpectJobPlaces(j, kSockets);
}

INSTANTIATE_TEST_SUITE_P(Jobs, MtkMtdJob, ::testing::Values(u16{0xF117}, u16{progver::FPGA_STANDARD}), progver::PathName);

} // namespace
} // namespace mpfjob
