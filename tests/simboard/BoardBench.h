// A small bench around the simulated programmer for board tests: powered sockets, direct pin
// mode, every CE# low, and the bus cycles the driver would make, spelled out.
#ifndef TESTS_SIMBOARD_BOARD_BENCH_H
#define TESTS_SIMBOARD_BOARD_BENCH_H

#include "core/BoardMap.h"
#include "core/VirtualClock.h"
#include "platform/bus.h"
#include "rig/SimRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace boardtest {

using namespace sim;
using platform::BusRead16;
using platform::BusRead32;
using platform::BusWrite16;
using platform::BusWrite32;

const BusAddr SM_CTRL = map::kSmCtrl;
const BusAddr SM_CONFIG = map::kSmConfig;
const BusAddr SM_XFER = map::kSmXfer;
const BusAddr SM_COMP_Q = map::kSmCompQ;
const BusAddr SM_DATA_MASK = map::kSmDataMask;
const BusAddr SM_SWITCH_MASK = map::kSmSwitchMask;
const BusAddr SM_BITERR = map::kSmBitErr;
const BusAddr SM_BUSYWAIT = map::kSmBusyWait;
const BusAddr SM_BRAM_ADDR = map::kSmBramAddr;
const BusAddr SD_CTRL = map::kStreamCtrl;

inline u32 Row(u32 block, u32 page) { return block * 64 + page; }

inline RigOptions FpgaRig(u16 version, u8 revision)
{
    RigOptions o;
    o.fpgaVersion = version;
    o.fpgaRevision = revision;
    return o;
}

struct Bench {
    explicit Bench(const RigOptions& options = RigOptions()) : rig(options)
    {
        rig.PowerSockets();
        BusWrite16(map::kNandMode, 0x0100); // direct pin mode
        BusWrite32(map::kPinControl, 0);    // every CE# low
        BusWrite16(map::kCompareMask, 0xFF00);
    }

    void Pins(u32 bits) { BusWrite32(map::kPinControl, bits); }
    void Cmd(u8 c)
    {
        const u32 pins = BusRead32(map::kPinControl);
        Pins(pins | 0x10);
        BusWrite16(map::kGangPort, c);
        Pins(pins);
    }
    // One address cycle in which DUT d receives bytes[d].
    void AddrPerDut(const u16 bytes[4])
    {
        for (int d = 0; d < 4; ++d)
            BusWrite16(map::kDutAddr0 + 2 * d, bytes[d]);
        const u16 e = BusRead16(map::kAddrEnable);
        BusWrite16(map::kAddrEnable, 0xFFFF);
        const u32 pins = BusRead32(map::kPinControl);
        Pins(pins | 0x20);
        BusWrite16(map::kGangPort, 0);
        Pins(pins);
        BusWrite16(map::kAddrEnable, e);
        for (int d = 0; d < 4; ++d)
            BusWrite16(map::kDutAddr0 + 2 * d, 0);
    }
    void Addr(u8 b)
    {
        const u16 bytes[4] = {b, b, b, b};
        AddrPerDut(bytes);
    }
    // The page read set-up at (row, column) for every DUT, with each DUT's own row.
    void PageReadPerDut(const u32 rows[4], u32 column)
    {
        Cmd(0x00);
        Addr(static_cast<u8>(column));
        Addr(static_cast<u8>(column >> 8));
        u16 lo[4], hi[4];
        for (int d = 0; d < 4; ++d) {
            lo[d] = rows[d] & 0xFF;
            hi[d] = (rows[d] >> 8) & 0xFF;
        }
        AddrPerDut(lo);
        AddrPerDut(hi);
        Cmd(0x30);
    }
    void PageRead(u32 row, u32 column)
    {
        const u32 rows[4] = {row, row, row, row};
        PageReadPerDut(rows, column);
    }
    u16 GangRead() { return BusRead16(map::kGangPort); }
    u16 DutData(int d) { return BusRead16(map::kDutData0 + 2 * d); }
    void Compare(u16 value, u16 mask)
    {
        BusWrite16(map::kCompare, value);
        BusWrite16(map::kCompareMask, mask);
    }
    // Sets one page of a chip directly.
    void Poke(int dut, u32 row, const std::vector<u8>& page) { rig.Chip(dut).PokePage(row, page.data()); }
    std::vector<u8> Peek(int dut, u32 row)
    {
        std::vector<u8> page(nand::kPageBytes);
        rig.Chip(dut).PeekPage(row, page.data());
        return page;
    }

    // ---- Engine ----------------------------------------------------------------------------
    // Engine set-up as the driver makes it for this device: four address cycles, 30h, x8,
    // two wait states; the pins handed to the engine.
    void EngineSetup(u32 extraConfig = 0)
    {
        BusWrite32(SM_CONFIG, 4 | 0x10 | 0x300 | (2 << 12) | extraConfig);
        BusWrite32(SM_DATA_MASK, 0xFF);
        BusWrite32(SM_SWITCH_MASK, 0xF0);
    }
    // Address set (0 or 1) with each DUT's row, column 0.
    void AddressSet(int set, const u32 rows[4])
    {
        u32 words[5] = {0, 0, 0, 0, 0};
        for (int d = 0; d < 4; ++d) {
            words[2] |= (rows[d] & 0xFF) << (8 * d);
            words[3] |= ((rows[d] >> 8) & 0xFF) << (8 * d);
        }
        for (int k = 0; k < 5; ++k)
            BusWrite32(map::kAddrRam + (set ? 32 : 0) + 4 * k, words[k]);
    }
    void FirstBuffer(const std::vector<u8>& data, BusAddr ram = map::kTlPageRam)
    {
        platform::BusCopyToRam(ram, data.data(), static_cast<u32>(data.size()));
    }
    void Start(u32 startBit, u32 count, u32 xferExtra = 0)
    {
        BusWrite32(SM_XFER, (count & 0xFFFF) | xferExtra);
        BusWrite32(SM_CTRL, BusRead32(SM_CTRL) | startBit);
    }
    // Reads SM_CTRL_REG until its low byte is 0, at most maxReads times; the reads made, or
    // maxReads + 1 when it never was.
    u64 PollCtrl(u64 maxReads, u32* last = nullptr)
    {
        u32 v = 0;
        for (u64 i = 1; i <= maxReads; ++i) {
            v = BusRead32(SM_CTRL);
            if ((v & 0xFF) == 0) {
                if (last)
                    *last = v;
                return i;
            }
        }
        if (last)
            *last = v;
        return maxReads + 1;
    }
    void EngineReset()
    {
        BusWrite32(SM_CTRL, BusRead32(SM_CTRL) | 0x10000);
        BusWrite32(SM_CTRL, BusRead32(SM_CTRL) & ~0x10000u);
    }

    SimRig rig;
};

inline std::vector<u8> Pattern(u32 seed, u32 n = nand::kPageBytes)
{
    std::vector<u8> v(n);
    u32 x = seed * 2654435761u + 1;
    for (u32 i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = static_cast<u8>(x >> 16);
    }
    return v;
}

} // namespace boardtest

#endif
