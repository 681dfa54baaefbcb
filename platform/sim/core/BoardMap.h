// Where the simulated controller board places its registers, ports and RAMs on the bus.
// The host hands these addresses out (RegAddrGet and the port getters); the board decodes
// them. Engine registers, stream registers and RAMs sit at fixed offsets from the engine base.
#ifndef SIM_BOARD_MAP_H
#define SIM_BOARD_MAP_H

#include "platform/types.h"

namespace sim {
namespace map {

// Memory controller (IMMR base) and its chip-select registers.
const BusAddr kImmrBase = 0xFA200000;
const BusAddr kBR0 = kImmrBase + 0x100;
const BusAddr kOR0 = kImmrBase + 0x104;
const BusAddr kBR3 = kImmrBase + 0x118;
const BusAddr kOR3 = kImmrBase + 0x11C;
const BusAddr kTCN1 = kImmrBase + 0x99C; // u16 free-running timer

// Host registers and ports, in the engine's 64 KiB block.
const BusAddr kEngineBase = 0xFA800000;        // D: the pin control register's block
const BusAddr kPinControl = kEngineBase + 0x00; // RegAddrGet 4 (u32)
const BusAddr kPinConfig = kEngineBase + 0x04;  // RegAddrGet 8 (u32)
const BusAddr kPinSelect = kEngineBase + 0x08;  // RegAddrGet 21 (u32)
const BusAddr kScope = kEngineBase + 0x0C;      // DUT control block + 0x000C (u16)
const BusAddr kDutControl = kEngineBase + 0x0E; // RegAddrGet 6 (u16)
const BusAddr kMode = kEngineBase + 0x10;       // RegAddrGet 5 (u16)
const BusAddr kAddrEnable = kEngineBase + 0x12; // RegAddrGet 7 (u16)
const BusAddr kPinConfig2 = kEngineBase + 0x14; // RegAddrGet 9 (u16)
const BusAddr kNandMode = kEngineBase + 0x16;   // RegAddrGet 26 (u16)
const BusAddr kDutAddr0 = kEngineBase + 0x18;   // RegAddrGet 0..3 (u16 each)
const BusAddr kDutData0 = kEngineBase + 0x20;   // RegAddrGet 13..16 (u16 each, read-only)
const BusAddr kFpgaVersion = kEngineBase + 0x28; // RegAddrGet 12 (u32, read-only)
const BusAddr kGangPort = kEngineBase + 0x30;   // GangSktAddrGet (u16)
const BusAddr kSinglePort = kEngineBase + 0x32; // SingleSktAddrGet (u16)
const BusAddr kCompare = kEngineBase + 0x34;    // IoAddr2Get (u16)
const BusAddr kCompareMask = kEngineBase + 0x36; // IoAddr3Get (u16)
const BusAddr kIoWindow = kEngineBase + 0x40;   // IoAddr0Get (never accessed)
const BusAddr kHostRegsEnd = kEngineBase + 0x80;

const BusAddr kEngineRegs = kEngineBase + 0x80;  // engine registers up to + 0xB3
const BusAddr kSmCtrl = kEngineRegs + 0x00;
const BusAddr kSmConfig = kEngineRegs + 0x04;
const BusAddr kSmXfer = kEngineRegs + 0x08;
const BusAddr kSmCompQ = kEngineRegs + 0x0C;
const BusAddr kSmDataMask = kEngineRegs + 0x10;
const BusAddr kSmSwitchMask = kEngineRegs + 0x14;
const BusAddr kSmSwitchMask2 = kEngineRegs + 0x18;
const BusAddr kSmPinRoute = kEngineRegs + 0x20;
const BusAddr kSmBitErr = kEngineRegs + 0x24;
const BusAddr kSmExtPin = kEngineRegs + 0x28;
const BusAddr kSmBusyWait = kEngineRegs + 0x2C;
const BusAddr kSmBramAddr = kEngineRegs + 0x30;
const BusAddr kStreamCtrl = 0xFA800218;          // storage stream registers
const BusAddr kStreamCountA = 0xFA800228;
const BusAddr kStreamCountB = 0xFA800240;
const BusAddr kStreamBramAddr = kEngineBase + 0x250;
const BusAddr kPageRam0 = kEngineBase + 0x10000;  // 0x2000 bytes
const BusAddr kAddrRam = kEngineBase + 0x12000;
const BusAddr kPageRam1 = kEngineBase + 0x14000;  // revision 4 or higher
const BusAddr kBitErrRam = kEngineBase + 0x16000; // 0xF116, 0xF117
const BusAddr kTlPageRam = kEngineBase + 0x18000; // 0x4800 bytes, 0xF112, 0xF117
const BusAddr kStorageWindow = 0xFA824000;        // the same RAM as the storage stream sees it

// The bus address that RegAddrGet(index) hands out; 0 for an index the board does not have.
BusAddr RegisterAddress(int index);

} // namespace map
} // namespace sim

#endif
