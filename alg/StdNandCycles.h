// Small gang-bus steps shared by the power and bad-block detection paths of the standard
// NAND algorithm: a command cycle, a chip-enable pulse, the host's compare registers and one
// compare read of the gang data port. Each goes through the bus accessors.
#ifndef STD_NAND_CYCLES_H
#define STD_NAND_CYCLES_H

#include "DeviceRecords.h"
#include "FlashProgAPI.h"
#include "NANDHardwareAPI.h"
#include "platform/bus.h"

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

// Dies of the device: bits 11..8 of the third flag word, plus one.
inline u32 DieCount(const DEVPARMS* parms) { return ((parms->DevFlags3 >> 8) & 0xF) + 1; }

// One read cycle: the DUTs whose byte or word differs from the compare value.
inline u16 CompareRead(NANDHardwareAPI* nand) { return platform::Rd(nand->m_GangSkt_p) & DUT_BITS; }

} // namespace stdnand

#endif
