// Small gang-bus steps shared by the paths of the standard NAND algorithm: a command cycle,
// the address cycles, a chip-enable pulse, the host's compare registers and one compare read
// of the gang data port. Each goes through the bus accessors.
#ifndef STD_NAND_CYCLES_H
#define STD_NAND_CYCLES_H

#include "DeviceRecords.h"
#include "FlashProgAPI.h"
#include "NANDHardwareAPI.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace stdnand {

// Only bits 0-3 of a compare read name DUTs.
const u16 DUT_BITS = 0x0F;

inline void Command(NANDHardwareAPI* nand, u8 command)
{
    nand->SetCLE(true);
    platform::Wr(nand->m_GangSkt_p, static_cast<u16>(command));
    nand->SetCLE(false);
}

// One address cycle with the same byte for every DUT.
inline void AddressAll(NANDHardwareAPI* nand, u8 byte)
{
    const u16 bytes[4] = {byte, byte, byte, byte};
    nand->AddrWriteSet(bytes);
}

inline void ChipEnablePulse(NANDHardwareAPI* nand, PIN_NAME_E ce)
{
    nand->PinSet(ce, PIN_LEVEL_HIGH);
    nand->PinSet(ce, PIN_LEVEL_LOW);
}

inline void CompareValueSet(FlashProgAPI* api, u16 value) { platform::Wr(api->IoAddr2Get(), value); }
inline void CompareMaskSet(FlashProgAPI* api, u16 mask) { platform::Wr(api->IoAddr3Get(), mask); }
inline u16 CompareMaskGet(FlashProgAPI* api) { return platform::Rd(api->IoAddr3Get()); }

// The bytes of each address cycle of one DUT: the column, then the row, in the layout of the
// address-latch style. Returns the number of cycles and, in firstRow when asked for, the index
// of the first row cycle; 0 cycles (first row 0) for a style the device records do not define.
inline int AddressCycles(u32 style, u32 column, u32 row, u8 bytes[5], int* firstRow = nullptr)
{
    int rowAt = 0;
    int cycles = 0;
    switch (style) {
    case 0:
    case 1:
        bytes[0] = static_cast<u8>(column);
        bytes[1] = static_cast<u8>(row);
        bytes[2] = static_cast<u8>(row >> 8);
        bytes[3] = static_cast<u8>(row >> 16);
        rowAt = 1;
        cycles = style == 0 ? 3 : 4;
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        bytes[0] = static_cast<u8>(column);
        bytes[1] = static_cast<u8>(column >> 8);
        bytes[2] = static_cast<u8>(row);
        bytes[3] = static_cast<u8>(row >> 8);
        bytes[4] = static_cast<u8>(row >> 16);
        rowAt = 2;
        cycles = (style == 2 || style == 4) ? 4 : 5;
        break;
    default:
        break;
    }
    if (firstRow)
        *firstRow = rowAt;
    return cycles;
}

// Address cycles from..cycles-1 of the four DUTs' bytes, one register write each. Masked, no
// interrupt can split the register writes, the enable word and the strobe.
inline void AddressCyclesWrite(NANDHardwareAPI* nand, const u8 bytes[4][5], int from, int cycles, bool masked)
{
    for (int k = from; k < cycles; ++k) {
        const u16 cycle[4] = {bytes[0][k], bytes[1][k], bytes[2][k], bytes[3][k]};
        const u32 state = masked ? platform::InterruptsMask() : 0;
        nand->AddrWriteSet(cycle);
        if (masked)
            platform::InterruptsRestore(state);
    }
}

// Dies of the device: bits 11..8 of the third flag word, plus one.
inline u32 DieCount(const DEVPARMS* parms) { return ((parms->DevFlags3 >> 8) & 0xF) + 1; }

// One read cycle: the DUTs whose byte or word differs from the compare value.
inline u16 CompareRead(NANDHardwareAPI* nand) { return platform::Rd(nand->m_GangSkt_p) & DUT_BITS; }

} // namespace stdnand

#endif
