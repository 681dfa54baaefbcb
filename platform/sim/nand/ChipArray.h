// The chip's array, sparse: a block holds memory only between its first program and its next
// erase. Each allocated block carries its pages' program counts, so an erased block needs
// nothing at all.
#ifndef SIM_NAND_CHIP_ARRAY_H
#define SIM_NAND_CHIP_ARRAY_H

#include "nand/NandChip.h"

#include <memory>
#include <vector>

namespace sim {

class ChipArray {
public:
    struct Block {
        u8 data[nand::kBlockBytes];
        u8 programCounts[nand::kPagesPerBlock];
    };

    Block* Find(u32 block) { return m_blocks[block].get(); }
    const Block* Find(u32 block) const { return m_blocks[block].get(); }
    // A block with no programs counted; its contents are the caller's to fill.
    Block& Allocate(u32 block);
    void Release(u32 block);
    void Clear();
    u32 Allocated() const { return m_allocated; }

private:
    std::unique_ptr<Block> m_blocks[nand::kBlocks];
    u32 m_allocated = 0;
};

// An erased block as it reads: 0xFF throughout, except the live factory marks.
void ErasedBlock(const std::vector<FactoryMark>& marks, u32 block, u8* dst);

} // namespace sim

#endif
