// The parameter records from which the standard NAND algorithm is built: the NAND parameter
// set (with or without pins), the one-time-programmable area and the dies of a device. They
// are constant data of the device binding; the host never sees them.
#ifndef STD_NAND_RECORDS_H
#define STD_NAND_RECORDS_H

#include "FlashProgAPI.h"

// The older parameter set, without pins.
struct StdNandParams {
    u32 dev_blocks;    // blocks per device
    u32 img_blocks;    // blocks the image covers
    u32 pages_per_blk;
    u32 blk_bad_max;   // bad blocks a device may have
    u32 main_words;    // main-area bus words per page
    u32 spare_words;   // spare-area bus words per page
    u32 ale_style;     // address-cycle layout
    u32 read_timeout;  // read busy-poll count
    u32 reset_timeout; // reset busy-poll count
};

// The parameter set with the NAND control pins.
struct StdNandParamsPins : StdNandParams {
    PIN_NAME_E we_pin;
    PIN_NAME_E oe_pin; // read enable
    PIN_NAME_E ale_pin;
    PIN_NAME_E cle_pin;
    PIN_NAME_E ce_pin;
    PIN_NAME_E se_pin;
    const char* scheme_setting_name; // null: "Bad block handling type"
    u32 sector_base;                 // added to block numbers in the host's block selection
    u32 engine_cfg;                  // second byte (bits 23..16): the engine's wait states
};

// One sector of the one-time-programmable area.
struct NAND_OTP_SECTOR {
    u32 sector; // the host's sector number, also its index in the sector table
    u32 block;  // logical block handed to the block translation
    u32 page;
    u32 column;
};

const u8 OTP_FLAG_READ_CONFIRM = 0x01;    // a read-confirm command follows the address
const u8 OTP_FLAG_PROGRAM_CONFIRM = 0x02; // a program-confirm command follows the data
const int OTP_MAX_ENTRY_CMDS = 14;

struct NAND_OTP_Info {
    s32 count;           // OTP sectors
    u8 num_entry_cmds;   // command cycles that switch the chips into their OTP area
    u8 entry_cmds[OTP_MAX_ENTRY_CMDS];
    u8 flags;            // OTP_FLAG_...
    u8 read_confirm;
    u8 program_confirm;
    const NAND_OTP_SECTOR* sectors_p;
};

// One die of a device: eight words, the last four unused.
struct NandDieInfo {
    u32 device_id;   // low 16 bits: the ID the die answers
    u32 ce_pin;      // the die's chip-enable pin (PIN_NAME_E)
    u32 first_block;
    u32 last_block;  // inclusive
    u32 reserved[4];
};

#endif
