// The device's fixed description as the host and the algorithm share it. The host reads these
// records back through GetDevParms, GetDevPins and GetDevSectors, so their layouts are formats
// shared with it: every field has a fixed width and offset, and nothing here may move.
#ifndef DEVICE_RECORDS_H
#define DEVICE_RECORDS_H

#include "platform/types.h"

#include <cstddef>

// Device parameters, 84 bytes.
struct DEVPARMS {
    u32 rec_type;          // 0: not read by the module
    u32 adapter_model;     // 4: socket adapter model number, checked against the adapter list
    u16 dev_code;          // 8: not read by the module
    u16 maker_id;          // 10: expected at identification
    u16 device_id;         // 12: expected at identification; device of the default die
    u8 bus_width;          // 14: 8 or 16
    u8 reserved1;          // 15
    u16 page_size;         // 16: bytes including the spare area
    u16 reserved2;         // 18
    u32 num_sectors;       // 20: blocks; GetNumSectors
    u16 num_pins;          // 24: entries of the pin table
    u16 supply1;           // 26: Supply1Set at power up
    u16 supply2;           // 28: Supply2Set
    u16 supply3;           // 30: Supply3Set
    u32 reserved3;         // 32
    u32 ErasePolls;        // 36: erase busy-poll count
    u32 ProgPolls;         // 40: program busy-poll count
    u32 reserved4;         // 44
    u32 bb_mark_offset;    // 48: bit 15 set: bits 14..0 are the mark offset
    u32 DevFlags1;         // 52
    u32 DevFlags2;         // 56
    u32 DevFlags3;         // 60
    u8 reserved5[20];      // 64
};

static_assert(sizeof(DEVPARMS) == 84, "DEVPARMS is 84 bytes");
static_assert(offsetof(DEVPARMS, num_sectors) == 20, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, supply1) == 26, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, ErasePolls) == 36, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, bb_mark_offset) == 48, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, DevFlags3) == 60, "DEVPARMS layout");

// One package pin, pin 1 first: its signal code (PIN_NAME_E) and its kind.
struct DEVPINS {
    u32 pin_name;
    u32 pin_type;
};

static_assert(sizeof(DEVPINS) == 8, "a pin entry is two words");

// One block of the device: first and last byte address, spare bytes counted.
struct DEVSECTORS {
    u32 start_addr;
    u32 end_addr;
};

static_assert(sizeof(DEVSECTORS) == 8, "a sector entry is two words");

// Held by the 64-bit interface and handed to the host unread; this device uses neither.
struct DEVSECTORGROUPS;
struct DEVPARMS_64;

#endif
