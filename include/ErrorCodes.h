// The error codes the module raises through the host's error operation, and the helpers that
// raise the two errors every part of the module meets: a setting it cannot use, and an
// allocation it did not get. The host shows the code with the source line and file, so each
// raising statement passes its own position (or the line its operation is known by). Raising
// ends the host's call: none of these returns.
#ifndef ERROR_CODES_H
#define ERROR_CODES_H

#include "FlashProgAPI.h"

#include <cstdio>

const u32 ERR_POOL = 31;          // the aligned-buffer pool is full
const u32 ERR_ASSERT = 32;        // a failed assertion ("assert failed: ...")
const u32 ERR_NOT_SUPPORTED = 33; // an operation this algorithm does not support
const u32 ERR_BOARD = 37;         // the controller board is not what the module expects
const u32 ERR_ARGUMENT = 39;      // an argument out of its range
const u32 ERR_BLOCK_RANGE = 40;   // a block or page outside the device, the image or its window
const u32 ERR_IMAGE_SIZE = 41;    // the image is larger than the scheme can place
const u32 ERR_WORK_SPACE = 545;   // the host's work space is too small
const u32 ERR_DATA = 552;         // image data not available, or read from the image and unusable
const u32 ERR_SETTING = 553;      // settings, device data, scheme selection and memory
const u32 ERR_SEEK = 689;         // the storage stream could not be positioned

// Error 553 "Unexpected setting for <name>": the setting's value would index past a table, a
// buffer or the device.
inline void SettingRefuse(FlashProgAPI* api, const char* name, u16 line, const char* file)
{
    char text[128];
    std::snprintf(text, sizeof text, "Unexpected setting for %s", name);
    api->ExceptionRaise(ERR_SETTING, line, file, text);
}

// Error 553 "No enough memory for <what>": an allocation that nothing else checks was refused.
inline void MemoryRefuse(FlashProgAPI* api, const char* what, u16 line, const char* file)
{
    char text[128];
    std::snprintf(text, sizeof text, "No enough memory for %s", what);
    api->ExceptionRaise(ERR_SETTING, line, file, text);
}

// Host memory of `bytes`; error 553 "No enough memory for <what>" when the host has none.
inline void* HostMemAlloc(FlashProgAPI* api, u32 bytes, const char* what, u16 line, const char* file)
{
    void* p = api->MemAlloc(bytes);
    if (!p)
        MemoryRefuse(api, what, line, file);
    return p;
}


#endif
