// The records an OSE load module hands to the loader: the load-module configuration record,
// the identification record and the static process table. The loader reads them by these
// symbol names; the module defines them. Both records are bytes in the controller's order
// (big-endian words), so that they read the same wherever they are built.
#ifndef PLATFORM_OSE_LM_H
#define PLATFORM_OSE_LM_H

#include "platform/types.h"

namespace ose {

const u32 LM_CONFIG_MAGIC = 0x2BAD4ADA;
const u32 LM_CONFIG_TEXT_AREA = 4096;

// Load-module configuration record.
struct LM_CONFIGURATION {
    u8 magic[4];        // LM_CONFIG_MAGIC
    u8 textAreaSize[4]; // LM_CONFIG_TEXT_AREA
    u8 textLength[4];   // length of the configuration text, no terminator
    u8 reserved1[4];
    u8 reserved2[4];
    u8 self[4]; // the record's own address, as the loader relocates it
    u8 zero[12];
    char kind[32];                   // "OSE load module", NUL-padded
    char text[LM_CONFIG_TEXT_AREA];  // "KEY=value" lines, each ended by a line feed
};

// Identification record, read only by the host's loader.
struct LM_SIGNATURE {
    char vendor[40];
    char text[1000]; // lines separated by line feeds, NUL-terminated
};

enum LM_PROC_TYPE_E {
    LM_PROC_PRIORITISED = 0,
    LM_PROC_BACKGROUND = 1
};

// One process of the static process table; the table ends with a null name.
struct LM_PROC_ENTRY {
    const char* name;
    void (*entry)();
    u32 stackSize;
    u32 priority;
    LM_PROC_TYPE_E type;
    const char* block; // "default": the module's own block
};

inline u32 BigEndianWord(const u8 b[4])
{
    return static_cast<u32>(b[0]) << 24 | static_cast<u32>(b[1]) << 16 | static_cast<u32>(b[2]) << 8 | b[3];
}

inline void BigEndianWordSet(u8 b[4], u32 v)
{
    b[0] = static_cast<u8>(v >> 24);
    b[1] = static_cast<u8>(v >> 16);
    b[2] = static_cast<u8>(v >> 8);
    b[3] = static_cast<u8>(v);
}

} // namespace ose

// Defined by the module.
extern ose::LM_CONFIGURATION lm_configuration;
extern const ose::LM_SIGNATURE algo_signature;
extern const ose::LM_PROC_ENTRY lm_static_procs[];

#endif
