// What the array costs: nothing while erased, at most its data when full.
#include "ChipScript.h"

#include <vector>

namespace {

using chiptest::Row;
using sim::NandChip;
using sim::nand::kBlocks;
using sim::nand::kPageBytes;
using sim::nand::kPagesPerBlock;

TEST(ChipMemory, IdleChipsHoldNoBlocksEvenWhenRead)
{
    sim::ResetClock();
    NandChip chips[4];
    // The added factory bad blocks are part of the test: neither they nor the reads and erases
    // below may make a chip count a block as allocated.
    for (u32 s = 0; s < 4; s++) {
        chips[s].SetTiming(sim::ChipTiming::Instant());
        chips[s].AddRandomFactoryBadBlocks(s + 1, 20);
        // What a bad-block scan and a blank check do: read, erase, read.
        for (u32 b = 0; b < kBlocks; b += 7) {
            // Column 2048 is the first spare byte, just past the 2048 main bytes. What the read
            // returns is not checked, only that reading and erasing an erased block allocates
            // nothing.
            chips[s].PageRead(Row(b, 1), 2048);
            u8 mark;
            chips[s].DataOut(&mark, 1);
            chips[s].BlockErase(Row(b, 0));
        }
        EXPECT_EQ(chips[s].AllocatedBlocks(), 0u);
        EXPECT_EQ(chips[s].StorageBytes(), 0u);
    }
    // StorageBytes was zero above, so this bounds the fixed size of the objects themselves: under
    // 16 KiB for each chip.
    EXPECT_LT(4 * sizeof(NandChip), 64u * 1024u);
}

TEST(ChipMemory, AProgrammedBlockIsHeldUntilItsErase)
{
    sim::ResetClock();
    NandChip chip;
    chip.SetTiming(sim::ChipTiming::Instant());
    const u8 data[4] = {1, 2, 3, 4};
    chip.PageProgram(Row(5, 9), 0, data, 4);
    // A second page in block 5 leaves the count at one, because blocks are counted and not pages.
    chip.PageProgram(Row(5, 10), 0, data, 4);
    EXPECT_EQ(chip.AllocatedBlocks(), 1u);
    // Erasing the neighbour must not release block 5.
    chip.BlockErase(Row(6, 0));
    EXPECT_EQ(chip.AllocatedBlocks(), 1u);
    chip.BlockErase(Row(5, 0));
    EXPECT_EQ(chip.AllocatedBlocks(), 0u);
}

TEST(ChipMemory, AFullChipCostsItsDataAndItsProgramCounts)
{
    sim::ResetClock();
    NandChip chip;
    chip.SetTiming(sim::ChipTiming::Instant());
    std::vector<u8> data(kPageBytes, 0xA5);
    // Row numbers run on across blocks, so the loop fills pages 0 to 63 of one block before it
    // enters the next.
    for (u32 row = 0; row < sim::nand::kPages; row++)
        chip.PageProgram(row, 0, data.data(), kPageBytes);
    EXPECT_EQ(chip.AllocatedBlocks(), kBlocks);
    // The allowance beyond the data is one byte per page, 1024 * 64 = 65536 in all. The cast makes
    // the sum 64 bits wide.
    EXPECT_LE(chip.StorageBytes(), static_cast<u64>(sim::nand::kDeviceBytes) + kBlocks * kPagesPerBlock);
    EXPECT_TRUE(chip.Violations().empty()) << chiptest::Violations(chip);
    for (u32 b = 0; b < kBlocks; b++)
        chip.BlockErase(Row(b, 0));
    EXPECT_EQ(chip.AllocatedBlocks(), 0u);
}

} // namespace
