// Small helpers of the algorithm's whole-device walks (erase, marking, zero filling): the
// dies of the device, the blocks of one die, and a command cycle on every active socket.
#ifndef STD_NAND_BLOCK_WALK_H
#define STD_NAND_BLOCK_WALK_H

#include "NANDHardwareAPI.h"
#include "StdNandRecords.h"
#include "platform/bus.h"

namespace stdnand_walk {

inline u32 DieCount(const DEVPARMS* parms) { return ((parms->DevFlags3 >> 8) & 0xF) + 1; }

// The blocks of die d, bounded by the device: a die record never puts a block past the
// device's end on the bus. Without die records the device is one die.
inline bool DieBlocks(const NandDieInfo* dies, u32 d, u32 devBlocks, u32* first, u32* last)
{
    *first = dies ? dies[d].first_block : 0;
    *last = dies ? dies[d].last_block : devBlocks - 1;
    if (devBlocks == 0 || *first >= devBlocks || *first > *last)
        return false;
    if (*last >= devBlocks)
        *last = devBlocks - 1;
    return true;
}

inline void CommandCycle(NANDHardwareAPI* api, u8 command)
{
    api->SetCLE(true);
    platform::Wr(api->m_GangSkt_p, static_cast<u16>(command));
    api->SetCLE(false);
}

} // namespace stdnand_walk

#endif
