// Device binding for the K9F1G08U0C: 1 Gbit x8 NAND flash, TSOP48, 1024 blocks of 64 pages of
// 2048 + 64 bytes. The records are constant data; the host reads the first three back.
#include "AlgoCreate.h"

#include "AdapterConfig.h"
#include "StdNand.h"
#include "platform/cpu.h"

#include <cstdint>

namespace {

const u32 NUM_BLOCKS = 1024;
const u32 PAGES_PER_BLOCK = 64;
const u32 PAGE_BYTES = 2112;
const u32 BLOCK_BYTES = PAGES_PER_BLOCK * PAGE_BYTES; // 0x21000
const u32 NUM_PINS = 48;

// Pin signal codes and kinds of the package table.
const u32 PIN_NC = 0x1F;
const u32 KIND_NC = 0;

struct PinTable {
    DEVPINS pin[NUM_PINS];
};

struct PinEntry {
    u32 number; // package pin, from 1
    u32 name;
    u32 kind;
};

const PinEntry kPins[] = {
    {7, 0x0F, 1},     // ready/busy
    {8, 0xA7, 4},     // read enable
    {9, 0x100A0, 1},  // chip enable
    {12, 0x01, 0x0A}, // supply
    {37, 0x01, 0x0A},
    {13, 0x03, 0x0B}, // ground
    {36, 0x03, 0x0B},
    {16, 0xA4, 1},    // command latch enable
    {17, 0xA5, 1},    // address latch enable
    {18, 0xA6, 4},    // write enable
    {19, 0x0C, 1},    // write protect
    {29, 0x20, 4},    // data bits 0-3
    {30, 0x21, 4},
    {31, 0x22, 4},
    {32, 0x23, 4},
    {41, 0x24, 4},    // data bits 4-7
    {42, 0x25, 4},
    {43, 0x26, 4},
    {44, 0x27, 4},
};

constexpr PinTable MakePins()
{
    PinTable t{};
    for (u32 i = 0; i < NUM_PINS; ++i)
        t.pin[i] = DEVPINS{PIN_NC, KIND_NC};
    for (const PinEntry& e : kPins)
        t.pin[e.number - 1] = DEVPINS{e.name, e.kind};
    return t;
}

struct SectorTable {
    DEVSECTORS sect[NUM_BLOCKS];
};

constexpr SectorTable MakeSectors()
{
    SectorTable t{};
    for (u32 i = 0; i < NUM_BLOCKS; ++i)
        t.sect[i] = DEVSECTORS{i * BLOCK_BYTES, (i + 1) * BLOCK_BYTES - 1};
    return t;
}

} // namespace

DEVPARMS _parms = {
    1,                   // not read
    ADAPTER_TSOP48_NAND, // socket adapter
    0x6400,              // not read
    0x00EC,              // maker ID
    0x00F1,              // device ID
    8,                   // bus width
    0,
    PAGE_BYTES,
    0,
    NUM_BLOCKS,          // sectors
    NUM_PINS,
    330,                 // supplies
    800,
    300,
    0,
    3000,                // erase busy polls
    750,                 // program busy polls
    3,
    0x8000,              // bad-block mark at spare word 0
    1,                   // DevFlags1: large page
    0,                   // DevFlags2
    0,                   // DevFlags3
    {0},
};

namespace {
PinTable g_pinTable = MakePins();
SectorTable g_sectorTable = MakeSectors();
} // namespace

DEVPINS* const _pins = g_pinTable.pin;
DEVSECTORS* const _sects = g_sectorTable.sect;

StdNandParamsPins alg_params = {
    {
        NUM_BLOCKS,      // device blocks
        NUM_BLOCKS,      // image blocks
        PAGES_PER_BLOCK,
        20,              // bad blocks allowed
        2048,            // main words
        64,              // spare words
        2,               // four address cycles
        30,              // read busy polls
        500,             // reset busy polls
    },
    0xA6, // write enable
    0xA7, // read enable
    0xA5, // address latch
    0xA4, // command latch
    8,    // chip enable
    0xA9, // SE
    nullptr,
    0,
    0x20000, // engine wait states 2
};

TWAlgorithm* AlgoCreate()
{
    StdNand* alg = StdNand::CreateObj(&_parms, _pins, _sects, &alg_params, 0, 0, 0, 0, 0, false);
    return FlashAlg64::ToTWAlgorithm(alg);
}

void _FLUSH_CACHE(const void* address, u32 length)
{
    // MPC8xx cores have 16-byte lines.
    u32 pvrCore = platform::ReadPVR() >> 16;
    u32 line = (pvrCore == 0x0050 || pvrCore == 0x0020) ? 16 : 32;
    std::uintptr_t a = reinterpret_cast<std::uintptr_t>(address);
    u32 count = (length + static_cast<u32>(a % line) + line - 1) / line;
    const u8* p = static_cast<const u8*>(address) - a % line;
    // Four lines per pass, then the rest.
    for (; count >= 4; count -= 4, p += 4 * line) {
        platform::DataCacheFlushLine(p);
        platform::DataCacheFlushLine(p + line);
        platform::DataCacheFlushLine(p + 2 * line);
        platform::DataCacheFlushLine(p + 3 * line);
    }
    for (; count > 0; --count, p += line)
        platform::DataCacheFlushLine(p);
}
