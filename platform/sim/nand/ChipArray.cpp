#include "nand/ChipArray.h"

#include <cstring>

namespace sim {

ChipArray::Block& ChipArray::Allocate(u32 block)
{
    std::unique_ptr<Block>& slot = m_blocks[block];
    if (!slot) {
        // Default-initialised: the caller writes the contents once, no need to clear first.
        slot.reset(new Block);
        m_allocated++;
    }
    std::memset(slot->programCounts, 0, sizeof(slot->programCounts));
    return *slot;
}

void ChipArray::Release(u32 block)
{
    if (m_blocks[block]) {
        m_blocks[block].reset();
        m_allocated--;
    }
}

void ChipArray::Clear()
{
    for (u32 b = 0; b < nand::kBlocks; b++)
        m_blocks[b].reset();
    m_allocated = 0;
}

} // namespace sim
