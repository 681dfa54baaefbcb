// Socket-adapter configuration of this module, all in one place.
//
// The device record carries the model number of the socket adapter the device is programmed
// on; the NAND algorithm looks that number up in the lists below. This device's pins (write
// enable 166, read enable 167, address latch 165, command latch 164) are reachable only in
// direct pin mode, so its adapter must be on the direct-pin list.
#ifndef ADAPTER_CONFIG_H
#define ADAPTER_CONFIG_H

#include "platform/types.h"

// Model number of the TSOP48 NAND adapter this device is programmed on.
const u32 ADAPTER_TSOP48_NAND = 727;
// Adapter Q731: its SE pin must be pin 0xA9.
const u32 ADAPTER_Q731 = 731;

// Adapters that wire the NAND control pins straight to the FPGA (direct pin mode).
const u32 DIRECT_PIN_ADAPTERS[] = {ADAPTER_TSOP48_NAND, ADAPTER_Q731};
const u32 NUM_DIRECT_PIN_ADAPTERS = sizeof(DIRECT_PIN_ADAPTERS) / sizeof(DIRECT_PIN_ADAPTERS[0]);

// Adapters on which power up leaves pin 179 alone (two entries; 0 is no adapter).
const u32 PIN179_FREE_ADAPTERS[2] = {ADAPTER_Q731, 0};
const u32 NUM_PIN179_FREE_ADAPTERS = 2;

inline bool AdapterInList(u32 adapter, const u32* list, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (list[i] == adapter)
            return true;
    return false;
}

#endif
