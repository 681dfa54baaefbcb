// The bits of the device description's three flag words (DEVPARMS DevFlags1 to DevFlags3), as
// the standard NAND algorithm reads them. Where one bit means more than one thing, each of its
// uses has a name of its own, an alias of the first.
#ifndef DEVICE_FLAGS_H
#define DEVICE_FLAGS_H

#include "platform/types.h"

// --- DevFlags1 ------------------------------------------------------------------------------
const u32 FLAGS1_LARGE_PAGE = 0x11;                   // either bit: large-page reads with a confirm command
const u32 FLAGS1_CONFIRM_AGAIN = 0x10;                // the read confirm command is sent a second time
const u32 FLAGS1_MASK_PAGE_WRITE = FLAGS1_CONFIRM_AGAIN; // 8-bit page writes with interrupts masked
const u32 FLAGS1_MASKED_ADDR_CYCLES = 0x100;          // address cycles with interrupts masked
const u32 FLAGS1_STATUS_EACH_PAGE = 0x1000;           // the program status after every page
const u32 FLAGS1_CE_TOGGLE_AFTER_CMD = 0x10000;       // chip enable high then low after a command cycle
const u32 FLAGS1_CE_PULSE_AFTER_CMD = FLAGS1_CE_TOGGLE_AFTER_CMD; // the same, before a mark read
const u32 FLAGS1_CE_PULSE_BEFORE_ID = 0x20000;        // chip enable pulsed before a page check's ID read
const u32 FLAGS1_READY_BIT_GIVEN = 0x800000;          // the status ready bit comes from the description
const u32 FLAGS1_ID_LOW_BYTE_ONLY = 0x01000000;       // identification compares the low byte only

// --- DevFlags2 ------------------------------------------------------------------------------
const u32 FLAGS2_RESET_BEFORE_PROGRAM = 0x1;    // a reset before a program command
const u32 FLAGS2_RESET_AFTER_ID = 0x2;          // a die reset after identification
const u32 FLAGS2_RESET_BEFORE_READ = 0x4;       // a reset before a read command
const u32 FLAGS2_NO_RESET_AFTER_ERASE = 0x8;    // the device reset after an erase
const u32 FLAGS2_RESET_DIE_AFTER_VERIFY = 0x10; // a die reset after each verified block
const u32 FLAGS2_DATA_FF_BEFORE_SWITCH = 0x20;  // 0xFF on the data port before a die switch
const u32 FLAGS2_RESET_BEFORE_MARK_READ = 0x40; // a reset before a mark read

// --- DevFlags3 ------------------------------------------------------------------------------
const u32 FLAGS3_ERASE_USING_BBM = 0x1;                           // erase block by block through the scheme
const u32 FLAGS3_STATUS_CMD_EACH_POLL = 0x2;                      // the status command before every poll
const u32 FLAGS3_DUMMY_ID_READ = FLAGS3_STATUS_CMD_EACH_POLL;     // a first ID read with nothing taken
const u32 FLAGS3_SKIP_ID_AFTER_MARK = FLAGS3_STATUS_CMD_EACH_POLL; // a page check's ID read skipped once after a mark
const u32 FLAGS3_HOST_DRIVEN = 0x4;                               // always the host-driven path
const u32 FLAGS3_ZHII_STD_MODE = FLAGS3_HOST_DRIVEN;              // the same, as the engine set-up reads it
const u32 FLAGS3_MARK_PAGE_LAST = 0x10;                           // mark pages: the block's last
const u32 FLAGS3_MARK_PAGE_LAST_BUT_ONE = 0x20;                   //   the last but one
const u32 FLAGS3_MARK_PAGE_0 = 0x40;                              //   page 0
const u32 FLAGS3_MARK_PAGE_1 = 0x2000;                            //   page 1
const u32 FLAGS3_MARK_PAGES =
    FLAGS3_MARK_PAGE_0 | FLAGS3_MARK_PAGE_1 | FLAGS3_MARK_PAGE_LAST_BUT_ONE | FLAGS3_MARK_PAGE_LAST;
const u32 FLAGS3_MARK_IS_ZERO = 0x80;                    // a mark of 0x00 means bad, compared inverted
const u32 FLAGS3_BBMARK_00_MEANS_BAD = FLAGS3_MARK_IS_ZERO; // the same, as the mark settings read it
const u32 FLAGS3_DIES_FIELD = 0xF00;                     // bits 8-11: the number of dies less one
const u32 FLAGS3_DIES_SHIFT = 8;
const u32 FLAGS3_DIE_RELATIVE_BLOCKS = 0x1000;           // block numbers counted within the die
const u32 FLAGS3_MASK_READ_SETUP = 0x40000000;           // the read set-up with interrupts masked
const u32 FLAGS3_SUPPLY3_FIRST = 0x80000000u;            // the third supply switched before the first

#endif
